import QtQuick
import Navorin

// The outlined button of the window's dialogs; inactive it is greyed and a tap does nothing.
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
    // Inactive: a pale border and grey words that still read, not a faded button.
    border.color: active ? Theme.c(String(ink)) : Theme.c("#b7c0c8")
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 17
        color: button.active ? Theme.c(String(button.ink)) : Theme.c("#4b555e")
        textFormat: Text.PlainText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (button.active) button.clicked()
    }
}
