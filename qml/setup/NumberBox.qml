import QtQuick
import Navorin

// A box for a number typed in the user's units. It gives the number only once the typing is
// done (Enter, or the box losing the focus however that happens), never per key: its users
// rebuild their rows from the values, which would happen under the finger.
SliderNumberBox {
    id: box
    property real value: 0
    signal edited(real value)
    width: 96
    height: 44
    function shownText() { return String(Math.floor(value * 100 + 0.5 + 1e-9) / 100) }
    onValueChanged: if (!input.activeFocus) input.text = shownText()
    input.inputMethodHints: Qt.ImhFormattedNumbersOnly
    input.validator: RegularExpressionValidator { regularExpression: /^[-+]?[0-9]*\.?[0-9]*$/ }
    keyboardButtonLeft: true
    input.text: box.shownText()
    Connections {
        target: box.input
        function onAccepted() { box.input.focus = false }
        function onActiveFocusChanged() {
            if (box.input.activeFocus) { box.input.text = box.shownText(); box.input.selectAll(); return }
            var t = String(box.input.text).trim()
            var n = Number(t)
            if (t !== "" && t !== "-" && t !== "+" && t !== "." && isFinite(n) && n !== box.value) box.edited(n)
            box.input.text = box.shownText()
        }
    }
}
