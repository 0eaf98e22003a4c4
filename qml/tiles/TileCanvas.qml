import QtQuick
import Navorin
import "../js/CanvasTurns.js" as CanvasTurns

// A drawing area that repaints whole whenever its key (everything the drawing depends on,
// written as text) changes; drawings changed together paint in turns over the next frames.
Canvas {
    id: canvas
    property string key: ""
    property var draw: null
    // Counts the paints, for tests that check a change repaints.
    property int paints: 0
    renderStrategy: Canvas.Immediate
    onKeyChanged: turn()
    function turn() {
        if (CanvasTurns.take(Date.now())) {
            later.stop()
            requestPaint()
        } else {
            later.restart()
        }
    }
    Timer { id: later; interval: 16; onTriggered: canvas.turn() }
    onPaint: {
        var ctx = getContext("2d")
        if (draw) draw(ctx)
        paints += 1
    }
}
