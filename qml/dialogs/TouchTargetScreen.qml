import QtQuick
import Navorin

// The touch-target calibration (--touch-targets): five numbered crosshairs to tap in order.
// Each accepted tap leaves a red dot and one printed line for an outside tool to fit a touch
// correction from. Done after five; there is no way back.
Rectangle {
    id: screen
    required property var app
    readonly property var targets: [[0.1, 0.1], [0.9, 0.1], [0.1, 0.9], [0.9, 0.9], [0.5, 0.5]]
    property var taps: []
    readonly property real reach: 120
    // Each printed line, also for those who watch the screen.
    signal logged(string line)
    objectName: "touchTest"
    parent: app.contentItem
    anchors.fill: parent
    visible: app.touchTargets
    z: 950
    color: Theme.keep("#f4f6f8")

    // A plain number: without decimals when whole, with its own decimals when not.
    function plain(n) { return String(Number(n)) }
    function take(x, y) {
        var n = taps.length
        if (n >= targets.length) return false
        var tx = targets[n][0] * width, ty = targets[n][1] * height
        // A palm or a stray finger is no tap on the crosshair.
        if (Math.hypot(x - tx, y - ty) > reach) return false
        var line = ["TOUCH", n + 1, x.toFixed(1), y.toFixed(1), "target", tx.toFixed(1), ty.toFixed(1),
                    "size", plain(width), plain(height)].join(" ")
        console.log(line)
        logged(line)
        taps = taps.concat([[x, y]])
        return true
    }

    Text {
        objectName: "touchInstruction"
        width: screen.width * 0.7
        x: (screen.width - width) / 2
        y: screen.height / 2 - 80 - height / 2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 20
        color: Theme.keep("#1b1f24")
        text: screen.taps.length < 5 ? "Tap the middle of crosshair " + (screen.taps.length + 1) + ", as exactly as you can."
                                     : "Done. Red dots show where the taps landed."
    }
    Repeater {
        model: screen.targets
        Item {
            required property int index
            required property var modelData
            objectName: "crosshair" + (index + 1)
            x: modelData[0] * screen.width - 30
            y: modelData[1] * screen.height - 30
            width: 60; height: 60
            Rectangle { x: 0; y: 29; width: 60; height: 2; color: Theme.keep("#1b1f24") }
            Rectangle { x: 29; y: 0; width: 2; height: 60; color: Theme.keep("#1b1f24") }
            Text {
                objectName: "crosshairNumber"
                x: 36; y: -4
                text: String(index + 1)
                font.pixelSize: 22
                font.bold: true
                color: index === screen.taps.length ? Theme.keep("#ea580c") : Theme.keep("#1b1f24")
            }
        }
    }
    Repeater {
        model: screen.taps
        Rectangle {
            required property var modelData
            objectName: "tapDot"
            x: modelData[0] - 5; y: modelData[1] - 5
            width: 10; height: 10; radius: 5
            color: Theme.keep("#d92d20")
        }
    }
    // Taken from the press on, so nothing behind the screen reacts.
    TapHandler {
        enabled: screen.visible
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onTapped: (point) => screen.take(point.position.x, point.position.y)
    }
    MouseArea { anchors.fill: parent; enabled: screen.visible; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
}
