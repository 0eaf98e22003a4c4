import QtQuick
import Navorin

// The filled main button of a dialog ("Drop marker", "Save", "Rename", "Done"); the Storage
// page has a FilledButton of its own, which took this one's place under the same name.
Rectangle {
    id: button
    property string text: ""
    property bool active: true
    signal clicked()
    property alias label: label

    width: label.implicitWidth + 48
    height: 48
    radius: 8
    // Inactive it waits (for a name, a change): a pale outlined face with grey words that still
    // read, not a faded one.
    color: active ? Theme.c("#1e2a33") : Theme.c("#e9edf0")
    border.width: active ? 0 : 1.5
    border.color: Theme.c("#8c96a0")
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 17
        color: button.active ? Theme.c("white") : Theme.c("#4b555e")
        textFormat: Text.PlainText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (button.active) button.clicked()
    }
}
