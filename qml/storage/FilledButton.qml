import QtQuick
import Navorin

// A filled button of the Storage page ("Export 3 tracks", "Add 2 markers", "Save here", "Save"):
// faded and deaf while not active.
Rectangle {
    id: button
    property alias text: label.text
    property bool active: true
    property real room: 40
    property int textSize: 16
    signal clicked()

    width: label.implicitWidth + room
    height: 44
    radius: 8
    color: Theme.c("#1e2a33")
    opacity: active ? 1 : 0.4
    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: button.textSize
        color: Theme.c("white")
        textFormat: Text.PlainText
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: if (button.active) button.clicked() }
}
