import QtQuick
import Navorin
import "../js/SkyTiles.js" as Sky

// A tile's face with its name along the top, in the tile's own palette and layout: what the
// tiles drawn under a name line share.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    // The tide tiles' name line is a little smaller than the others'.
    property bool smallName: false

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    readonly property alias label: label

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
        readonly property string holds: "name"
        x: tile.margin; y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.hAlign(Sky.alignOf(tile.labelAlign))
        font.pixelSize: Sky.nameSize(tile.height, tile.far, tile.smallName)
        font.bold: tile.far
        color: tile.c(tile.far ? "#1b1f24" : "#5b6670")
    }
}
