import QtQuick
import Navorin

// At the end of the field being typed into: brings the on-screen keyboard up.
Rectangle {
    id: button
    required property var app
    readonly property var field: app.typingInto
    visible: (app.touchScreen || app.keyboardAlways || Qt.platform.os === "linux") && field !== null && !app.keyboardShown
    z: 899
    width: 40; height: 32; radius: 6
    color: tap.pressed ? Theme.c("#c9d1d8") : Theme.c("#e9edf0")
    border.color: Theme.c("#8c96a0")
    function place() {
        if (!field || !parent) return
        var left = !!field.keyboardButtonLeft
        var p = field.mapToItem(parent, left ? 0 : field.width, field.height / 2)
        x = left ? p.x - 8 - width : p.x + 8 - width
        y = p.y - height / 2
    }
    Timer { interval: 150; repeat: true; running: button.visible; triggeredOnStart: true; onTriggered: button.place() }
    Canvas {
        anchors.centerIn: parent
        width: 26; height: 18
        property color ink: Theme.c("#1b1f24")
        onInkChanged: requestPaint()
        onPaint: {
            var g = getContext("2d"); g.reset()
            g.strokeStyle = ink; g.fillStyle = ink; g.lineWidth = 1.5
            g.strokeRect(0.75, 0.75, 24.5, 16.5)
            for (var row = 0; row < 2; ++row)
                for (var k = 0; k < 5; ++k) g.fillRect(3.5 + 4 * k, 3.5 + 4 * row, 2.5, 2.5)
            g.fillRect(7, 12, 12, 2.5)
        }
    }
    // A finger's target around the small key, grown away from the field so that it covers no
    // more of the field's words than the key itself does.
    Item {
        id: target
        objectName: "keyboardTarget"
        x: button.field && button.field.keyboardButtonLeft ? button.width - width : 0
        y: (button.height - height) / 2
        width: 48; height: 48
        TapHandler {
            id: tap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: { button.app.keyboardWanted = true; button.app.keyboardDismissed = null }
        }
    }
    property alias target: target
}
