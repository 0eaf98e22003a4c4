import QtQuick
import Navorin

// A sky tile's face (sun, sun path, day and night, moon): its name, and the note that stands in
// for its drawing while there is nothing to show.
NamedTileFace {
    id: tile
    property string riseText: "--"
    property string setText: "--"
    property string zoneText: ""
    property string note: ""
    property bool noteShown: note !== ""

    Text {
        renderType: Text.NativeRendering
        objectName: "note"
        visible: tile.noteShown
        x: tile.margin; y: tile.label.y + tile.label.height + tile.margin
        width: tile.width - 2 * tile.margin
        height: Math.max(1, tile.height - y - tile.margin)
        text: tile.note
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Math.floor(Math.max(13, Math.min(20, 0.1 * tile.height)))
        color: tile.c("#5b6670")
    }
}
