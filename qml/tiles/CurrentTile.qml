import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The tidal current nearest the boat: an arrow the way the water runs, its speed, what it does
// next and the place of the prediction. The page formats every text.
NamedTileFace {
    id: tile

    property bool has: false
    property string note: ""
    property real towardDeg: NaN
    property string speedText: "--"
    property string towardText: ""
    property string nextText: ""
    // The same without its leading words, for a line too narrow for them at the smallest size.
    property string nextShort: ""
    property string placeText: ""

    // The resize mark over the bottom-right corner while editing (cornerCover): the note ends
    // before it.

    Item {
        id: box
        x: tile.margin
        y: tile.label.y + tile.label.height + tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: Math.max(0, tile.height - tile.margin - y)

        Text {
            renderType: Text.NativeRendering
            objectName: "note"
            anchors.fill: parent
            anchors.rightMargin: Math.max(0, parent.x + parent.width - (tile.width - tile.cornerCover))
            visible: !tile.has
            text: tile.note
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            // Narrower beside the resize mark, the note takes a smaller size rather than run past the tile.
            fontSizeMode: tile.coverPast > 0 ? Text.Fit : Text.FixedSize
            minimumPixelSize: 9
            font.pixelSize: BT.fontPx(0.1, tile.height, 13, 20)
            color: tile.c("#5b6670")
        }

        Item {
            id: area
            objectName: "area"
            anchors.fill: parent
            visible: tile.has
            readonly property real small: Math.max(11, Math.min(tile.far ? 24 : 17, 0.12 * height))
            readonly property real lines: 2.8 * small

            Item {
                id: arrowBox
                objectName: "arrowBox"
                width: Math.max(16, Math.min(area.height - area.lines, 0.4 * area.width))
                height: width
                Canvas {
                    id: arrow
                    objectName: "arrow"
                    anchors.fill: parent
                    readonly property bool slack: isNaN(tile.towardDeg)
                    property string key: [slack, tile.palette, width, Theme.palette, Theme.styles !== null].join("|")
                    property int paints: 0
                    onKeyChanged: requestPaint()
                    // Made while hidden, the first picture is asked for when it shows.
                    onVisibleChanged: if (visible) requestPaint()
                    // The picture always points up; the item turns, so a new direction costs no paint.
                    rotation: slack ? 0 : tile.towardDeg
                    onPaint: {
                        paints += 1
                        var w = width, h = height
                        var g = getContext("2d")
                        g.reset()
                        g.lineWidth = 2
                        g.strokeStyle = String(tile.c("#d5dbe0"))
                        g.beginPath(); g.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * Math.PI); g.stroke()
                        if (slack) {
                            g.fillStyle = String(tile.c("#5b6670"))
                            g.beginPath(); g.arc(w / 2, h / 2, 0.08 * w, 0, 2 * Math.PI); g.fill()
                            return
                        }
                        var pts = [[0.5, 0.12], [0.72, 0.5], [0.58, 0.5], [0.58, 0.86], [0.42, 0.86], [0.42, 0.5], [0.28, 0.5]]
                        g.fillStyle = String(Theme.at("#1d4ed8", tile.palette, true))
                        g.beginPath()
                        g.moveTo(pts[0][0] * w, pts[0][1] * h)
                        for (var i = 1; i < pts.length; ++i) g.lineTo(pts[i][0] * w, pts[i][1] * h)
                        g.closePath()
                        g.fill()
                    }
                }
            }

            Column {
                id: side
                objectName: "side"
                x: arrowBox.width + 10
                width: Math.max(0, area.width - x)
                y: arrowBox.height / 2 - height / 2
                Text {
                    renderType: Text.NativeRendering
                    objectName: "speed"
                    width: parent.width
                    height: 0.6 * arrowBox.width
                    text: tile.speedText
                    font.bold: true
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    fontSizeMode: Text.Fit
                    font.pixelSize: 80
                    minimumPixelSize: 10
                    color: tile.c("#1b1f24")
                }
                Text {
                    renderType: Text.NativeRendering
                    objectName: "toward"
                    width: parent.width
                    // A bearing is a value: it grows smaller rather than lose its end, and where
                    // even the smallest size can't hold the words, "toward" gives way to it.
                    text: towardFit.advanceWidth <= width ? tile.towardText : tile.towardText.replace(/^toward /, "")
                    TextMetrics { id: towardFit; font.pixelSize: 9; text: tile.towardText }
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.pixelSize: Math.trunc(area.small)
                    color: tile.c("#5b6670")
                }
            }

            Column {
                width: area.width
                y: area.height - height
                Text {
                    renderType: Text.NativeRendering
                    objectName: "next"
                    width: parent.width
                    text: nextFit.advanceWidth <= width || tile.nextShort === "" ? tile.nextText : tile.nextShort
                    TextMetrics { id: nextFit; font.pixelSize: 9; font.bold: true; text: tile.nextText }
                    maximumLineCount: 1
                    // The time is what this line is for: smaller words, never a cut time.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.bold: true
                    font.pixelSize: Math.trunc(1.05 * area.small)
                    color: tile.c("#1b1f24")
                }
                Text {
                    renderType: Text.NativeRendering
                    objectName: "place"
                    width: parent.width
                    readonly property string holds: "name"
                    text: tile.placeText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Math.trunc(0.85 * area.small)
                    color: tile.c("#5b6670")
                }
            }
        }
    }
}
