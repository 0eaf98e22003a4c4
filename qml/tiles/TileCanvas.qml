import QtQuick
import Navorin

// A drawing area that repaints whole whenever its key (everything the picture depends on,
// written as text) changes, in turns with the other drawings changed with it. A drawing whose
// draw function also takes words and parts (draw(ctx, words, measure, parts)) puts its values
// into those alone: a change of `values` only sets the words' texts and moves the parts, with no
// paint. A new picture each value was what made a dashboard's slowest frames.
Item {
    id: canvas
    property string key: ""
    // Everything only the words and parts depend on, as text.
    property string values: ""
    property var draw: null
    // Counts the paints, for tests that check a change repaints.
    property int paints: 0
    // The key of the drawing on screen: tests wait for it to be the key's.
    property string paintedKey: ""
    // Counts the settings of the words and parts (each paint sets them too), and the values
    // they show.
    property int refreshes: 0
    property string shownValues: ""
    // A picture drawn upright, pixel for pixel, is read from its nearest pixel: smoothing it
    // between pixels cost software GL a third more for every pixel of every frame. One that
    // turns (under a turned parent) says so and is smoothed.
    property bool upright: true
    smooth: !upright
    // The part of the area the picture covers, [x, y, w, h] in whole pixels (null: all of it);
    // the draw function draws in the area's own pixels all the same, shifted by (-x, -y) once
    // its context is reset (see box for the draw functions that take it). Software GL blends
    // every pixel of the picture in every frame, drawn on or not: a drawing of a small dial in a
    // wide area, or of nothing but its parts and words, needs no picture the area's size.
    property var box: null
    readonly property bool pictured: picture.width > 0 && picture.height > 0
    onKeyChanged: turns.ask()
    onValuesChanged: turns.ask()
    PaintTurn {
        id: turns
        onGo: {
            if (canvas.paints === 0 || canvas.paintedKey !== canvas.key) {
                if (canvas.pictured) picture.requestPaint()
                else canvas.painted(null)
            } else if (canvas.shownValues !== canvas.values) canvas.set(null)
        }
    }
    Canvas {
        id: picture
        x: canvas.box ? canvas.box[0] : 0
        y: canvas.box ? canvas.box[1] : 0
        width: canvas.box ? canvas.box[2] : canvas.width
        height: canvas.box ? canvas.box[3] : canvas.height
        renderStrategy: Canvas.Immediate
        smooth: canvas.smooth
        onPaint: canvas.painted(getContext("2d"))
    }
    function painted(ctx) {
        set(ctx)
        paintedKey = key
        paints += 1
    }
    // The drawing's words, when its draw function hands them back, are text items over it: a
    // canvas draws every letter as a path. Slots are only ever added, so a new value changes the
    // texts of the items it has.
    property var words: []
    property int wordSlots: 0
    // Its moving parts (needles, markers): each drawn once on a canvas of its own, then only
    // placed and turned. Slots as for the words.
    property var parts: []
    property int partSlots: 0
    // A word's width in pixels, in the font of the text item that shows it.
    FontMetrics { id: metrics }
    function measure(s, px, bold, family) {
        if (metrics.font.pixelSize !== px || metrics.font.bold !== bold || metrics.font.family !== family)
            metrics.font = Qt.font({ family: family, pixelSize: px, bold: bold })
        return metrics.advanceWidth(s)
    }
    // Draws on `ctx` and sets the words and parts; with no context it only sets them.
    function set(ctx) {
        var out = [], moving = []
        if (draw) draw(ctx, out, measure, moving)
        if (moving.length > partSlots) partSlots = moving.length
        if (out.length > wordSlots) wordSlots = out.length
        parts = moving
        words = out
        give(partItems, moving, "part", samePart)
        give(wordItems, out, "word", sameWord)
        shownValues = values
        refreshes += 1
    }
    // Each slot takes its new record only where it differs from the one it shows, and then sets
    // each of its own properties from it, which changes only those that differ: a new value
    // changes a word's text or turns a part, and a slot given a whole record again ran all its
    // bindings (and set its font again) for nothing.
    function give(slots, records, name, same) {
        for (var i = 0; i < slots.count; ++i) {
            var item = slots.itemAt(i)
            if (!item) continue
            var r = i < records.length ? records[i] : null
            if (!same(item[name], r)) item.show(r)
        }
    }
    function sameWord(a, b) {
        if (a === b) return true
        if (!a || !b) return false
        return a.s === b.s && a.x === b.x && a.y === b.y && a.px === b.px && a.bold === b.bold && a.color === b.color
               && a.align === b.align && a.family === b.family && a.turn === b.turn
    }
    // A part's drawing is named by its key: one of the same key and place draws the same.
    function samePart(a, b) {
        if (a === b) return true
        if (!a || !b) return false
        if (a.key !== b.key || a.x !== b.x || a.y !== b.y || a.w !== b.w || a.h !== b.h || a.ox !== b.ox || a.oy !== b.oy
            || a.turn !== b.turn || !a.cut !== !b.cut) return false
        return !a.cut || (a.cut[0] === b.cut[0] && a.cut[1] === b.cut[1] && a.cut[2] === b.cut[2] && a.cut[3] === b.cut[3])
    }
    Repeater {
        id: partItems
        model: canvas.partSlots
        // The part's window: the part is cut to it where it has one (a tape's ends).
        Item {
            id: frame
            required property int index
            // The record shown (see give()).
            property var part: null
            visible: false
            function show(r) {
                part = r
                visible = r !== null
                if (!r) return
                var cut = r.cut || null
                clip = cut !== null
                x = cut ? cut[0] : 0
                y = cut ? cut[1] : 0
                width = cut ? cut[2] : 0
                height = cut ? cut[3] : 0
                piece.x = r.x - x
                piece.y = r.y - y
                piece.width = r.w
                piece.height = r.h
                turn.origin.x = r.ox
                turn.origin.y = r.oy
                turn.angle = r.turn
                piece.key = r.key
            }
            Canvas {
                id: piece
                property string key: ""
                property string paintedKey: ""
                width: 1
                height: 1
                renderStrategy: Canvas.Immediate
                transform: Rotation { id: turn }
                onKeyChanged: pieceTurns.ask()
                PaintTurn { id: pieceTurns; onGo: piece.requestPaint() }
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    if (frame.part) frame.part.paint(ctx)
                    paintedKey = key
                }
            }
        }
    }
    Repeater {
        id: wordItems
        model: canvas.wordSlots
        Text {
            id: wordItem
            renderType: Text.NativeRendering
            required property int index
            // The record shown (see give()), and its point, alignment and turn.
            property var word: null
            property real wx: 0
            property real wy: 0
            property string align: "center"
            property real turn: 0
            visible: false
            textFormat: Text.PlainText
            color: "transparent"
            x: align === "center" ? wx - implicitWidth / 2 : align === "right" ? wx - implicitWidth : wx
            y: wy - baselineOffset
            // A turned word turns about its foot, where its point is.
            transform: Rotation {
                origin.x: wordItem.align === "center" ? wordItem.implicitWidth / 2 : wordItem.align === "right" ? wordItem.implicitWidth : 0
                origin.y: wordItem.baselineOffset
                angle: wordItem.turn
            }
            function show(r) {
                word = r
                visible = r !== null
                if (!r) {
                    text = ""
                    return
                }
                font.family = r.family
                font.pixelSize = Math.max(1, Math.round(r.px))
                font.bold = r.bold
                color = r.color
                text = r.s
                align = r.align
                wx = r.x
                wy = r.y
                turn = r.turn || 0
            }
        }
    }
}
