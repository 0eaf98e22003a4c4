import QtQuick
import Navorin

// The filled main button of a dialog ("Drop marker", "Save", "Rename", "Done").
Rectangle {
    id: button
    property string text: ""
    property bool active: true
    signal clicked()
    property alias label: label

    width: label.implicitWidth + 48
    height: 48
    radius: 8
    color: Theme.c("#1e2a33")
    opacity: active ? 1 : 0.4
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 17
        color: Theme.c("white")
        textFormat: Text.PlainText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
