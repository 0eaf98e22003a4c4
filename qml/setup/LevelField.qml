import QtQuick
import Navorin

// A number on a slider, with a box beside it to type it. A whole number typed in range is
// given on Enter and also when the box loses the focus, so a number typed and left stands.
Column {
    id: field
    property string title: ""
    property string unit: "%"
    property real step: 1
    property real low: 0
    property real high: 100
    property real value: 0
    signal edited(real value)
    spacing: 4
    function valueAt(x, w) {
        var f = Math.max(0, Math.min(1, (x - 16) / Math.max(1, w - 32)))
        return Math.floor((low + f * (high - low)) / step + 0.5) * step
    }
    function shownText() { return String(Math.floor(value + 0.5)) }
    // The typed text as a number in range, or null.
    function typed(t) {
        t = String(t).trim()
        if (!/^[-+]?[0-9]+$/.test(t)) return null
        var n = parseInt(t, 10)
        return n >= Math.trunc(low) && n <= Math.trunc(high) ? n : null
    }
    onValueChanged: if (!box.input.activeFocus) box.input.text = shownText()
    Text { visible: text !== ""; text: field.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Item {
        width: field.width
        height: 44
        SliderTrack {
            id: area
            anchors.left: parent.left
            anchors.right: box.left
            anchors.rightMargin: 12
            height: parent.height
            knobX: (field.value - field.low) / Math.max(1e-9, field.high - field.low) * (width - 32)
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: (p) => field.edited(field.valueAt(p.position.x, area.width)) }
            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onCentroidChanged: if (active) field.edited(field.valueAt(centroid.position.x, area.width))
            }
            property alias knob: area
        }
        SliderNumberBox {
            id: box
            anchors.right: unitText.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: field.high >= 1000 ? 80 : 64
            input.maximumLength: String(Math.trunc(Math.abs(field.high))).length + (field.low < 0 ? 1 : 0)
            input.validator: RegularExpressionValidator { regularExpression: field.low < 0 ? /^[-+]?[0-9]*$/ : /^\+?[0-9]*$/ }
            input.text: field.shownText()
        }
        Connections {
            target: box.input
            function onAccepted() { if (field.typed(box.input.text) !== null) box.input.focus = false }
            function onActiveFocusChanged() {
                if (box.input.activeFocus) { box.input.selectAll(); return }
                var n = field.typed(box.input.text)
                if (n !== null && n !== field.value) field.edited(n)
                box.input.text = field.shownText()
            }
        }
        Text { id: unitText; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: field.unit; font.pixelSize: 15; color: Theme.c("#5b6670") }
    }
    property alias input: box.input
    property alias area: area
}
