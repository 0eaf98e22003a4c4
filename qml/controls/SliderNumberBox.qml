import QtQuick
import Navorin

// The box to type a number in (beside a slider, or on its own as NumberBox), framed more strongly
// while it has the focus. What it accepts and when it gives the number is its user's (through `input`).
Rectangle {
    id: box
    readonly property alias input: input
    // The on-screen keyboard's button on the box's left, not its right.
    property bool keyboardButtonLeft: false
    width: 64
    height: 40
    radius: 8
    color: Theme.c("#ffffff")
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")

    TextInput {
        id: input
        selectionColor: Theme.selection
        selectedTextColor: Theme.selectedText
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: TextInput.AlignRight
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        clip: true
        selectByMouse: true
        inputMethodHints: Qt.ImhDigitsOnly
        property string doneText: "Set"
        property bool keyboardButtonLeft: box.keyboardButtonLeft
    }
}
