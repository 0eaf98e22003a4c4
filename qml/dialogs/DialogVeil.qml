import QtQuick
import Navorin

// The dimmed surround of a dialog over the stage. It exists only while the dialog shows, so a
// dialog that blocks input is always one that can be seen; a tap released on it is `tapped`.
Rectangle {
    id: veil
    required property var app
    property bool shown: false
    signal tapped()

    parent: app.contentItem
    visible: shown
    enabled: shown
    z: 20
    x: app.stage.x
    y: app.stage.y
    width: app.stage.width
    height: app.stage.height
    color: Theme.keep("#66000000")
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onClicked: veil.tapped()
        onWheel: (wheel) => wheel.accepted = true
    }
}
