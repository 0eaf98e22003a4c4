import QtQuick
import Navorin

// A whole number on a slider, with a box to type it. Bound to a style key, a drag shows its
// value on the whole dashboard while the finger moves and saves once, when it lets go.
Column {
    id: slider
    property var page: null
    property string key: ""
    property string title: ""
    property real low: 0
    property real high: 10
    property real value: 0
    property string unit: "px"
    signal moved(real value)
    spacing: 4
    width: parent ? parent.width : 300

    function apply(v) {
        if (key !== "" && page) page.setStyle(key, v)
        else moved(v)
    }
    function valueAt(x) {
        var f = (x - 16) / Math.max(1, track.width - 32)
        f = Math.max(0, Math.min(1, f))
        return Math.round(low + f * (high - low))
    }
    function shown() { box.input.text = String(Math.round(slider.value)) }
    // A number typed and left without Enter is kept too: on a touch screen the keyboard is often
    // closed by tapping elsewhere. One out of range is put back.
    function take() {
        var n = parseInt(box.input.text, 10)
        if (isNaN(n) || n < slider.low || n > slider.high) return false
        if (n !== Math.round(slider.value)) slider.apply(n)
        return true
    }
    property alias track: track
    property alias box: box

    Text { text: slider.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Item {
        width: slider.width
        height: 44
        SliderTrack {
            id: track
            objectName: "track"
            width: box.x - 12
            height: parent.height
            readonly property real span: Math.max(0, width - 32)
            knobX: slider.high > slider.low
                ? Math.max(0, Math.min(1, (slider.value - slider.low) / (slider.high - slider.low))) * span : 0
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: (point) => slider.apply(slider.valueAt(point.position.x))
            }
            DragHandler {
                id: drag
                target: null
                yAxis.enabled: false
                property real last: NaN
                onActiveChanged: {
                    if (active) return
                    var d = slider.page ? slider.page.styleDragged : null
                    if (slider.key !== "" && slider.page) {
                        slider.page.styleDragged = null
                        if (d && d.key === slider.key) slider.page.setStyle(slider.key, d.value)
                    }
                    last = NaN
                }
                onCentroidChanged: {
                    if (!active) return
                    var v = slider.valueAt(centroid.position.x)
                    if (slider.key !== "" && slider.page) {
                        last = v
                        if (!slider.page.styleDragged || slider.page.styleDragged.key !== slider.key || slider.page.styleDragged.value !== v)
                            slider.page.styleDragged = { key: slider.key, value: v }
                    } else if (v !== last) {
                        last = v
                        slider.moved(v)
                    }
                }
            }
        }
        SliderNumberBox {
            id: box
            objectName: slider.key !== "" ? "styleNumber_" + slider.key : "sliderNumber"
            x: unitText.x - 6 - width
            anchors.verticalCenter: parent.verticalCenter
            input.validator: IntValidator { bottom: Math.ceil(slider.low); top: Math.floor(slider.high) }
            Component.onCompleted: slider.shown()
        }
        Connections {
            target: box.input
            function onActiveFocusChanged() {
                if (box.input.activeFocus) { box.input.selectAll(); return }
                slider.take()
                slider.shown()
            }
            function onAccepted() {
                if (!slider.take()) return
                box.input.focus = false
                slider.shown()
            }
        }
        Connections { target: slider; function onValueChanged() { if (!box.input.activeFocus) slider.shown() } }
        Text {
            id: unitText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: slider.unit
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.c("#5b6670")
        }
    }
}
