import QtQuick
import Navorin

// A box for a number typed in the user's units. It gives the number only once the typing is
// done (Enter, or the box losing the focus however that happens), never per key: its users
// rebuild their rows from the values, which would happen under the finger.
Rectangle {
    id: box
    property real value: 0
    signal edited(real value)
    width: 96
    height: 44
    radius: 8
    color: Theme.c("#ffffff")
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
    function shownText() { return String(Math.floor(value * 100 + 0.5 + 1e-9) / 100) }
    onValueChanged: if (!input.activeFocus) input.text = shownText()
    TextInput {
        selectionColor: Theme.selection
        selectedTextColor: Theme.selectedText
        id: input
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: TextInput.AlignRight
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        selectByMouse: true
        clip: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator { regularExpression: /^[-+]?[0-9]*\.?[0-9]*$/ }
        property string doneText: "Set"
        property bool keyboardButtonLeft: true
        text: box.shownText()
        onAccepted: focus = false
        onActiveFocusChanged: {
            if (activeFocus) { text = box.shownText(); selectAll(); return }
            var t = String(text).trim()
            var n = Number(t)
            if (t !== "" && t !== "-" && t !== "+" && t !== "." && isFinite(n) && n !== box.value) box.edited(n)
            text = box.shownText()
        }
    }
    property alias input: input
}
