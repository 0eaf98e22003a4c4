import QtQuick
import Navorin
import "../js/CanvasTurns.js" as CanvasTurns

// A drawing area that repaints whole whenever its key (everything the drawing depends on,
// written as text) changes; drawings changed together paint in turns over the next frames.
// A change never paints in the frame that brought it: that frame already carries the poll's
// new values, the dearest work of any frame, and the paints would lengthen it further.
Canvas {
    id: canvas
    property string key: ""
    property var draw: null
    // Counts the paints, for tests that check a change repaints.
    property int paints: 0
    // The key of the drawing on screen: tests wait for it to be the key's.
    property string paintedKey: ""
    renderStrategy: Canvas.Immediate
    onKeyChanged: if (!later.running) later.start()
    function turn() {
        if (CanvasTurns.take(Date.now())) {
            later.stop()
            requestPaint()
        } else {
            later.restart()
        }
    }
    Timer { id: later; interval: 16; onTriggered: canvas.turn() }
    // The drawing's words, when its draw function hands them back (draw(ctx, words, measure)),
    // are text items over it: a canvas draws every letter as a path. Slots are only ever added,
    // so a repaint changes the texts of the items it has.
    property var words: []
    property int wordSlots: 0
    // A word's width in pixels, in the font of the text item that shows it.
    FontMetrics { id: metrics }
    function measure(s, px, bold, family) {
        if (metrics.font.pixelSize !== px || metrics.font.bold !== bold || metrics.font.family !== family)
            metrics.font = Qt.font({ family: family, pixelSize: px, bold: bold })
        return metrics.advanceWidth(s)
    }
    onPaint: {
        var ctx = getContext("2d")
        var out = []
        if (draw) draw(ctx, out, measure)
        if (out.length > wordSlots) wordSlots = out.length
        words = out
        paintedKey = key
        paints += 1
    }
    Repeater {
        model: canvas.wordSlots
        Text {
            required property int index
            readonly property var word: index < canvas.words.length ? canvas.words[index] : null
            visible: word !== null
            text: word ? word.s : ""
            textFormat: Text.PlainText
            color: word ? word.color : "transparent"
            font.family: word ? word.family : ""
            font.pixelSize: word ? Math.max(1, Math.round(word.px)) : 12
            font.bold: word ? word.bold : false
            x: !word ? 0 : word.align === "center" ? word.x - implicitWidth / 2
               : word.align === "right" ? word.x - implicitWidth : word.x
            y: word ? word.y - baselineOffset : 0
            // A turned word turns about its foot, where its point is.
            transform: Rotation {
                origin.x: !word ? 0 : word.align === "center" ? implicitWidth / 2 : word.align === "right" ? implicitWidth : 0
                origin.y: baselineOffset
                angle: word && word.turn ? word.turn : 0
            }
        }
    }
}
