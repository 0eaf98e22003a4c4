import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// A labelled field for what isn't a setting (an address, a port, a name). Enter commits the
// trimmed text; losing the focus commits nothing.
Column {
    id: li
    property string label: ""
    property alias text: input.text
    property bool number: false
    property alias input: input
    property alias box: box
    signal done(string text)
    function commit() { done(input.text.trim()) }
    spacing: 4
    Text {
        text: li.label
        visible: li.label !== ""
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.c("#5b6670")
    }
    Rectangle {
        id: box
        width: li.width
        height: 48
        radius: 8
        color: Theme.c("#ffffff")
        border.width: input.activeFocus ? 2 : 1
        border.color: Theme.keep(input.activeFocus ? "#ea580c" : "#1e2a33")
        TextInput {
            selectionColor: Theme.selection
            selectedTextColor: Theme.selectedText
            id: input
            x: 12
            width: box.width - 24
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font.pixelSize: 17
            color: Theme.c("#1b1f24")
            selectByMouse: true
            validator: li.number ? portValidator : null
            inputMethodHints: li.number ? Qt.ImhDigitsOnly : (Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText)
            IntValidator { id: portValidator; bottom: 1; top: 65535 }
            onAccepted: { li.done(text.trim()); focus = false }
            onActiveFocusChanged: if (activeFocus) Settings.revealUp(box)
        }
    }
}
