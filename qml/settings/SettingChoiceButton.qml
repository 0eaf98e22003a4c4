import QtQuick
import Navorin

// One of a few choices; the holder sets `chosen`.
Rectangle {
    id: b
    property string text: ""
    property bool chosen: false
    signal clicked()
    width: Math.max(96, label.implicitWidth + 28)
    height: 48
    radius: 8
    color: Theme.c(chosen ? "#1e2a33" : "#ffffff")
    border.width: 1.5
    border.color: Theme.c("#1e2a33")
    Text {
        id: label
        anchors.centerIn: parent
        text: b.text
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: Theme.c(b.chosen ? "#ffffff" : "#1e2a33")
    }
    TapHandler { onTapped: b.clicked() }
}
