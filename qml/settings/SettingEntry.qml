import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// A text box for a text or a plain number. What is typed stays while the field has the focus
// (a poll doesn't overwrite it), and a value the core refused gives way to the stored one.
Rectangle {
    id: en
    property var def: ({})
    property var value
    property var body: null
    readonly property bool isNumber: def.type === "number"
    readonly property string valueText: value === undefined || value === null ? "" : isNumber ? Settings.numberText(value) : String(value)
    property bool sent: false
    property alias input: input
    width: isNumber ? 160 : Math.min(420, body ? body.width : 420)
    height: 48
    radius: 8
    color: Theme.c("#ffffff")
    border.width: input.activeFocus ? 2 : 1
    border.color: Theme.keep(input.activeFocus ? "#ea580c" : "#1e2a33")
    onValueTextChanged: if (!input.activeFocus) input.text = valueText
    Component.onCompleted: input.text = valueText
    Connections {
        target: en.body ? en.body.page.core : null
        function onSettingsChanged() {
            if (en.sent && !input.activeFocus) { en.sent = false; input.text = en.valueText }
        }
    }
    TextInput {
        selectionColor: Theme.selection
        selectedTextColor: Theme.selectedText
        id: input
        x: 12
        width: en.width - 24
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        selectByMouse: true
        validator: en.isNumber ? numbers : null
        inputMethodHints: en.isNumber ? Qt.ImhDigitsOnly : (Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText)
        IntValidator {
            id: numbers
            bottom: en.def.min !== undefined && en.def.min !== null ? en.def.min : 0
            top: en.def.max ? en.def.max : 999999
        }
        onEditingFinished: {
            en.sent = true
            en.body.page.core.setSetting(en.def.key, en.isNumber ? Number(text) : text.trim())
        }
        onActiveFocusChanged: if (activeFocus) Settings.revealUp(en)
    }
}
