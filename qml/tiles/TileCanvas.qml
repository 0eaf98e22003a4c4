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
    // The key of the drawing on screen: tests wait for it to be the key's.
    property string paintedKey: ""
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
    // The drawing's words, when its draw function hands them back (draw(ctx, words)), are text
    // items over it: a canvas draws every letter as a path. Slots are only ever added, so a
    // repaint changes the texts of the items it has.
    property var words: []
    property int wordSlots: 0
    onPaint: {
        var ctx = getContext("2d")
        var out = []
        if (draw) draw(ctx, out)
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
        }
    }
}
