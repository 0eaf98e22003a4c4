import QtQuick
import Navorin

// The window's first frame and its script heap. The heap is collected once a second: the
// engine's own collections stop the window for as long as the garbage of many seconds takes to
// sweep, and then fall inside a frame. The collection comes halfway between two of the core's
// polls (ten a second), so that it never adds to the work of a frame that takes new values. Off
// the animation clock: a Timer would draw a frame at each start.
QtObject {
    id: upkeep
    required property var window

    property QuietTimer collector: QuietTimer {
        interval: 50
        onTriggered: { upkeep.window.collectedAt = Date.now(); gc() }
    }
    property Connections polls: Connections {
        target: upkeep.window.core
        enabled: upkeep.window.firstFrameDrawn
        ignoreUnknownSignals: true
        function onStateChanged() {
            if (Date.now() - upkeep.window.collectedAt >= 1000 && !upkeep.collector.running) upkeep.collector.start()
        }
    }
    property Connections firstFrame: Connections {
        target: upkeep.window
        enabled: !upkeep.window.firstFrameDrawn
        function onAfterAnimating() { upkeep.window.firstFrameDrawn = true }
    }
}
