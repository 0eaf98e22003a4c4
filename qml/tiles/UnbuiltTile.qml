import QtQuick
import Navorin

// The face of a tile whose type this version does not draw yet (or a type from a newer
// version): its place on the board is kept, and it says plainly what it is.
TileFrame {
    id: tile
    property string type: ""
    property string title: ""
    name: title
    nameSize: clamp(0.10 * height, 13, 20)
    Text {
        renderType: Text.NativeRendering
        x: tile.margin
        y: tile.nameLine.y + tile.nameLine.height + 4
        width: tile.width - 2 * tile.margin
        height: tile.height - y - tile.margin
        text: tile.type === "" ? "" : (tile.known ? "This tile is not built yet." : "This tile needs a newer version of the app.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Math.max(11, Math.min(16, Math.floor(tile.height * 0.12)))
        color: tile.muted
    }
    property bool known: true
}
