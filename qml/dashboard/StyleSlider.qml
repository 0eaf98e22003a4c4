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
    property alias track: track
    property alias box: box

    Text { text: slider.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Item {
        width: slider.width
        height: 44
        Item {
            id: track
            objectName: "track"
            width: box.x - 12
            height: parent.height
            readonly property real span: Math.max(0, width - 32)
            readonly property real knobX: slider.high > slider.low
                ? Math.max(0, Math.min(1, (slider.value - slider.low) / (slider.high - slider.low))) * span : 0
            Rectangle {
                x: 16; width: Math.max(0, track.width - 32)
                height: 6; radius: 3
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.c("#d5dbe0")
            }
            Rectangle {
                x: 16; width: track.knobX
                height: 6; radius: 3
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.c("#1e2a33")
            }
            Rectangle {
                objectName: "knob"
                x: track.knobX
                width: 32; height: 32; radius: 16
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.c("#ffffff")
                border.width: 2
                border.color: Theme.c("#1e2a33")
            }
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
        Rectangle {
            id: box
            objectName: slider.key !== "" ? "styleNumber_" + slider.key : "sliderNumber"
            x: unitText.x - 6 - width
            width: 64; height: 40
            anchors.verticalCenter: parent.verticalCenter
            radius: 8
            color: Theme.c("#ffffff")
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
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
                clip: true
                selectByMouse: true
                inputMethodHints: Qt.ImhDigitsOnly
                validator: IntValidator { bottom: Math.ceil(slider.low); top: Math.floor(slider.high) }
                property string doneText: "Set"
                function shown() { text = String(Math.round(slider.value)) }
                Component.onCompleted: shown()
                // A number typed and left without Enter is kept too: on a touch screen the
                // keyboard is often closed by tapping elsewhere. One out of range is put back.
                function take() {
                    var n = parseInt(text, 10)
                    if (isNaN(n) || n < slider.low || n > slider.high) return false
                    if (n !== Math.round(slider.value)) slider.apply(n)
                    return true
                }
                onActiveFocusChanged: {
                    if (activeFocus) { selectAll(); return }
                    take()
                    shown()
                }
                onAccepted: {
                    if (!take()) return
                    focus = false
                    shown()
                }
            }
            property alias input: input
        }
        Connections { target: slider; function onValueChanged() { if (!input.activeFocus) input.shown() } }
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
