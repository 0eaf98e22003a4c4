import QtQuick
import Navorin

// The outlined button of the window's dialogs; inactive it is faded and a tap does nothing.
Rectangle {
    id: button
    property string text: ""
    property color ink: "#1b1f24"
    property bool active: true
    signal clicked()
    property alias label: label

    width: label.implicitWidth + 40
    height: 48
    radius: 8
    color: "transparent"
    border.width: 1.5
    border.color: Theme.c(String(ink))
    opacity: active ? 1 : 0.35
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 17
        color: Theme.c(String(button.ink))
        textFormat: Text.PlainText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (button.active) button.clicked()
    }
}
