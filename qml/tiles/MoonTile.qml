import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath
import "../js/SkyTiles.js" as Sky

// The moon as it looks tonight, with its phase, how much is lit, its rise and set and the next
// full or new moon.
SkyTileFace {
    id: tile
    property real age: 0
    property real illumination: 0
    property bool south: false
    property bool has: false
    property string phaseText: ""
    property string nextText: ""
    noteShown: !has

    // The resize mark over the bottom-right corner while editing (cornerCover): a line that reaches
    // it is narrower.
    readonly property bool tallTile: height > 1.1 * width
    readonly property real topY: tile.label.y + tile.label.height + 4
    // Too narrow for words beside the moon: the moon above them, smaller.
    readonly property bool stacked: tallTile || width - 2 * margin < 160
    readonly property real moonSize: tallTile || !stacked ? Sky.moonSize(tallTile, width, height, topY, margin)
                                                        : Math.max(10, Math.min(width - 2 * margin, 0.3 * (height - topY - margin)))
    readonly property string look: [Sky.fixed3(age), Sky.fixed3(illumination), south ? "true" : "false", palette,
                                    Theme.palette, moonSize].join("|")
    readonly property var lines: Sky.moonLines(illumination, riseText, setText, nextText, zoneText)
    // Under a stacked moon, where rows are few, the rise and set share the first row when it fits.
    readonly property string riseSet: "Rises " + riseText + "  \u00b7  Sets " + setText
    TextMetrics { id: riseSetFit; font.pixelSize: 9; text: tile.riseSet }
    readonly property bool together: stacked && riseSetFit.advanceWidth <= words.width
    readonly property var rows: together ? [riseSet].concat(lines.slice(3, 4)).concat(lines.slice(0, 1)).concat(lines.slice(4)) : lines
    readonly property int small: Sky.moonSmall(words.height, lines.length)
    readonly property int big: Sky.moonBig(small)
    // The lines that fit under the phase, the zone line kept while any time is shown.
    readonly property int fits: Math.max(0, Math.floor((words.height - phase.height) / Math.max(1, lineMetrics.height)))
    readonly property var shownLines: Sky.linesShown(rows, fits, zoneText)
    FontMetrics { id: lineMetrics; font.pixelSize: tile.small }
    readonly property alias moon: moon
    readonly property alias words: words

    Canvas {
        id: moon
        objectName: "moon"
        visible: tile.has
        width: tile.moonSize; height: tile.moonSize
        x: tile.stacked ? (tile.width - width) / 2 : tile.margin
        y: tile.topY
        readonly property string look: tile.look
        onLookChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            var s = width, r = s / 2 - 1, cx = s / 2, cy = s / 2
            var dark = Theme.keep("#3d4650"), lit = Theme.keep("#f5e7a1")
            ctx.beginPath()
            ctx.arc(cx, cy, r, 0, 2 * Math.PI)
            ctx.fillStyle = dark
            ctx.fill()
            var sh = Sky.moonShape(tile.age, tile.illumination, tile.south, r)
            ctx.beginPath()
            ctx.moveTo(cx, cy - r)
            ctx.arc(cx, cy, r, -Math.PI / 2, Math.PI / 2, !sh.rightLit)
            ctx.closePath()
            ctx.fillStyle = lit
            ctx.fill()
            if (sh.rx > 0) {
                ctx.beginPath()
                ctx.ellipse(cx - sh.rx, cy - r, 2 * sh.rx, 2 * r)
                ctx.fillStyle = sh.terminatorLit ? lit : dark
                ctx.fill()
            }
            ctx.beginPath()
            ctx.arc(cx, cy, r, 0, 2 * Math.PI)
            ctx.lineWidth = 1
            ctx.strokeStyle = tile.c("#8c96a0")
            ctx.stroke()
        }
    }
    Column {
        id: words
        objectName: "words"
        visible: tile.has
        clip: true
        x: tile.stacked ? tile.margin : moon.x + moon.width + 10
        y: tile.stacked ? moon.y + moon.height + 4 : tile.topY
        width: tile.stacked ? tile.width - 2 * tile.margin : tile.width - x - tile.margin
        height: Math.max(0, tile.height - y - tile.margin)
        Text {
            id: phase
            renderType: Text.NativeRendering
            objectName: "phase"
            width: words.width - TileMath.cutAt(tile, words.y + y, height)
            text: tile.phaseText
            font.bold: true
            font.pixelSize: tile.big
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            horizontalAlignment: tile.stacked ? Text.AlignHCenter : Text.AlignLeft
            color: tile.c("#1b1f24")
        }
        Repeater {
            model: tile.shownLines
            Text {
                renderType: Text.NativeRendering
                objectName: "line" + index
                width: words.width - TileMath.cutAt(tile, words.y + y, height)
                text: modelData
                font.pixelSize: tile.small
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: tile.stacked ? Text.AlignHCenter : Text.AlignLeft
                color: tile.c(index < 3 && modelData !== tile.zoneText ? "#3d4650" : "#5b6670")
            }
        }
    }
}
