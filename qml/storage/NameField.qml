import QtQuick
import Navorin

// A one-line name field in a white box: the row's rename field, the route's name, the search.
Rectangle {
    id: box
    property alias text: input.text
    property alias input: input
    property alias maximumLength: input.maximumLength
    property string doneText: "Done"
    property real rightInset: 12
    property bool focusBorder: false
    signal accepted()
    width: parent ? parent.width : 0
    height: 48
    radius: 8
    color: Theme.c("#ffffff")
    border.width: 1
    border.color: focusBorder && input.activeFocus ? Theme.c("#1e2a33") : Theme.c("#8c96a0")
    TextInput {
        selectionColor: Theme.selection
        selectedTextColor: Theme.selectedText
        id: input
        property string doneText: box.doneText
        x: 12
        width: box.width - 12 - box.rightInset
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        clip: true
        selectByMouse: true
        maximumLength: 200
        onAccepted: box.accepted()
    }
}
