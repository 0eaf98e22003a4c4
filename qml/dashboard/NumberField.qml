import QtQuick
import Navorin

// A field for a whole number between `low` and `high`. What is typed is kept when the field
// loses the focus as well as on Enter, so a number typed and then left is never lost.
Rectangle {
    id: field
    property real value: 0
    property real low: 0
    property real high: 100
    property string doneText: "Done"
    signal committed(real value)
    width: 96
    height: 44
    radius: 8
    color: Theme.c("#ffffff")
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
    function commit() {
        var n = parseFloat(String(input.text).replace(",", "."))
        if (isNaN(n)) { input.text = String(value); return }
        n = Math.max(low, Math.min(high, Math.round(n)))
        input.text = String(n)
        if (n !== value && n !== sent) { sent = n; committed(n) }
    }
    // The number last handed on, so that Enter and then leaving the field write it once.
    property real sent: NaN
    onValueChanged: { sent = NaN; if (!input.activeFocus) input.text = String(value) }
    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 16
        color: Theme.c("#1b1f24")
        clip: true
        inputMethodHints: Qt.ImhDigitsOnly
        property string doneText: field.doneText
        text: String(field.value)
        onAccepted: field.commit()
        onActiveFocusChanged: if (!activeFocus) field.commit()
    }
    property alias input: input
}
