import QtQuick
import "../js/CanvasTurns.js" as CanvasTurns

// Waits for a drawing's turn to paint (drawings changed together paint in turns over the next
// frames) and says when it has one. A change never paints in the frame that brought it: that
// frame already carries the poll's new values, the dearest work of any frame.
Timer {
    signal go()
    interval: 16
    function ask() { if (!running) start() }
    onTriggered: if (CanvasTurns.take(Date.now())) go(); else restart()
}
