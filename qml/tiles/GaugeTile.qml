import QtQuick
import Navorin
import QtQuick.Shapes
import "../js/TileMath.js" as TileMath

// One value as a needle on a half circle or a 270° dial, with coloured bands, the lowest and
// highest marks and the value written under the needle.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property string shape: "half"
    property real value: NaN
    property real lo: 0
    property real hi: 100
    property var bands: []
    property real low: NaN
    property real high: NaN
    property string valueText: "--"
    property string unit: ""
    property var rangeTexts: []
    property bool stale: false
    property real labelSize: 0

    readonly property bool far: layout === "far"
    readonly property bool dial: shape === "dial"
    readonly property real margin: 8 + border.width
    // The resize mark over the bottom-right corner while editing (cornerCover): the gauge keeps
    // beside it or above it, whichever leaves the gauge larger, and the line of the lowest and
    // highest ends before it.
    readonly property real startDeg: dial ? 135 : 180
    readonly property real sweepDeg: dial ? 270 : 180
    readonly property bool rangeShown: (rangeTexts && rangeTexts.length > 0) || stale
    readonly property real span: Math.max(hi - lo, 1e-9)
    readonly property color ink: stale ? c("#9aa3ab") : c("#1b1f24")
    readonly property var majors: TileMath.gaugeMajors(lo, hi)
    readonly property var minors: TileMath.gaugeMinors(lo, hi)
    // The face's colours as text, for its drawing and its key (a palette change repaints it).
    readonly property var faceColours: ({ track: String(c("#d5dbe0")), tick: String(c("#5b6670")) })
    // Where the needle points: the value's angle, pinned at the scale's ends for a value beyond
    // them (the number still says the value); the scale's start while there is none.
    readonly property real needleDeg: isNaN(value) ? degOf(lo) : degOf(value)
    // The needle and its hub show while there is a value: bound to this, they are not worked out
    // again at every new value.
    readonly property bool hasValue: !isNaN(value)

    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }
    function mark(day) { return Theme.markAt(day, palette) }
    function degOf(v) {
        if (typeof v !== "number" || isNaN(v)) return NaN
        return startDeg + sweepDeg * TileMath.clamp((v - lo) / span, 0, 1)
    }
    function label(v) { return TileMath.gaugeLabel(v) }
    function bandColour(name) {
        return name === "green" ? mark("#16a34a") : name === "yellow" ? mark("#eab308") : name === "red" ? mark("#dc2626") : c("#8c96a0")
    }
    function fitting(forms, fm, room) {
        if (!forms || forms.length === 0) return ""
        for (var i = 0; i < forms.length; ++i)
            if (fm.advanceWidth(forms[i]) <= room) return forms[i]
        return forms[forms.length - 1]
    }

    property alias room: room
    property alias labels: labels
    property alias face: face
    property alias needle: needle
    property alias number: number
    property alias unitText: unitText
    property alias numberRow: numberRow
    property alias rangeLine: rangeLine
    property alias nameText: nameText

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1

    Text {
        id: nameText
        renderType: Text.NativeRendering
        x: tile.margin
        y: tile.margin
        width: tile.width - 2 * tile.margin
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: Math.floor(tile.labelSize > 0 ? tile.labelSize
                                   : tile.far ? Math.max(16, Math.min(40, 0.12 * tile.height)) : Math.max(13, Math.min(20, 0.08 * tile.height)))
        font.bold: true
        color: tile.c("#1b1f24")
    }

    Item {
        id: room
        x: tile.margin
        y: nameText.y + nameText.height + 2
        readonly property real fullW: tile.width - 2 * tile.margin
        readonly property real fullH: Math.max(0, (tile.rangeShown ? rangeLine.y - 2 : tile.height - tile.margin) - y)
        readonly property real aboveH: Math.max(0, Math.min(fullH, tile.height - tile.cornerCover - 2 - y))
        readonly property bool covered: tile.coverPast > 0 && y + fullH > tile.height - tile.cornerCover
        readonly property bool beside: Math.min((fullW - tile.coverPast) / 2, fullH) >= Math.min(fullW / 2, aboveH)
        width: covered && beside ? fullW - tile.coverPast : fullW
        height: covered && !beside ? aboveH : fullH

        readonly property real numberH: tile.dial ? 0 : Math.max(18, 0.24 * height)
        readonly property real r: tile.dial ? Math.max(12, Math.min(width / 2, height / 1.9) - 2)
                                            : Math.max(12, Math.min(width / 2, height - numberH) - 2)
        readonly property real cx: width / 2
        readonly property real cy: tile.dial ? (height - 1.9 * r) / 2 + r : (height - r - numberH) / 2 + r
        readonly property real stroke: Math.max(4, 0.1 * r)
        readonly property real fontSize: Math.max(9, Math.min(18, 0.14 * r))

        // The face (track, bands and ticks) is one drawing, painted again only when the room,
        // the scale, the bands or the palette change: drawn as some thirty items, each tick its
        // own draw, it cost software GL most of a frame for a dashboard of gauges.
        // Only as big as the drawing: software GL blends every pixel of the picture.
        TileCanvas {
            id: face
            readonly property real lowest: tile.dial ? room.cy + room.r : room.cy + room.stroke / 2
            x: Math.max(0, Math.floor(room.cx - room.r - 1))
            y: Math.max(0, Math.floor(room.cy - room.r - 1))
            width: Math.max(1, Math.min(room.width, Math.ceil(room.cx + room.r + 1)) - x)
            height: Math.max(1, Math.min(room.height, Math.ceil(lowest + 1)) - y)
            key: JSON.stringify([x, y, width, height, room.cx, room.cy, room.r, room.stroke, tile.startDeg, tile.sweepDeg,
                                 tile.lo, tile.hi, tile.bands || [], tile.palette, tile.faceColours])
            draw: function (ctx) {
                ctx.reset()
                ctx.translate(-x, -y)
                var rad = Math.PI / 180, mid = room.r - room.stroke / 2
                function arc(colour, a, sweep) {
                    ctx.beginPath()
                    ctx.lineCap = "butt"
                    ctx.lineWidth = room.stroke
                    ctx.strokeStyle = colour
                    ctx.arc(room.cx, room.cy, mid, a * rad, (a + sweep) * rad, false)
                    ctx.stroke()
                }
                arc(tile.faceColours.track, tile.startDeg, tile.sweepDeg)
                // Each band over the track, cut at the scale's ends; one with no width is not drawn.
                var bands = tile.bands || []
                for (var i = 0; i < bands.length; ++i) {
                    var a = tile.degOf(Math.min(Number(bands[i].lo), Number(bands[i].hi)))
                    var b = tile.degOf(Math.max(Number(bands[i].lo), Number(bands[i].hi)))
                    if (!isNaN(a) && !isNaN(b) && b > a) arc(String(tile.bandColour(bands[i].c)), a, b - a)
                }
                ctx.strokeStyle = tile.faceColours.tick
                function ticks(values, len, thick) {
                    ctx.beginPath()
                    ctx.lineWidth = thick
                    var outer = room.r - room.stroke - 2
                    for (var j = 0; j < values.length; ++j) {
                        var th = tile.degOf(values[j]) * rad, cs = Math.cos(th), sn = Math.sin(th)
                        ctx.moveTo(room.cx + (outer - len) * cs, room.cy + (outer - len) * sn)
                        ctx.lineTo(room.cx + outer * cs, room.cy + outer * sn)
                    }
                    ctx.stroke()
                }
                ticks(tile.majors, 1.4 * room.stroke, 2)
                if (room.numbered) ticks(tile.minors, 0.8 * room.stroke, 1.5)
            }
        }

        // A gauge too small for its numbers (they would run into one blur) shows only its ticks.
        readonly property bool numbered: r >= 30
        Repeater {
            id: labels
            model: room.numbered ? tile.majors : []
            delegate: Text {
                renderType: Text.NativeRendering
                required property var modelData
                readonly property real dist: room.r - 2.6 * room.stroke - 4 - 0.6 * font.pixelSize
                readonly property real th: tile.degOf(modelData) * Math.PI / 180
                x: room.cx + dist * Math.cos(th) - width / 2
                y: room.cy + dist * Math.sin(th) - height / 2
                text: tile.label(modelData)
                font.pixelSize: Math.floor(room.fontSize)
                color: tile.c("#5b6670")
            }
        }

        // The lowest and highest marks, each made once: a list of the two as a model would be
        // a new list, and both marks made again, at every value (a missing mark is NaN, which
        // never equals itself).
        RangeMark { at: tile.low }
        RangeMark { at: tile.high }

        Item {
            id: needle
            visible: tile.hasValue
            x: room.cx; y: room.cy
            rotation: tile.needleDeg
            property bool ready: false
            Behavior on rotation {
                enabled: needle.ready
                NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
            }
            Component.onCompleted: ready = true
            Rectangle {
                readonly property real thick: Math.max(3, 0.04 * room.r)
                antialiasing: true
                x: -0.12 * room.r
                width: room.r - 0.5 * room.stroke + 0.12 * room.r
                height: thick
                y: -thick / 2
                radius: thick / 2
                color: tile.stale ? tile.c("#9aa3ab") : tile.k("#ea580c")
            }
        }
        Rectangle {
            id: hub
            visible: tile.hasValue
            width: Math.max(8, 0.12 * room.r)
            height: width
            radius: width / 2
            x: room.cx - width / 2
            y: room.cy - height / 2
            color: tile.c("#1e2a33")
        }

        Row {
            id: numberRow
            readonly property real size: tile.dial ? 0.3 * room.r : 0.72 * room.numberH
            readonly property real roomW: (tile.dial ? 1.3 : 1.7) * room.r
            spacing: 4
            x: room.cx - width / 2
            y: tile.dial ? room.cy + 0.74 * room.r - number.height / 2 : room.cy + 0.2 * room.stroke
            transformOrigin: Item.Top
            scale: Math.min(1, roomW / Math.max(1, width))
            Text {
                id: number
                // Shrunk to fit, glyphs drawn for their size would blur: those stay the scalable kind.
                renderType: numberRow.scale < 1 ? Text.QtRendering : Text.NativeRendering
                text: tile.valueText
                textFormat: Text.PlainText
                font.pixelSize: Math.floor(Math.max(12, numberRow.size))
                font.bold: true
                color: tile.ink
            }
            Text {
                id: unitText
                renderType: number.renderType
                visible: tile.unit !== ""
                text: tile.unit
                textFormat: Text.PlainText
                font.pixelSize: Math.floor(Math.max(10, 0.4 * number.font.pixelSize))
                anchors.baseline: number.baseline
                color: tile.c("#5b6670")
            }
        }
    }

    component RangeMark: Item {
        property real at: NaN
        visible: !isNaN(at)
        x: room.cx; y: room.cy
        rotation: isNaN(at) ? 0 : tile.degOf(at)
        Shape {
            antialiasing: true
            ShapePath {
                fillColor: tile.k("#ea580c")
                strokeColor: "transparent"
                startX: room.r - 1; startY: 0
                PathLine { x: room.r - 1 + 1.1 * room.stroke; y: -0.7 * room.stroke }
                PathLine { x: room.r - 1 + 1.1 * room.stroke; y: 0.7 * room.stroke }
                PathLine { x: room.r - 1; y: 0 }
            }
        }
    }

    FontMetrics { id: rangeMetrics; font: rangeLine.font }
    Text {
        id: rangeLine
        renderType: Text.NativeRendering
        visible: tile.rangeShown
        x: tile.margin
        width: tile.width - 2 * tile.margin - tile.coverPast
        y: tile.height - tile.margin - height
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: Math.floor(Math.max(11, Math.min(16, 0.07 * tile.height)))
        text: tile.stale ? "Not updating" : tile.fitting(tile.rangeTexts, rangeMetrics, width)
        color: tile.stale ? tile.c("#9a3412") : tile.c("#5b6670")
    }
}
