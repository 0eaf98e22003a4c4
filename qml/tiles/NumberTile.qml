import QtQuick
import Navorin
import "../js/TileMath.js" as M

// One value as a large number with its unit under the tile's name; a percentage may also show
// its level as a bar or a ring, with a limit beyond which it turns red. A mark, never an alarm.
TileFrame {
    id: tile
    property var value: null
    property string path: ""
    property var shown: ({ text: "--", unit: "", side: "" })
    property real fraction: -1
    property string limitSide: ""
    property real limitLevel: 0
    property string shape: "bar"
    property var rangeTexts: []
    property string valueAlign: "center"
    property real labelSize: 0

    readonly property bool hasLevel: typeof fraction === "number" && !isNaN(fraction) && fraction >= 0
    readonly property bool hasBar: hasLevel && shape === "bar"
    readonly property bool hasRing: hasLevel && shape === "ring"
    readonly property bool beyond: hasLevel && limitSide !== ""
                                   && (limitSide === "below" ? fraction * 100 < limitLevel : fraction * 100 > limitLevel)
    readonly property bool stale: !!value && value.stale === true
    readonly property string shownText: shown && shown.text !== undefined ? String(shown.text) : "--"
    readonly property string shownUnit: shown && shown.unit ? String(shown.unit) : ""
    readonly property string shownSide: shown && shown.side ? String(shown.side) : ""
    readonly property string limitWords: (limitSide === "below" ? "Below " : "Above ") + Math.floor(limitLevel + 0.5) + " %"

    strongName: true
    nameSize: labelSize > 0 ? labelSize : far ? clamp(0.18 * height, 16, 40) : clamp(0.15 * height, 13, 24)
    nameLine.visible: !hasRing && !room.nameGives

    // The resize mark over the bottom-right corner while editing (cornerCover): the number, its
    // unit and the bottom line keep clear of it (the number below).
    // The ✕ over the top-left corner while editing (topCover): a number that takes the name's place
    // starts below it.

    // ---- the bottom line: "Not updating", the limit's words, the lowest and highest
    readonly property int bottomSize: Math.floor(clamp(0.6 * nameSize, 12, 20))
    readonly property real lineRoom: Math.max(0, width - 2 * margin - coverPast)
    readonly property bool limitShown: beyond && !stale
    readonly property string rangeShown: stale ? "" : fitting(rangeTexts, rangeMetrics,
                                         lineRoom - (limitShown ? limitText.implicitWidth + 6 : 0))
    readonly property bool bottomShown: !hasRing && (stale || limitShown || rangeShown !== "")
    FontMetrics { id: rangeMetrics; font.pixelSize: tile.bottomSize }
    Row {
        id: bottomLine
        visible: tile.bottomShown
        spacing: 6
        y: tile.height - tile.margin - height
        x: tile.labelAlign === "left" ? tile.margin
           : tile.labelAlign === "right" ? tile.margin + tile.lineRoom - width
           : tile.margin + (tile.lineRoom - width) / 2
        Text { renderType: Text.NativeRendering; visible: tile.stale; text: "Not updating"; color: tile.brown; font.pixelSize: tile.bottomSize }
        Text { id: limitText; renderType: Text.NativeRendering; visible: tile.limitShown; text: tile.limitWords; color: tile.warnRed; font.bold: true; font.pixelSize: tile.bottomSize }
        Text { renderType: Text.NativeRendering; visible: tile.rangeShown !== ""; text: tile.rangeShown; color: tile.muted; font.pixelSize: tile.bottomSize; textFormat: Text.PlainText }
    }
    readonly property real bottomTop: bottomShown ? bottomLine.y : height - margin

    // ---- the level bar
    Item {
        id: bar
        visible: tile.hasBar
        x: tile.margin
        width: tile.width - 2 * tile.margin
        height: 26
        y: (tile.bottomShown ? tile.bottomTop - 2 : tile.height - tile.margin) - height
        Rectangle { y: 10; width: parent.width; height: 12; radius: 6; color: tile.track }
        Rectangle {
            y: 10; height: 12; radius: 6
            width: Math.max(0, Math.min(1, tile.fraction)) * parent.width
            color: tile.beyond ? tile.warnRed : tile.levelBlue
        }
        Rectangle {
            visible: tile.limitSide !== ""
            y: 5; width: 3; height: 22; radius: 1
            x: Math.max(0, Math.min(parent.width - 3, tile.limitLevel / 100 * parent.width - 1.5))
            color: tile.ink
        }
    }

    // ---- the number and its unit
    // Beside the corner the host covers, the number takes the larger of the room beside it and
    // the room above it; where neither holds it at its smallest, the name gives way above it.
    readonly property real nameBottom: nameLine.y + nameLine.height + 2
    readonly property real underBottom: (hasBar ? bar.y : bottomShown ? bottomTop : height - margin) - 2
    readonly property real fullW: Math.max(0, width - 2 * margin)
    function sizeIn(w, h) {
        var byW = (shownUnit !== "" ? w - 6 : w) / Math.max(0.5, across)
        // The unit never goes below 11 px (bold there): at that size it takes its own width.
        if (shownUnit !== "" && byW * unitShare < 11)
            byW = (w - 6 - 11 * widthAt100(shownUnit, true) / 100) / Math.max(0.05, widthAt100(shownText, true) / 100)
        return Math.floor(Math.min(Math.max(10, h) / 1.2, far ? 260 : 180, byW))
    }
    readonly property var room: {
        var whole = { top: nameBottom, bottom: underBottom, w: fullW, nameGives: false }
        if (coverPast <= 0 || underBottom <= height - cornerCover) return whole
        var above = Math.min(underBottom, height - cornerCover - 2)
        var beside = { top: nameBottom, bottom: underBottom, w: Math.max(0, fullW - coverPast), nameGives: false }
        var over = { top: nameBottom, bottom: above, w: fullW, nameGives: false }
        var best = sizeIn(beside.w, beside.bottom - beside.top) >= sizeIn(over.w, over.bottom - over.top) ? beside : over
        if (sizeIn(best.w, best.bottom - best.top) >= 14) return best
        return { top: Math.max(margin, topCover), bottom: above, w: fullW, nameGives: true }
    }
    readonly property real roomTop: room.top
    readonly property real roomBottom: room.bottom
    readonly property real roomH: Math.max(10, roomBottom - roomTop)
    readonly property real roomW: room.w
    readonly property real unitShare: shownSide !== "" ? 0.45 : 0.38
    // Widths at 100 px, kept by text for every tile: the same few numbers come again and again,
    // and measuring one lays it out anew.
    FontMetrics { id: boldAt100; font.pixelSize: 100; font.bold: true }
    FontMetrics { id: plainAt100; font.pixelSize: 100 }
    function widthAt100(text, bold) { return M.keptWidth(bold ? boldAt100 : plainAt100, bold ? "b" : "p", text) }
    readonly property real across: (widthAt100(shownText, true) + (shownUnit !== "" ? unitShare * widthAt100(shownUnit, shownSide !== "") : 0)) / 100
    readonly property int numberSize: Math.max(14, sizeIn(roomW, roomH))
    readonly property color numberColour: stale ? staleGrey : beyond ? warnRed : ink
    Item {
        id: numberBox
        visible: !tile.hasRing
        readonly property real w: number.implicitWidth + (unit.visible ? 6 + unit.implicitWidth : 0)
        width: w
        height: number.height
        x: tile.valueAlign === "left" ? tile.margin
           : tile.valueAlign === "right" ? tile.margin + tile.roomW - w
           : tile.margin + (tile.roomW - w) / 2
        y: tile.roomTop + (tile.roomH - number.height) / 2
        Text {
            id: number
            objectName: "number"
            renderType: Text.NativeRendering
            text: tile.shownText
            textFormat: Text.PlainText
            font.pixelSize: tile.numberSize
            font.bold: true
            color: tile.numberColour
        }
        Text {
            id: unit
            objectName: "unit"
            renderType: Text.NativeRendering
            visible: tile.shownUnit !== ""
            x: number.implicitWidth + 6
            y: number.baselineOffset - baselineOffset
            text: tile.shownUnit
            textFormat: Text.PlainText
            // Its own size, not the font's: a font read in its own binding is a binding loop.
            readonly property int px: Math.floor(Math.max(11, tile.numberSize * tile.unitShare))
            font.pixelSize: px
            // Small plain glyphs never reach their full colour at their edges: bold below 14 px.
            font.bold: tile.shownSide !== "" || px < 14
            color: tile.stale ? tile.staleGrey
                   : tile.shownSide === "port" ? Theme.at("#c81e1e", tile.palette, true)
                   : tile.shownSide === "starboard" ? Theme.at("#15803d", tile.palette, true)
                   : tile.ink
        }
    }

    // ---- the ring look
    // The name and, beyond the limit, its warning: the name gives way, the warning never.
    Item {
        id: ringLabel
        visible: tile.hasRing
        x: tile.margin; y: tile.margin
        width: tile.width - 2 * tile.margin
        height: ringName.height
        readonly property real gap: ringWarn.visible ? 4 : 0
        readonly property real used: ringName.width + gap + (ringWarn.visible ? ringWarn.implicitWidth : 0)
        readonly property real startX: tile.labelAlign === "left" ? 0
                                       : tile.labelAlign === "right" ? width - used : (width - used) / 2
        Text {
            id: ringName
            renderType: Text.NativeRendering
            objectName: "ringName"
            readonly property string holds: "name"
            x: ringLabel.startX
            width: Math.max(0, Math.min(implicitWidth, ringLabel.width - ringLabel.gap - (ringWarn.visible ? ringWarn.implicitWidth : 0)))
            text: tile.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Math.max(1, Math.floor(tile.nameSize))
            font.bold: tile.far || tile.beyond
            color: tile.beyond ? tile.warnRed : tile.far ? tile.ink : tile.muted
        }
        Text {
            id: ringWarn
            renderType: Text.NativeRendering
            objectName: "ringWarn"
            visible: tile.beyond
            x: ringName.x + ringName.width + ringLabel.gap
            text: "· " + (tile.limitSide === "below" ? "Low" : "High")
            textFormat: Text.PlainText
            font.pixelSize: ringName.font.pixelSize
            font.bold: true
            color: tile.warnRed
        }
    }
    Item {
        id: ring
        visible: tile.hasRing
        readonly property real topAt: tile.margin + ringLabel.height + 4
        readonly property real fullRoom: Math.min(tile.width - 2 * tile.margin, tile.height - topAt - tile.margin)
        // Where the words in the middle of the whole ring would reach the corner the host covers,
        // the ring keeps beside it.
        readonly property real wordsHalf: (0.74 * Math.max(16, fullRoom) - 6) / 2
        readonly property bool beside: tile.coverPast > 0 && tile.width / 2 + wordsHalf > tile.width - tile.cornerCover
                                       && topAt + (tile.height - topAt - tile.margin) / 2 + wordsHalf > tile.height - tile.cornerCover
        readonly property real room: beside ? Math.min(tile.width - 2 * tile.margin - tile.coverPast, tile.height - topAt - tile.margin) : fullRoom
        readonly property real d: Math.max(16, room)
        readonly property real s: Math.max(4, 0.13 * d)
        width: d; height: d
        x: beside ? (tile.width - tile.coverPast - d) / 2 : (tile.width - d) / 2
        y: topAt + Math.max(0, (tile.height - topAt - tile.margin - d) / 2)
        Canvas {
            id: ringCanvas
            anchors.fill: parent
            property color trackColour: tile.track
            property color levelColour: tile.stale ? tile.staleGrey : tile.beyond ? tile.warnRed : tile.levelBlue
            property real level: Math.max(0, Math.min(1, tile.fraction))
            onTrackColourChanged: requestPaint()
            onLevelColourChanged: requestPaint()
            onLevelChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                var g = getContext("2d")
                g.reset()
                var r = (ring.d - ring.s) / 2, cx = ring.d / 2
                g.lineWidth = ring.s
                g.strokeStyle = trackColour
                g.beginPath()
                g.arc(cx, cx, r, -Math.PI / 2, -Math.PI / 2 + 359.9 * Math.PI / 180)
                g.stroke()
                var sweep = Math.min(359.9, 360 * level) * Math.PI / 180
                if (sweep > 0) {
                    g.lineCap = "round"
                    g.strokeStyle = levelColour
                    g.beginPath()
                    g.arc(cx, cx, r, -Math.PI / 2, -Math.PI / 2 + sweep)
                    g.stroke()
                }
            }
        }
        Rectangle {
            visible: tile.limitSide !== ""
            width: 3
            height: ring.s + 4
            x: (ring.d - width) / 2
            y: -2
            color: tile.ink
            transform: Rotation { origin.x: 1.5; origin.y: ring.d / 2 + 2; angle: tile.limitLevel / 100 * 360 }
        }
        Text {
            renderType: Text.NativeRendering
            objectName: "ringText"
            anchors.centerIn: parent
            width: Math.max(1, ring.d - 2 * ring.s - 6)
            height: width
            // A fitted text is laid out at many sizes: not while the ring is hidden.
            text: ring.visible ? tile.shownText + tile.shownUnit : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 8
            font.pixelSize: Math.max(8, Math.floor(0.3 * ring.d))
            font.bold: true
            color: tile.numberColour
        }
    }
}
