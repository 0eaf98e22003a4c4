import QtQuick
import Navorin

// A picture in a small frame of the shape it fills, to move and zoom by hand. Each framing the
// hand leaves it in is reported, rounded to three decimals.
Column {
    id: framing
    property real aspect: 1
    property url source: ""
    property var frame: [0, 0.5, 0.5]
    property string caption: ""
    signal framed(var f)
    spacing: 8
    width: parent ? parent.width : 360

    readonly property real shape: aspect > 0 && isFinite(aspect) ? aspect : 1
    ImageTile {
        id: tile
        objectName: "framingTile"
        width: Math.min(framing.width, 360, 240 * framing.shape)
        height: width / framing.shape
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 6
        palette: "day"
        interactive: true
        source: framing.source
        zoom: framing.frame[0]
        px: framing.frame[1]
        py: framing.frame[2]
        caption: framing.caption
        onMoved: function (z, x, y) {
            framing.framed([Math.round(z * 1000) / 1000, Math.round(x * 1000) / 1000, Math.round(y * 1000) / 1000])
        }
    }
    Text {
        width: framing.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Drag the picture to move it. Pinch, or turn the mouse wheel, to zoom."
        font.pixelSize: 14
        color: Theme.c("#5b6670")
    }
    property alias tile: tile
}
