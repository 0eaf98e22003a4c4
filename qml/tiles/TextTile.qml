import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// A message the user typed: notes, a heading over a group of tiles, or a dashboard's title.
TileFace {
    id: tile

    property string message: ""
    property string name: ""
    property string align: "center"
    property int textSize: 0
    property bool boxed: true
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    readonly property bool far: layout === "far"
    // A one-row tile keeps most of its height for the words.
    readonly property real margin: Math.max(4, Math.min(10, 0.15 * height)) + border.width

    function c(day) { return Theme.at(day, palette, false) }

    color: boxed ? c("#ffffff") : "transparent"
    border.width: 1
    border.color: c("#d5dbe0")

    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        readonly property string holds: "name"
        visible: tile.name !== ""
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft
                             : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: tile.far ? BT.fontPx(0.14, tile.height, 16, 40) : BT.fontPx(0.1, tile.height, 13, 20)
        font.bold: tile.far
        color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
    }

    Text {
        id: words
        renderType: Text.NativeRendering
        objectName: "message"
        // The sailor's own note: where even its smallest size cannot hold it all, its end gives
        // way with an ellipsis, as a name does.
        readonly property string holds: "name"
        readonly property bool fit: tile.textSize < 1
        x: tile.margin
        // The name's own height (bound to it, the name's height looped through its layout).
        y: label.visible ? label.y + label.implicitHeight + tile.margin : tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: Math.max(0, tile.height - tile.margin - y)
        visible: height > 0
        clip: true
        text: tile.message !== "" ? tile.message : "No message yet"
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.1
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: tile.align === "left" ? Text.AlignLeft
                             : tile.align === "right" ? Text.AlignRight : Text.AlignHCenter
        fontSizeMode: fit ? Text.Fit : Text.FixedSize
        minimumPixelSize: 10
        font.pixelSize: fit ? Math.trunc(Math.max(12, Math.min(160, height))) : Math.max(1, tile.textSize)
        elide: Text.ElideRight
        color: tile.message !== "" ? tile.c("#1b1f24") : tile.c("#8c96a0")
    }
}
