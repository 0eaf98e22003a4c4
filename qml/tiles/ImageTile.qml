import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// A picture the user chose, framed in the tile as it was set up, with an optional caption.
TileFace {
    id: tile

    property url source: ""
    property real zoom: 0
    property real px: 0.5
    property real py: 0.5
    property bool interactive: false
    property string caption: ""
    property string palette: "day"

    signal moved(real zoom, real px, real py)

    function c(day) { return Theme.at(day, palette, false) }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")
    clip: true

    Item {
        id: inside
        objectName: "inside"
        readonly property real corner: Math.max(0, tile.radius - tile.border.width)
        // Without a masking effect in this Qt, the square inner area is drawn inside the
        // border's rounded inner edge: its corners just touch that edge, none pokes past it.
        readonly property real inset: tile.border.width + corner * (1 - Math.SQRT1_2)
        x: inset
        y: inset
        width: Math.max(0, tile.width - 2 * inset)
        height: Math.max(0, tile.height - 2 * inset)
        clip: true

        PictureFrame {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            source: tile.source
            zoom: tile.zoom
            px: tile.px
            py: tile.py
            interactive: tile.interactive
            onMoved: function (z, x, y) { tile.moved(z, x, y) }
        }

        Rectangle {
            objectName: "captionBar"
            visible: tile.caption !== ""
            width: parent.width
            height: captionText.implicitHeight + 10
            y: parent.height - height
            color: Theme.keep("#99000000")
            Text {
                id: captionText
                renderType: Text.NativeRendering
                objectName: "captionText"
                x: 8
                width: Math.max(0, parent.width - 16)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.caption
                font.pixelSize: BT.fontPx(0.08, tile.height, 12, 20)
                // On the dark band: light words in every palette, a light red at night.
                color: Theme.onFill(Theme.keep("#000000"))
            }
        }
    }

    Text {
        renderType: Text.NativeRendering
        objectName: "placeholder"
        readonly property bool failed: picture.status === Image.Error
        visible: String(tile.source) === "" || failed
        anchors.centerIn: parent
        width: Math.max(0, tile.width - 16)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        text: failed ? "The picture can't be shown" : "No picture yet"
        color: tile.c("#5b6670")
    }
}
