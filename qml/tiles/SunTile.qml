import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath
import "../js/SkyTiles.js" as Sky

// Today's sunrise and sunset in the tile's zone, each under a small sun on the horizon, and as
// many of the lines below as fit.
SkyTileFace {
    id: tile
    property string dawnText: ""
    property string duskText: ""
    property string daylightText: ""
    property string nextText: ""

    // The resize mark over the bottom-right corner while editing (cornerCover): a time or line that
    // reaches it is narrower.
    readonly property int timeSize: Sky.sunTimeSize(height)
    readonly property real s: Sky.sunIconSize(times.height, timeSize)
    readonly property var texts: Sky.sunTexts(nextText, daylightText, dawnText, duskText, zoneText)
    readonly property int fits: Sky.fitsOf(lines.height, texts.length)
    readonly property int lineSize: Sky.lineSizeOf(lines.height, fits, 17)
    readonly property alias times: times
    readonly property alias lines: lines

    Item {
        id: times
        objectName: "times"
        visible: tile.note === ""
        x: tile.margin; y: tile.label.y + tile.label.height + 2
        // Where the times reach the corner the host covers, both times share the narrowing.
        width: TileMath.reachesMark(tile, y, height) ? tile.width - 2 * tile.margin - tile.coverPast + 6 : tile.width - 2 * tile.margin
        // A line is always left under the times for their zone, so that they say which time they are.
        readonly property real room: tile.height - y - tile.margin
        height: Math.max(1, Math.min(room * (tile.dawnText !== "" ? 0.6 : 0.72), room - (tile.zoneText !== "" ? 14 : 0)))
        Repeater {
            model: 2
            Item {
                id: cell
                objectName: index === 0 ? "riseCell" : "setCell"
                readonly property bool up: index === 0
                x: index * times.width / 2
                width: times.width / 2
                height: times.height
                readonly property real timeH: Math.min(height - tile.s, 1.25 * tile.timeSize)
                Canvas {
                    id: icon
                    objectName: "icon"
                    width: tile.s * 1.6
                    height: tile.s
                    x: (cell.width - width) / 2
                    y: Math.max(0, (cell.height - tile.s - cell.timeH) / 2)
                    // The palette is in the key: a palette change repaints the horizon and arrow.
                    readonly property string look: tile.palette + "|" + Theme.palette + "|" + tile.s
                    onLookChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.clearRect(0, 0, width, height)
                        var W = width, H = height
                        var r = 0.42 * H, cx = W / 2 - 0.25 * r, base = 0.8 * H
                        ctx.beginPath()
                        ctx.moveTo(cx - r, base)
                        ctx.arc(cx, base, r, Math.PI, 2 * Math.PI, false)
                        ctx.closePath()
                        ctx.fillStyle = Theme.keep("#f59e0b")
                        ctx.fill()
                        var muted = tile.c("#5b6670")
                        ctx.strokeStyle = muted
                        ctx.lineWidth = 1.5
                        ctx.beginPath()
                        ctx.moveTo(0, base + 0.5)
                        ctx.lineTo(W, base + 0.5)
                        ctx.stroke()
                        var x = W - 0.55 * r, top = 0.12 * H, bottom = base - 3
                        ctx.beginPath()
                        ctx.moveTo(x, top)
                        ctx.lineTo(x, bottom)
                        if (cell.up) {
                            ctx.moveTo(x - 4, top + 4); ctx.lineTo(x, top); ctx.lineTo(x + 4, top + 4)
                        } else {
                            ctx.moveTo(x - 4, bottom - 4); ctx.lineTo(x, bottom); ctx.lineTo(x + 4, bottom - 4)
                        }
                        ctx.stroke()
                    }
                }
                Text {
                    renderType: Text.NativeRendering
                    objectName: "timeText"
                    readonly property real side: Math.max(6, 0.1 * cell.width)
                    x: side
                    y: icon.y + icon.height
                    width: cell.width - 2 * side
                    height: cell.timeH
                    text: cell.up ? tile.riseText : tile.setText
                    font.bold: true
                    font.pixelSize: tile.timeSize
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: tile.c("#1b1f24")
                }
            }
        }
    }
    Column {
        id: lines
        objectName: "lines"
        visible: tile.note === ""
        clip: true
        x: tile.margin; y: times.y + times.height
        width: tile.width - 2 * tile.margin
        height: Math.max(0, tile.height - tile.margin - y)
        Repeater {
            model: Sky.linesShown(tile.texts, tile.fits, tile.zoneText)
            Text {
                renderType: Text.NativeRendering
                objectName: "line" + index
                width: lines.width - TileMath.cutAt(tile, lines.y + y, height)
                text: modelData
                font.pixelSize: tile.lineSize
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: Text.AlignHCenter
                color: tile.c(index < 2 && modelData !== tile.zoneText ? "#3d4650" : "#5b6670")
            }
        }
    }
}
