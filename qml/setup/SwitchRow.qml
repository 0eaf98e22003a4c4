import QtQuick
import Navorin

// A row with a label, an optional detail line and an on/off switch. It never flips itself:
// its user binds `on` to the stored value and writes the opposite on `toggled`.
Rectangle {
    id: row
    property string text: ""
    property string detail: ""
    property bool on: false
    property string blocked: ""
    signal toggled()
    width: parent ? parent.width : 300
    radius: 8
    color: Theme.c("#f1f4f6")
    height: Math.max(56, switchText.height + 20)
    Rectangle {
        id: knob
        objectName: "knob"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 30
        radius: 15
        color: row.on ? Theme.c("#1e2a33") : Theme.c("#b8c1c9")
        opacity: row.blocked !== "" ? 0.4 : 1
        Rectangle {
            id: thumb
            width: 24
            height: 24
            radius: 12
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.keep("#ffffff")
            x: row.on ? knob.width - 24 - 3 : 3
            Behavior on x { enabled: thumbReady.ready; NumberAnimation { duration: 120; easing.type: Easing.Linear } }
        }
    }
    // The first position is taken without sliding.
    QtObject { id: thumbReady; property bool ready: false }
    Component.onCompleted: thumbReady.ready = true
    Text {
        id: blockedText
        objectName: "blockedText"
        visible: row.blocked !== ""
        anchors.right: knob.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 120)
        text: row.blocked
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 14
        color: Theme.keep("#b42318")
    }
    Column {
        id: switchText
        objectName: "switchText"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: blockedText.visible ? blockedText.left : knob.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { text: row.text; textFormat: Text.PlainText; font.pixelSize: 17; color: Theme.c("#1b1f24") }
        Text {
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.c("#5b6670")
        }
    }
    TapHandler {
        enabled: row.blocked === ""
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: row.toggled()
    }
}
