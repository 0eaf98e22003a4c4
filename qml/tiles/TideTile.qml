import QtQuick
import Navorin
import "../js/SkyTiles.js" as Sky

// The tide now at the station nearest the boat, as numbers or with its curve. It only lays out
// what the page gives it.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property string valueAlign: "center"
    property string heightText: ""
    property bool rising: true
    property bool hasTrend: false
    property string nextText: ""
    property string stationText: ""
    property string note: ""
    property var curve: []
    property var turns: []
    property real at: 0
    property var dayName: function (unix) { return "" }
    property string shape: "number"

    readonly property bool far: layout === "far"
    readonly property bool graph: shape === "curve"
    readonly property bool wide: Sky.tideWide(graph, width, height)
    readonly property real curveWidth: art.width
    readonly property real margin: 8 + border.width
    readonly property string align: wide ? "left" : Sky.alignOf(valueAlign)
    readonly property real areaY: label.y + label.height + 2
    readonly property real areaW: Math.max(1, width - 2 * margin)
    readonly property real areaH: Math.max(1, height - areaY - margin)
    readonly property real numbersWidth: Sky.tideNumbersWidth(wide, areaW)
    readonly property int small: Sky.tideSmall(far, wide, areaH, numbersWidth)
    readonly property int labelFont: Math.round(small * 0.8)
    readonly property alias art: art
    readonly property alias numbers: numbers

    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }
    function hAlign(a) { return a === "left" ? Text.AlignLeft : a === "right" ? Text.AlignRight : Text.AlignHCenter }

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1

    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        x: tile.margin; y: tile.margin
        width: tile.width - 2 * tile.margin
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.hAlign(Sky.alignOf(tile.labelAlign))
        font.pixelSize: Sky.nameSize(tile.height, tile.far, true)
        font.bold: tile.far
        color: tile.c(tile.far ? "#1b1f24" : "#5b6670")
    }

    Text {
        renderType: Text.NativeRendering
        objectName: "note"
        visible: tile.note !== ""
        x: tile.margin; y: tile.areaY
        width: tile.areaW; height: tile.areaH
        text: tile.note
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: tile.small
        color: tile.c("#5b6670")
    }

    Column {
        id: numbers
        visible: tile.note === ""
        x: tile.margin; y: tile.areaY
        width: tile.numbersWidth
        spacing: 2
        Text {
            id: heightLine
            renderType: Text.NativeRendering
            objectName: "heightLine"
            width: parent.width
            height: tile.areaH * (tile.wide ? 0.42 : tile.graph ? 0.3 : 0.45)
            text: tile.heightText + (tile.hasTrend ? (tile.rising ? " \u2191" : " \u2193") : "")
            font.bold: true
            font.pixelSize: 80
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: tile.hAlign(tile.align)
            color: tile.c("#1b1f24")
        }
        Text {
            renderType: Text.NativeRendering
            objectName: "trend"
            visible: !tile.graph || tile.wide
            width: parent.width
            text: tile.hasTrend ? (tile.rising ? "Rising" : "Falling") : ""
            font.bold: true
            font.pixelSize: Math.floor(tile.small * 1.15)
            elide: Text.ElideRight
            horizontalAlignment: tile.hAlign(tile.align)
            color: tile.c("#0b6fa4")
        }
        Item {
            id: slot
            visible: tile.graph && !tile.wide
            width: parent.width
            height: Math.max(0, tile.areaH - heightLine.height - nextLine.height - stationLine.height - 6)
        }
        Text {
            id: nextLine
            renderType: Text.NativeRendering
            objectName: "nextLine"
            width: parent.width
            text: tile.nextText
            font.pixelSize: tile.small
            wrapMode: tile.wide ? Text.WordWrap : Text.NoWrap
            maximumLineCount: tile.wide ? 2 : 1
            elide: Text.ElideRight
            horizontalAlignment: tile.hAlign(tile.align)
            color: tile.c("#1b1f24")
        }
        Text {
            id: stationLine
            renderType: Text.NativeRendering
            objectName: "stationLine"
            width: parent.width
            text: tile.stationText
            font.pixelSize: Math.floor(tile.small * 0.85)
            wrapMode: tile.wide ? Text.WordWrap : Text.NoWrap
            maximumLineCount: tile.wide ? 2 : 1
            elide: Text.ElideRight
            horizontalAlignment: tile.hAlign(tile.align)
            color: tile.c("#5b6670")
        }
    }

    Canvas {
        id: art
        objectName: "art"
        visible: tile.graph && tile.note === ""
        x: tile.margin + (tile.wide ? tile.numbersWidth + 12 : 0)
        y: tile.areaY + (tile.wide ? 0 : slot.y)
        width: tile.wide ? tile.areaW - tile.numbersWidth - 12 : tile.areaW
        height: tile.wide ? tile.areaH : slot.height
        // The palette is in the key: a palette change must repaint the curve's colours.
        readonly property string key: [tile.curve ? tile.curve.length : 0, tile.at, tile.palette, width, height,
                                       tile.wide, tile.curve && tile.curve.length ? tile.curve[0][0] : 0,
                                       tile.labelFont].join("|")
        onKeyChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            var g = Sky.tideGeometry(tile.curve, width, height, tile.labelFont)
            if (!g) return
            var font = g.font
            ctx.font = font + "px '" + Qt.application.font.family + "'"
            for (var m = 0; m < g.midnights.length; ++m) {
                var mx = Math.round(g.x(g.midnights[m])) + 0.5
                ctx.fillStyle = tile.c("#d5dbe0")
                ctx.fillRect(mx - 0.5, 0, 1, height)
                var dn = tile.dayName ? tile.dayName(g.midnights[m]) : ""
                if (dn) {
                    ctx.fillStyle = tile.c("#5b6670")
                    ctx.textAlign = "left"
                    ctx.fillText(dn, mx + 4, font)
                }
            }
            var c = tile.curve
            ctx.beginPath()
            ctx.moveTo(0, g.bottom)
            for (var i = 0; i < c.length; ++i) ctx.lineTo(g.x(c[i][0]), g.y(c[i][1]))
            ctx.lineTo(width, g.bottom)
            ctx.closePath()
            ctx.fillStyle = tile.c("#cfe3f0")
            ctx.fill()
            ctx.beginPath()
            for (i = 0; i < c.length; ++i) {
                if (i === 0) ctx.moveTo(g.x(c[i][0]), g.y(c[i][1]))
                else ctx.lineTo(g.x(c[i][0]), g.y(c[i][1]))
            }
            ctx.lineWidth = 2.5
            ctx.strokeStyle = tile.c("#0b6fa4")
            ctx.stroke()
            ctx.fillStyle = tile.c("#5b6670")
            ctx.textAlign = "center"
            var ts = tile.turns || []
            for (i = 0; i < ts.length; ++i) {
                var t = ts[i]
                if (t.unix < g.t0 || t.unix > g.t1) continue
                var ty = g.y(t.height_m)
                if (g.lines === 1) {
                    var x1 = Math.max(44, Math.min(width - 44, g.x(t.unix)))
                    ctx.fillText(t.label + " \u00b7 " + t.height, x1, t.high ? ty - 5 : ty + font + 3)
                } else {
                    var tx = Math.max(26, Math.min(width - 26, g.x(t.unix)))
                    if (t.high) {
                        ctx.fillText(t.label, tx, ty - 7 - font)
                        ctx.fillText(t.height, tx, ty - 5)
                    } else {
                        ctx.fillText(t.height, tx, ty + font + 3)
                        ctx.fillText(t.label, tx, ty + 2 * font + 5)
                    }
                }
            }
            var nx = Math.max(2, g.x(tile.at))
            var orange = tile.k("#ea580c")
            ctx.fillStyle = orange
            ctx.fillRect(nx - 1, g.top - font, 2, g.bottom - (g.top - font))
            ctx.beginPath()
            // Read the height at the mark's own x, so the dot stays on the line even where the
            // mark is held 2 px inside the edge.
            var atDot = nx > g.x(tile.at) ? g.t0 + nx / width * (g.t1 - g.t0) : tile.at
            ctx.arc(nx, g.y(Sky.heightAt(c, atDot)), 5, 0, 2 * Math.PI)
            ctx.fill()
        }
    }
}
