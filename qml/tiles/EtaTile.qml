import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// When the boat will be at the route's end or its next point. The page makes every text from
// the route record and the units; the tile only lays them out.
TileFace {
    id: tile

    property bool has: false
    property string note: ""
    property string timeText: "--"
    property string lineText: ""
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property string valueAlign: "center"

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    // The resize mark over the bottom-right corner while editing (cornerCover): the note ends
    // before it.

    function c(day) { return Theme.at(day, palette, false) }
    function align(a) { return a === "left" ? Text.AlignLeft : a === "right" ? Text.AlignRight : Text.AlignHCenter }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.align(tile.labelAlign)
        font.pixelSize: tile.far ? BT.fontPx(0.14, tile.height, 16, 40) : BT.fontPx(0.1, tile.height, 13, 20)
        font.bold: tile.far
        color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
    }

    Item {
        id: body
        x: tile.margin
        y: label.y + label.height + tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: tile.height - tile.margin - y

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
        Column {
            anchors.fill: parent
            visible: tile.has
            Text {
                renderType: Text.NativeRendering
                objectName: "time"
                width: body.width
                height: Math.max(0, body.height - line.height)
                text: tile.timeText
                horizontalAlignment: tile.align(tile.valueAlign)
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                fontSizeMode: Text.Fit
                font.pixelSize: 120
                minimumPixelSize: 10
                color: tile.c("#1b1f24")
            }
            Text {
                id: line
                renderType: Text.NativeRendering
                objectName: "line"
                width: body.width
                text: tile.lineText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: tile.far ? BT.fontPx(0.1, tile.height, 12, 26) : BT.fontPx(0.1, tile.height, 12, 18)
                color: tile.c("#5b6670")
            }
        }
    }
}
