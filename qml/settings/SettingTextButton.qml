import QtQuick
import Navorin

// A button with words: solid for the main action, outlined (light) for the lesser one.
Rectangle {
    id: b
    property string text: ""
    property bool light: false
    signal clicked()
    width: label.implicitWidth + 32
    height: 44
    radius: 8
    opacity: enabled ? 1 : 0.4
    color: Theme.c(light ? "#ffffff" : "#1e2a33")
    border.width: light ? 1.5 : 0
    border.color: Theme.c("#1e2a33")
    Text {
        id: label
        anchors.centerIn: parent
        text: b.text
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: Theme.c(b.light ? "#1e2a33" : "white")
    }
    // Drawn 44 px high; its target takes a finger.
    Item {
        anchors.centerIn: parent
        width: Math.max(parent.width, 48)
        height: Math.max(parent.height, 48)
        TapHandler { onTapped: b.clicked() }
    }
}
