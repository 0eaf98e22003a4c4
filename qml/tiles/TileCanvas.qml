import QtQuick
import Navorin

// A drawing area that repaints whole whenever its key (everything the drawing depends on,
// written as text) changes.
Canvas {
    id: canvas
    property string key: ""
    property var draw: null
    // Counts the paints, for tests that check a change repaints.
    property int paints: 0
    renderStrategy: Canvas.Immediate
    onKeyChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        if (draw) draw(ctx)
        paints += 1
    }
}
