import QtQuick
import Navorin

// A button of the blocking layers: filled blue, or white with a blue border. A tap counts only
// when released inside it.
Rectangle {
    id: button
    property alias text: label.text
    property alias label: label
    property bool filled: true
    readonly property string blue: Theme.keep("#1d4ed8")
    signal clicked()

    width: label.implicitWidth + 40
    height: 52
    radius: 10
    color: filled ? blue : Theme.c("#ffffff")
    border.width: filled ? 0 : 2
    border.color: blue
    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 18
        font.bold: true
        // 5.5:1 against the fill: 4.5:1 with room for the glyphs' edges.
        color: Theme.readableOn(button.filled ? Theme.keep("#ffffff") : button.blue, button.color)
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
