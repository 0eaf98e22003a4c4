.pragma library
// The wind tile's drawings: each look in its own design units, scaled to fit the area. Pure
// functions of a 2D context and one wind record; nothing is kept between paints but the font
// last set on the context being painted.

var DEG = Math.PI / 180

var SIZES = {
    dial: [260, 260], boat: [260, 270], half: [400, 210],
    strip: [520, 130], big: [260, 260], mini: [130, 130], figure: [130, 60]
}
// What each look draws on the picture itself, [x, y, w, h] in its design units, strokes and
// all: its parts and words are items of their own (see pictureBox).
var BOUNDS = {
    dial: [21, 21, 218, 218], boat: [107, 49, 46, 94], half: [73, 33, 254, 155],
    strip: [30, 72, 460, 27], big: [17, 17, 226, 226], mini: [24, 15, 82, 82], figure: [12, 49, 108, 6]
}

function pt(cx, cy, r, deg) {
    return [cx + r * Math.sin(deg * DEG), cy - r * Math.cos(deg * DEG)]
}

function font(d, size, bold) {
    return (bold ? "bold " : "") + size + "px \"" + d.family + "\""
}

// Setting a context's font looks its family up in the font database every time, the slowest
// part of a paint; a font already set is not set again. Forgotten on a reset and a restore.
var fontNow = ""
function setFont(ctx, f) {
    if (f === fontNow) return
    ctx.font = f
    fontNow = f
}
function forgetFont() { fontNow = "" }
// A save and a restore that keep track of the font a restore brings back.
var fontsSaved = []
function save(ctx) {
    ctx.save()
    fontsSaved.push(fontNow)
}
function restore(ctx) {
    ctx.restore()
    fontNow = fontsSaved.length > 0 ? fontsSaved.pop() : ""
}

// The static strokes and fills draw nothing in a pass that only sets the words and parts (see
// NOTHING below): the pass of every new value worked out every tick of a rose for nothing.
function arc(ctx, cx, cy, r, from, to, width, color, cap) {
    if (ctx === NOTHING) return
    ctx.beginPath()
    ctx.arc(cx, cy, r, (from - 90) * DEG, (to - 90) * DEG, false)
    ctx.lineWidth = width
    ctx.strokeStyle = color
    ctx.lineCap = cap || "butt"
    ctx.stroke()
}

function line(ctx, x1, y1, x2, y2, width, color, cap) {
    if (ctx === NOTHING) return
    ctx.beginPath()
    ctx.moveTo(x1, y1)
    ctx.lineTo(x2, y2)
    ctx.lineWidth = width
    ctx.strokeStyle = color
    ctx.lineCap = cap || "butt"
    ctx.stroke()
}

function dot(ctx, x, y, r, fill, stroke, strokeWidth) {
    if (ctx === NOTHING) return
    ctx.beginPath()
    ctx.arc(x, y, r, 0, 2 * Math.PI, false)
    ctx.fillStyle = fill
    ctx.fill()
    if (stroke) {
        ctx.lineWidth = strokeWidth
        ctx.strokeStyle = stroke
        ctx.stroke()
    }
}

function poly(ctx, points, color) {
    if (ctx === NOTHING) return
    ctx.beginPath()
    ctx.moveTo(points[0][0], points[0][1])
    for (var i = 1; i < points.length; ++i) ctx.lineTo(points[i][0], points[i][1])
    ctx.closePath()
    ctx.fillStyle = color
    ctx.fill()
}

// Words drawn in the paint's own frame go to `words`, when the paint was given a list, to be
// shown as text items over the drawing: a canvas draws each letter as a path, far slower than
// text. Words inside a turned or clipped frame (a save) are drawn on the canvas.
var words = null
var frame = { x: 0, y: 0, s: 1 }
// Whether a word now goes to a text item: the paint takes words and no save is open.
function toWords() { return words !== null && fontsSaved.length === 0 }
// A word at the design point (x, y), as a text item's record; `turn` in degrees about its foot.
function addWord(d, s, x, y, size, bold, color, align, turn) {
    var w = { s: String(s), x: frame.x + x * frame.s, y: frame.y + y * frame.s, px: size * frame.s,
              bold: !!bold, color: String(color), align: align || "center", family: d.family }
    if (turn) w.turn = turn
    words.push(w)
}
function text(ctx, d, s, x, y, size, bold, color, align) {
    // A word that goes to a text item needs no font on the canvas (each font set costs a
    // look-up in the font database).
    if (toWords()) return addWord(d, s, x, y, size, bold, color, align)
    setFont(ctx, font(d, size, bold))
    ctx.fillStyle = color
    ctx.textAlign = align || "center"
    ctx.textBaseline = "alphabetic"
    ctx.fillText(s, x, y)
}

// A word at `r` from (cx, cy) towards `deg`, turned with that direction (its foot towards the
// centre): a text item turned about its foot where the paint takes words, else drawn turned on
// the canvas.
function turnedText(ctx, d, s, cx, cy, r, deg, size, bold, color) {
    if (toWords()) {
        var p = pt(cx, cy, r, deg)
        return addWord(d, s, p[0], p[1], size, bold, color, "center", deg)
    }
    save(ctx)
    ctx.translate(cx, cy)
    ctx.rotate(deg * DEG)
    text(ctx, d, s, 0, -r, size, bold, color)
    restore(ctx)
}

// The width of `s` in the drawing's units. Where the words are text items it is their width,
// from the painting canvas's own measure: setting a canvas's font looks its family up in the
// font database, some tenths of a millisecond each time.
var measurer = null
function measure(ctx, d, s, size, bold) {
    if (toWords() && measurer)
        return measurer(String(s), Math.max(1, Math.round(size * frame.s)), !!bold, d.family) / frame.s
    setFont(ctx, font(d, size, bold))
    return ctx.measureText(s).width
}

// Moving parts go to `parts`, when the paint was given a list: each is drawn once on a canvas of
// its own and then only placed and turned, so a new value paints nothing. `paint(ctx)` draws
// the part in a frame whose origin is the design point (px, py), turned `deg` clockwise; `box`
// ([x, y, w, h] in that frame) holds the drawing, and `key` names everything it depends on.
// `cut`, a design rectangle, is the window the part shows through. Where the paint takes no
// parts, the part is drawn in place.
var parts = null
function part(ctx, key, px, py, deg, box, paint, cut) {
    if (parts === null) {
        save(ctx)
        if (cut) {
            ctx.beginPath()
            ctx.rect(cut[0], cut[1], cut[2], cut[3])
            ctx.clip()
        }
        ctx.translate(px, py)
        ctx.rotate(deg * DEG)
        paint(ctx)
        restore(ctx)
        return
    }
    var s = frame.s
    // A pixel's room on every side, for the smoothing of the edges.
    var ox = 1 - box[0] * s, oy = 1 - box[1] * s
    var w = Math.ceil(box[2] * s) + 2, h = Math.ceil(box[3] * s) + 2
    var p = { key: key + "|" + w + "|" + h + "|" + s, x: frame.x + px * s - ox, y: frame.y + py * s - oy,
              w: w, h: h, ox: ox, oy: oy, turn: deg,
              paint: function (c) { c.translate(ox, oy); c.scale(s, s); paint(c) } }
    if (cut) p.cut = [frame.x + cut[0] * s, frame.y + cut[1] * s, cut[2] * s, cut[3] * s]
    parts.push(p)
}

// A pointer turned about a centre: its angle, its drawing pointing up from the centre, the box
// that holds it and its key (see part()).
function pointer(deg, box, key, paint) { return { deg: deg, box: box, key: key, paint: paint } }
// The known ones of `list` turned about (cx, cy), the hub (radius `hub`, in ink) drawn over the
// last; the hub alone when none is known.
function pointers(ctx, d, cx, cy, list, hub) {
    var known = list.filter(function (p) { return p !== null })
    var hubBox = [-hub - 1, -hub - 1, 2 * hub + 2, 2 * hub + 2], ink = d.col.ink
    if (known.length === 0) {
        part(ctx, "hub|" + hub + "|" + ink, cx, cy, 0, hubBox, function (c) { dot(c, 0, 0, hub, ink) })
        return
    }
    known.forEach(function (p, i) {
        if (i < known.length - 1) return part(ctx, p.key, cx, cy, p.deg, p.box, p.paint)
        var b = p.box, x0 = Math.min(b[0], hubBox[0]), y0 = Math.min(b[1], hubBox[1])
        var box = [x0, y0, Math.max(b[0] + b[2], hubBox[0] + hubBox[2]) - x0, Math.max(b[1] + b[3], hubBox[1] + hubBox[3]) - y0]
        part(ctx, p.key + "|hub " + hub + "|" + ink, cx, cy, p.deg, box, function (c) {
            p.paint(c)
            dot(c, 0, 0, hub, ink)
        })
    })
}
// A needle `len` long and `width` wide at its foot, with a chip of radius `chip` at its tip.
function needlePointer(deg, len, width, color, chip) {
    var r = Math.max(width, chip || 0) + 1
    return pointer(deg, [-r, -len - (chip || 0) - 1, 2 * r, len + (chip || 0) + 2], "needle|" + len + "|" + width + "|" + color + "|" + (chip || 0),
                   function (c) {
                       needle(c, 0, 0, 0, len, width, color)
                       if (chip) dot(c, 0, -len, chip, color)
                   })
}
// A line with round ends from the centre, `len` long, with a chip as above.
function linePointer(deg, len, width, color, chip) {
    var r = Math.max(width / 2, chip || 0) + 1
    return pointer(deg, [-r, -len - r, 2 * r, len + 2 * r], "line|" + len + "|" + width + "|" + color + "|" + (chip || 0),
                   function (c) {
                       line(c, 0, 0, 0, -len, width, color, "round")
                       if (chip) dot(c, 0, -len, chip, color)
                   })
}
// A dot at `r` from (cx, cy) towards `deg`.
function ringDot(ctx, cx, cy, r, deg, dotR, fill, stroke, strokeWidth) {
    var e = dotR + (stroke ? strokeWidth / 2 : 0) + 1
    part(ctx, "dot|" + r + "|" + dotR + "|" + fill + "|" + stroke + "|" + strokeWidth, cx, cy, deg, [-e, -r - e, 2 * e, 2 * e],
         function (c) { dot(c, 0, -r, dotR, fill, stroke, strokeWidth) })
}

// A chip's letter, upright over its dot.
function chipLetter(ctx, d, x, y, r, letter) {
    text(ctx, d, letter, x, y + 0.38 * r, 1.15 * r, true, d.col.tile, "center")
}
// A chip's letter at `r` from (cx, cy) towards `deg`.
function chipLetterAt(ctx, d, cx, cy, r, deg, chip, letter) {
    var p = pt(cx, cy, r, deg)
    chipLetter(ctx, d, p[0], p[1], chip, letter)
}

function needle(ctx, cx, cy, deg, len, width, color) {
    var tip = pt(cx, cy, len, deg)
    var c = Math.cos(deg * DEG), s = Math.sin(deg * DEG)
    poly(ctx, [tip, [cx + width * c, cy + width * s], [cx - width * c, cy - width * s]], color)
    return tip
}

// The boat look's arrow, coming at the boat from `deg`, turned about the boat's middle.
function arrow(ctx, d, deg, color, letter) {
    var cx = 130, cy = 100
    part(ctx, "arrow|" + color + "|" + (letter ? 1 : 0), cx, cy, deg, [-10, -106, 20, 58], function (c) {
        line(c, 0, -96, 0, -64, 6, color, "round")
        poly(c, [[0, -50], [7, -64], [-7, -64]], color)
        if (letter) dot(c, 0, -96, 9, color)
    })
    if (letter) chipLetterAt(ctx, d, cx, cy, 96, deg, 9, letter)
}

function windLine(ctx, d, letter, s, x, y, size, color, align) {
    if (align === "center") {
        var total = 1.05 * size + measure(ctx, d, s, size, true)
        text(ctx, d, letter, x - total / 2, y, size, true, color, "left")
        text(ctx, d, s, x - total / 2 + 1.05 * size, y, size, true, ink(d), "left")
    } else if (align === "right") {
        var w = measure(ctx, d, s, size, true)
        text(ctx, d, s, x, y, size, true, ink(d), "right")
        text(ctx, d, letter, x - w - 0.35 * size, y, size, true, color, "right")
    } else {
        text(ctx, d, letter, x, y, size, true, color, "left")
        text(ctx, d, s, x + 1.05 * size, y, size, true, ink(d), "left")
    }
}

// Whole degrees with halves going up.
function roundUp(x) { return Math.floor(x + 0.5) }
function known(a) { return typeof a === "number" && !isNaN(a) }
function plain(a) { return known(a) ? roundUp(Math.abs(a)) + "°" : "--" }

// Within half a degree of the bow or of dead astern the wind is on neither side.
function sideOf(a) { return Math.abs(Math.abs(a) - 180) <= 0.5 ? 0 : a < -0.5 ? -1 : a > 0.5 ? 1 : 0 }
function sideText(a) {
    if (!known(a)) return "--"
    return plain(a) + [" port", "", " starboard"][sideOf(a) + 1]
}
function sideShort(a) {
    if (!known(a)) return "--"
    return plain(a) + [" P", "", " S"][sideOf(a) + 1]
}
function sideWord(a) {
    if (!known(a)) return ""
    return ["PORT", "", "STARBOARD"][sideOf(a) + 1]
}

// A stale value is drawn in the stale grey of every other tile (muted where no such colour is
// given): muted alone is also the colour of live second lines and would not mark it.
function greyed(d) { return d.col.stale || d.col.muted }
function ink(d) { return d.stale ? greyed(d) : d.col.ink }
function needleColor(d) { return d.stale ? greyed(d) : d.col.accent }
function aColor(d) { return d.stale ? greyed(d) : d.col.accent }
// The apparent wind's words: a darker orange than its marks, so small words read at 4.5:1.
function aWords(d) { return d.stale ? greyed(d) : d.col.accentWords || d.col.accent }
function tColor(d) { return d.stale ? greyed(d) : d.col.water }

// The ring the wind goes round is a mark to read, not a hairline: its own grey, 3:1 on the tile.
function ring(d) { return d.col.ring || d.col.line }

function dial(ctx, d) {
    var cx = 130, cy = 130
    dot(ctx, cx, cy, 108, "transparent", ring(d), 2)
    arc(ctx, cx, cy, 96, 25, 110, 12, d.col.stbd)
    arc(ctx, cx, cy, 96, -110, -25, 12, d.col.port)
    if (ctx !== NOTHING) [0, 30, 60, 90, 270, 300, 330].forEach(function (t) {
        var a = pt(cx, cy, 84, t), b = pt(cx, cy, 74, t)
        line(ctx, a[0], a[1], b[0], b[1], 2, d.col.ink, "round")
    })
    if (!d.both) {
        pointers(ctx, d, cx, cy, [known(d.a) ? needlePointer(d.a, 84, 6, needleColor(d)) : null], 7)
        if (known(d.oa)) ringDot(ctx, cx, cy, 108, d.oa, 7, d.col.tile, d.col.water, 3)
        text(ctx, d, sideText(d.a), 130, 168, 22, true, ink(d))
        text(ctx, d, d.speed, 130, 200, 30, true, ink(d))
        if (d.other) text(ctx, d, d.other, 130, 224, 12, false, d.col.muted)
    } else {
        pointers(ctx, d, cx, cy, [known(d.t) ? needlePointer(d.t, 70, 5, tColor(d), 9) : null,
                                  known(d.a) ? needlePointer(d.a, 82, 6, aColor(d), 9) : null], 7)
        if (known(d.t)) chipLetterAt(ctx, d, cx, cy, 70, d.t, 9, "T")
        if (known(d.a)) chipLetterAt(ctx, d, cx, cy, 82, d.a, 9, "A")
        windLine(ctx, d, "A", sideShort(d.a) + " · " + d.speed, 130, 170, 16, aWords(d), "center")
        windLine(ctx, d, "T", sideShort(d.t) + " · " + d.tspeed, 130, 196, 16, tColor(d), "center")
    }
}

function hullSide(ctx, c1x, c1y, c2x, c2y, ex, ey) {
    ctx.bezierCurveTo(c1x, c1y, c2x, c2y, ex, ey)
}

// The hull with its port and starboard sides.
function hull(ctx, d) {
    ctx.beginPath()
    ctx.moveTo(130, 52)
    hullSide(ctx, 146, 70, 150, 98, 148, 140)
    ctx.lineTo(112, 140)
    hullSide(ctx, 110, 98, 114, 70, 130, 52)
    ctx.closePath()
    ctx.lineWidth = 3
    ctx.lineJoin = "round"
    ctx.strokeStyle = d.col.ink
    ctx.stroke()
    ctx.beginPath()
    ctx.moveTo(130, 52)
    hullSide(ctx, 114, 70, 110, 98, 112, 140)
    ctx.lineWidth = 5
    ctx.strokeStyle = d.col.port
    ctx.stroke()
    ctx.beginPath()
    ctx.moveTo(130, 52)
    hullSide(ctx, 146, 70, 150, 98, 148, 140)
    ctx.strokeStyle = d.col.stbd
    ctx.stroke()
    dot(ctx, 130, 100, 4, d.col.ink)
}

function boat(ctx, d) {
    if (ctx !== NOTHING) hull(ctx, d)
    if (!d.both) {
        if (known(d.a)) arrow(ctx, d, d.a, needleColor(d), "")
        text(ctx, d, sideText(d.a), 16, 240, 20, true, ink(d), "left")
        text(ctx, d, d.speed, 244, 240, 20, true, ink(d), "right")
        if (d.other) text(ctx, d, d.other, 130, 264, 12, false, d.col.muted)
    } else {
        if (known(d.t)) arrow(ctx, d, d.t, tColor(d), "T")
        if (known(d.a)) arrow(ctx, d, d.a, aColor(d), "A")
        windLine(ctx, d, "A", sideText(d.a), 16, 228, 18, aWords(d), "left")
        text(ctx, d, d.speed, 244, 228, 18, true, ink(d), "right")
        windLine(ctx, d, "T", sideText(d.t), 16, 252, 18, tColor(d), "left")
        text(ctx, d, d.tspeed, 244, 252, 18, true, ink(d), "right")
    }
}

function held(a, lim) { return Math.max(-lim, Math.min(lim, a)) }

function half(ctx, d) {
    var cx = 200, cy = 160
    arc(ctx, cx, cy, 120, -100, 100, 14, d.col.track, "round")
    arc(ctx, cx, cy, 120, -100, -30, 14, d.col.port, "round")
    arc(ctx, cx, cy, 120, 30, 100, 14, d.col.stbd, "round")
    if (!d.both) {
        pointers(ctx, d, cx, cy, [known(d.a) ? linePointer(held(d.a, 100), 104, 6, needleColor(d)) : null], 10)
        text(ctx, d, "P", 64, 204, 13, true, d.col.port)
        text(ctx, d, "S", 336, 204, 13, true, d.col.stbd)
        text(ctx, d, sideShort(d.a), 20, 44, 26, true, ink(d), "left")
        text(ctx, d, d.speed, 380, 44, 26, true, ink(d), "right")
        if (d.other) text(ctx, d, d.other, 200, 200, 13, false, d.col.muted)
    } else {
        pointers(ctx, d, cx, cy, [known(d.t) ? linePointer(held(d.t, 100), 84, 4, tColor(d), 9) : null,
                                  known(d.a) ? linePointer(held(d.a, 100), 92, 6, aColor(d), 9) : null], 10)
        if (known(d.t)) chipLetterAt(ctx, d, cx, cy, 84, held(d.t, 100), 9, "T")
        if (known(d.a)) chipLetterAt(ctx, d, cx, cy, 92, held(d.a, 100), 9, "A")
        text(ctx, d, "P", 64, 204, 13, true, d.col.port)
        text(ctx, d, "S", 336, 204, 13, true, d.col.stbd)
        windLine(ctx, d, "A", sideShort(d.a), 20, 36, 20, aWords(d), "left")
        text(ctx, d, d.speed, 380, 36, 20, true, ink(d), "right")
        windLine(ctx, d, "T", sideShort(d.t), 20, 60, 20, tColor(d), "left")
        text(ctx, d, d.tspeed, 380, 60, 20, true, ink(d), "right")
    }
}

function stripX(a) { return 260 + 1.2778 * held(a, 180) }

function strip(ctx, d) {
    ctx.globalAlpha = 0.35
    ctx.fillStyle = d.col.port
    ctx.fillRect(30, 79, 230, 10)
    ctx.fillStyle = d.col.stbd
    ctx.fillRect(260, 79, 230, 10)
    ctx.globalAlpha = 1
    for (var v = -150; v <= 150; v += 30) {
        var x = stripX(v)
        line(ctx, x, v === 0 ? 72 : 92, x, 99, 2, d.col.ink)
        text(ctx, d, String(Math.abs(v)), x, d.both ? 126 : 116, 11, false, d.col.muted)
    }
    var head = [[0, 76], [-8.8, 60], [8.8, 60]], foot = [[0, 92], [-8.8, 108], [8.8, 108]]
    if (!d.both) {
        if (known(d.a)) stripMark(ctx, stripX(d.a), head, needleColor(d))
        if (known(d.oa)) {
            var water = d.col.water
            part(ctx, "ring|" + water, stripX(d.oa), 84, 0, [-7, -7, 14, 14], function (c) { dot(c, 0, 0, 5, "transparent", water, 3) })
        }
        text(ctx, d, sideText(d.a), 30, 50, 24, true, ink(d), "left")
        text(ctx, d, d.speed, 490, 50, 24, true, ink(d), "right")
    } else {
        if (known(d.a)) {
            stripMark(ctx, stripX(d.a), head, aColor(d))
            text(ctx, d, "A", stripX(d.a) + 12, 74, 12, true, aWords(d), "left")
        }
        if (known(d.t)) {
            stripMark(ctx, stripX(d.t), foot, tColor(d))
            text(ctx, d, "T", stripX(d.t) + 12, 108, 12, true, tColor(d), "left")
        }
        windLine(ctx, d, "A", sideShort(d.a), 30, 50, 20, aWords(d), "left")
        windLine(ctx, d, "T", sideShort(d.t), 140, 50, 20, tColor(d), "left")
        windLine(ctx, d, "A", d.speed, 360, 50, 20, aWords(d), "right")
        windLine(ctx, d, "T", d.tspeed, 490, 50, 20, tColor(d), "right")
    }
}

// A strip's triangle `points` (about x = 0) slid to `x`.
function stripMark(ctx, x, points, color) {
    var ys = points.map(function (p) { return p[1] }), y0 = Math.min.apply(null, ys), y1 = Math.max.apply(null, ys)
    part(ctx, "mark|" + y0 + "|" + y1 + "|" + color, x, 0, 0, [-10, y0 - 1, 20, y1 - y0 + 2], function (c) { poly(c, points, color) })
}

function big(ctx, d) {
    var cx = 130, cy = 130
    ctx.globalAlpha = 0.4
    arc(ctx, cx, cy, 108, 180, 360, 10, d.col.port)
    arc(ctx, cx, cy, 108, 0, 180, 10, d.col.stbd)
    ctx.globalAlpha = 1
    if (!d.both) {
        if (known(d.a)) ringDot(ctx, cx, cy, 108, d.a, 12, needleColor(d))
        text(ctx, d, plain(d.a), 130, 166, 96, true, ink(d))
        var word = sideWord(d.a)
        if (word) text(ctx, d, word, 130, 204, word === "STARBOARD" ? 22 : 24, true, d.a < 0 ? d.col.port : d.col.stbd)
    } else {
        if (known(d.t)) {
            ringDot(ctx, cx, cy, 108, d.t, 12, tColor(d))
            chipLetterAt(ctx, d, cx, cy, 108, d.t, 12, "T")
        }
        if (known(d.a)) {
            ringDot(ctx, cx, cy, 108, d.a, 12, aColor(d))
            chipLetterAt(ctx, d, cx, cy, 108, d.a, 12, "A")
        }
        text(ctx, d, "A", 52, 128, 34, true, aWords(d), "left")
        text(ctx, d, plain(d.a), 92, 128, 56, true, ink(d), "left")
        text(ctx, d, "T", 52, 190, 34, true, tColor(d), "left")
        text(ctx, d, plain(d.t), 92, 190, 56, true, ink(d), "left")
    }
}

function mini(ctx, d) {
    var cx = 65, cy = 56
    dot(ctx, cx, cy, 40, "transparent", ring(d), 2)
    if (!d.both) {
        pointers(ctx, d, cx, cy, [known(d.a) ? linePointer(d.a, 34, 4, needleColor(d)) : null], 4)
        text(ctx, d, sideShort(d.a), 65, 116, 22, true, ink(d))
    } else {
        pointers(ctx, d, cx, cy, [known(d.t) ? linePointer(d.t, 30, 3, tColor(d)) : null,
                                  known(d.a) ? linePointer(d.a, 36, 4, aColor(d)) : null], 4)
        text(ctx, d, plain(d.a), 32, 116, 20, true, aWords(d))
        text(ctx, d, plain(d.t), 98, 116, 20, true, tColor(d))
    }
}

// Where even the mini's figures would be too small to read: the figures alone, in ink (small
// coloured words do not stand out enough), each over a bar of its own colour.
function figure(ctx, d) {
    if (!d.both) {
        text(ctx, d, sideShort(d.a), 65, 44, 36, true, ink(d))
        return
    }
    text(ctx, d, plain(d.a), 34, 40, 30, true, ink(d))
    line(ctx, 12, 52, 56, 52, 5, aColor(d))
    text(ctx, d, plain(d.t), 98, 40, 30, true, ink(d))
    line(ctx, 76, 52, 120, 52, 5, tColor(d))
}

var DRAW = { dial: dial, boat: boat, half: half, strip: strip, big: big, mini: mini, figure: figure }

// The look actually drawn: unknown looks draw the dial, and a dial too small to read becomes
// the mini, and a mini too small to read its figures alone.
function lookFor(w, h, shape) {
    var look = SIZES.hasOwnProperty(shape) ? shape : "dial"
    if (look === "dial" && Math.min(w, h) < 120) look = "mini"
    if ((look === "dial" || look === "mini") && Math.min(w, h) < 60) look = "figure"
    return look
}

// The context of a pass that only sets the words and parts: it draws nothing.
var NOTHING = (function () {
    var c = { measureText: function () { return { width: 0 } } }
    ;["reset", "save", "restore", "translate", "scale", "rotate", "beginPath", "moveTo", "lineTo", "arc", "rect",
      "closePath", "fill", "stroke", "clip", "fillRect", "bezierCurveTo", "setLineDash", "fillText"].forEach(function (m) {
        c[m] = function () {}
    })
    return c
})()

// The picture's box in an area of w x h for a look, in whole pixels of the area: the look's
// bounds (an empty list for a look whose picture is only parts and words) with two pixels
// about them for the smoothing of the edges; null (the whole area) for a look without bounds.
function pictureBox(w, h, look, sizes, bounds) {
    var b = bounds[look], size = sizes[look]
    if (!b || !size) return null
    var s = Math.min(w / size[0], h / size[1])
    if (b.length === 0 || !(s > 0)) return [0, 0, 0, 0]
    var fx = (w - size[0] * s) / 2, fy = (h - size[1] * s) / 2
    var x0 = Math.max(0, Math.floor(fx + b[0] * s) - 2), y0 = Math.max(0, Math.floor(fy + b[1] * s) - 2)
    var x1 = Math.min(Math.ceil(w), Math.ceil(fx + (b[0] + b[2]) * s) + 2)
    var y1 = Math.min(Math.ceil(h), Math.ceil(fy + (b[1] + b[3]) * s) + 2)
    return [x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0)]
}

// Draws look `shape` with the given design sizes and drawing table; shared with the direction
// drawings, which pick their own look first.
// `out`, when given, takes the paint's words (see text()), and `measure(s, px, bold, family)`
// gives their widths in pixels; `moving`, when given, takes its moving parts (see part()). With
// no context (null) the paint only sets those. A picture cut to `box` (see pictureBox) is drawn
// shifted by the box's corner; the words and parts stay in the area's pixels.
function paintWith(ctx, w, h, look, d, sizes, draw, out, measure, moving, box) {
    ctx = ctx || NOTHING
    ctx.reset()
    forgetFont()
    fontsSaved = []
    var size = sizes[look]
    var s = Math.min(w / size[0], h / size[1])
    if (!(s > 0)) return
    frame = { x: (w - size[0] * s) / 2, y: (h - size[1] * s) / 2, s: s }
    words = out || null
    measurer = out && measure ? measure : null
    parts = moving || null
    ctx.save()
    ctx.translate(frame.x - (box ? box[0] : 0), frame.y - (box ? box[1] : 0))
    ctx.scale(s, s)
    try {
        draw[look](ctx, d)
    } finally {
        words = null
        measurer = null
        parts = null
        ctx.restore()
        forgetFont()
    }
}

function boxFor(w, h, shape) { return pictureBox(w, h, lookFor(w, h, shape), SIZES, BOUNDS) }
function paint(ctx, w, h, shape, d, out, measure, moving, box) {
    paintWith(ctx, w, h, lookFor(w, h, shape), d, SIZES, DRAW, out, measure, moving, box)
}

// Whether any word of a drawing (this one's or the direction tile's, by its paint and boxFor) at
// its whole size, w by h, ends right of `right` and low enough to pass `bottom`: laid out but
// not drawn, each word's width from its size (a little wide for figures), so that finding them
// sets no font.
function wordsReach(paintArt, boxArt, w, h, shape, d, right, bottom) {
    var out = [], moving = []
    var wide = function (s, px) { return 0.62 * px * String(s).length }
    paintArt(null, w, h, shape, d, out, wide, moving, boxArt(w, h, shape))
    for (var i = 0; i < out.length; i++) {
        var o = out[i]
        if (!o || !o.s) continue
        var wd = wide(o.s, o.px), x0 = o.align === "center" ? o.x - wd / 2 : o.align === "right" ? o.x - wd : o.x
        if (x0 + wd > right && o.y + 0.3 * o.px > bottom) return true
    }
    return false
}
