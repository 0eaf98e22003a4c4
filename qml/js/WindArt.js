.pragma library
// The wind tile's drawings: each look in its own design units, scaled to fit the area. Pure
// functions of a 2D context and one wind record; nothing is kept between paints but the font
// last set on the context being painted.

var DEG = Math.PI / 180

var SIZES = {
    dial: [260, 260], boat: [260, 270], half: [400, 210],
    strip: [520, 130], big: [260, 260], mini: [130, 130]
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

function arc(ctx, cx, cy, r, from, to, width, color, cap) {
    ctx.beginPath()
    ctx.arc(cx, cy, r, (from - 90) * DEG, (to - 90) * DEG, false)
    ctx.lineWidth = width
    ctx.strokeStyle = color
    ctx.lineCap = cap || "butt"
    ctx.stroke()
}

function line(ctx, x1, y1, x2, y2, width, color, cap) {
    ctx.beginPath()
    ctx.moveTo(x1, y1)
    ctx.lineTo(x2, y2)
    ctx.lineWidth = width
    ctx.strokeStyle = color
    ctx.lineCap = cap || "butt"
    ctx.stroke()
}

function dot(ctx, x, y, r, fill, stroke, strokeWidth) {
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

function chip(ctx, d, x, y, r, letter, color) {
    dot(ctx, x, y, r, color)
    text(ctx, d, letter, x, y + 0.38 * r, 1.15 * r, true, d.col.tile, "center")
}

function needle(ctx, cx, cy, deg, len, width, color) {
    var tip = pt(cx, cy, len, deg)
    var c = Math.cos(deg * DEG), s = Math.sin(deg * DEG)
    poly(ctx, [tip, [cx + width * c, cy + width * s], [cx - width * c, cy - width * s]], color)
    return tip
}

function arrow(ctx, d, deg, color, letter) {
    var cx = 130, cy = 100
    var tail = pt(cx, cy, 96, deg), base = pt(cx, cy, 64, deg), tip = pt(cx, cy, 50, deg)
    line(ctx, tail[0], tail[1], base[0], base[1], 6, color, "round")
    var c = Math.cos(deg * DEG), s = Math.sin(deg * DEG)
    poly(ctx, [tip, [base[0] + 7 * c, base[1] + 7 * s], [base[0] - 7 * c, base[1] - 7 * s]], color)
    if (letter) chip(ctx, d, tail[0], tail[1], 9, letter, color)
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

function sideText(a) {
    if (!known(a)) return "--"
    return plain(a) + (a < -0.5 ? " port" : a > 0.5 ? " starboard" : "")
}
function sideShort(a) {
    if (!known(a)) return "--"
    return plain(a) + (a < -0.5 ? " P" : a > 0.5 ? " S" : "")
}
function sideWord(a) {
    if (!known(a)) return ""
    return a < -0.5 ? "PORT" : a > 0.5 ? "STARBOARD" : ""
}

// A stale value is drawn in the stale grey of every other tile (muted where no such colour is
// given): muted alone is also the colour of live second lines and would not mark it.
function greyed(d) { return d.col.stale || d.col.muted }
function ink(d) { return d.stale ? greyed(d) : d.col.ink }
function needleColor(d) { return d.stale ? greyed(d) : d.col.accent }
function aColor(d) { return d.stale ? greyed(d) : d.col.accent }
function tColor(d) { return d.stale ? greyed(d) : d.col.water }

function dial(ctx, d) {
    var cx = 130, cy = 130
    dot(ctx, cx, cy, 108, "transparent", d.col.line, 2)
    arc(ctx, cx, cy, 96, 25, 110, 12, d.col.stbd)
    arc(ctx, cx, cy, 96, -110, -25, 12, d.col.port)
    ;[0, 30, 60, 90, 270, 300, 330].forEach(function (t) {
        var a = pt(cx, cy, 84, t), b = pt(cx, cy, 74, t)
        line(ctx, a[0], a[1], b[0], b[1], 2, d.col.ink, "round")
    })
    if (!d.both) {
        if (known(d.a)) needle(ctx, cx, cy, d.a, 84, 6, needleColor(d))
        dot(ctx, cx, cy, 7, d.col.ink)
        if (known(d.oa)) {
            var o = pt(cx, cy, 108, d.oa)
            dot(ctx, o[0], o[1], 7, d.col.tile, d.col.water, 3)
        }
        text(ctx, d, sideText(d.a), 130, 168, 22, true, ink(d))
        text(ctx, d, d.speed, 130, 200, 30, true, ink(d))
        if (d.other) text(ctx, d, d.other, 130, 224, 12, false, d.col.muted)
    } else {
        if (known(d.t)) {
            var tt = needle(ctx, cx, cy, d.t, 70, 5, tColor(d))
            chip(ctx, d, tt[0], tt[1], 9, "T", tColor(d))
        }
        if (known(d.a)) {
            var at = needle(ctx, cx, cy, d.a, 82, 6, aColor(d))
            chip(ctx, d, at[0], at[1], 9, "A", aColor(d))
        }
        dot(ctx, cx, cy, 7, d.col.ink)
        windLine(ctx, d, "A", sideShort(d.a) + " · " + d.speed, 130, 170, 16, aColor(d), "center")
        windLine(ctx, d, "T", sideShort(d.t) + " · " + d.tspeed, 130, 196, 16, tColor(d), "center")
    }
}

function hullSide(ctx, c1x, c1y, c2x, c2y, ex, ey) {
    ctx.bezierCurveTo(c1x, c1y, c2x, c2y, ex, ey)
}

function boat(ctx, d) {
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
    if (!d.both) {
        if (known(d.a)) arrow(ctx, d, d.a, needleColor(d), "")
        text(ctx, d, sideText(d.a), 16, 240, 20, true, ink(d), "left")
        text(ctx, d, d.speed, 244, 240, 20, true, ink(d), "right")
        if (d.other) text(ctx, d, d.other, 130, 264, 12, false, d.col.muted)
    } else {
        if (known(d.t)) arrow(ctx, d, d.t, tColor(d), "T")
        if (known(d.a)) arrow(ctx, d, d.a, aColor(d), "A")
        windLine(ctx, d, "A", sideText(d.a), 16, 228, 18, aColor(d), "left")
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
    var e
    if (!d.both) {
        if (known(d.a)) {
            e = pt(cx, cy, 104, held(d.a, 100))
            line(ctx, cx, cy, e[0], e[1], 6, needleColor(d), "round")
        }
        dot(ctx, cx, cy, 10, d.col.ink)
        text(ctx, d, "P", 64, 204, 13, true, d.col.port)
        text(ctx, d, "S", 336, 204, 13, true, d.col.stbd)
        text(ctx, d, sideShort(d.a), 20, 44, 26, true, ink(d), "left")
        text(ctx, d, d.speed, 380, 44, 26, true, ink(d), "right")
        if (d.other) text(ctx, d, d.other, 200, 200, 13, false, d.col.muted)
    } else {
        if (known(d.t)) {
            e = pt(cx, cy, 84, held(d.t, 100))
            line(ctx, cx, cy, e[0], e[1], 4, tColor(d), "round")
            chip(ctx, d, e[0], e[1], 9, "T", tColor(d))
        }
        if (known(d.a)) {
            e = pt(cx, cy, 92, held(d.a, 100))
            line(ctx, cx, cy, e[0], e[1], 6, aColor(d), "round")
            chip(ctx, d, e[0], e[1], 9, "A", aColor(d))
        }
        dot(ctx, cx, cy, 10, d.col.ink)
        text(ctx, d, "P", 64, 204, 13, true, d.col.port)
        text(ctx, d, "S", 336, 204, 13, true, d.col.stbd)
        windLine(ctx, d, "A", sideShort(d.a), 20, 36, 20, aColor(d), "left")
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
    var xa
    if (!d.both) {
        if (known(d.a)) {
            xa = stripX(d.a)
            poly(ctx, [[xa, 76], [xa - 8.8, 60], [xa + 8.8, 60]], needleColor(d))
        }
        if (known(d.oa)) dot(ctx, stripX(d.oa), 84, 5, "transparent", d.col.water, 3)
        text(ctx, d, sideText(d.a), 30, 50, 24, true, ink(d), "left")
        text(ctx, d, d.speed, 490, 50, 24, true, ink(d), "right")
    } else {
        if (known(d.a)) {
            xa = stripX(d.a)
            poly(ctx, [[xa, 76], [xa - 8.8, 60], [xa + 8.8, 60]], aColor(d))
            text(ctx, d, "A", xa + 12, 74, 12, true, aColor(d), "left")
        }
        if (known(d.t)) {
            var xt = stripX(d.t)
            poly(ctx, [[xt, 92], [xt - 8.8, 108], [xt + 8.8, 108]], tColor(d))
            text(ctx, d, "T", xt + 12, 108, 12, true, tColor(d), "left")
        }
        windLine(ctx, d, "A", sideShort(d.a), 30, 50, 20, aColor(d), "left")
        windLine(ctx, d, "T", sideShort(d.t), 140, 50, 20, tColor(d), "left")
        windLine(ctx, d, "A", d.speed, 360, 50, 20, aColor(d), "right")
        windLine(ctx, d, "T", d.tspeed, 490, 50, 20, tColor(d), "right")
    }
}

function big(ctx, d) {
    var cx = 130, cy = 130, p
    ctx.globalAlpha = 0.4
    arc(ctx, cx, cy, 108, 180, 360, 10, d.col.port)
    arc(ctx, cx, cy, 108, 0, 180, 10, d.col.stbd)
    ctx.globalAlpha = 1
    if (!d.both) {
        if (known(d.a)) {
            p = pt(cx, cy, 108, d.a)
            dot(ctx, p[0], p[1], 12, needleColor(d))
        }
        text(ctx, d, plain(d.a), 130, 166, 96, true, ink(d))
        var word = sideWord(d.a)
        if (word) text(ctx, d, word, 130, 204, word === "STARBOARD" ? 22 : 24, true, d.a < 0 ? d.col.port : d.col.stbd)
    } else {
        if (known(d.t)) {
            p = pt(cx, cy, 108, d.t)
            chip(ctx, d, p[0], p[1], 12, "T", tColor(d))
        }
        if (known(d.a)) {
            p = pt(cx, cy, 108, d.a)
            chip(ctx, d, p[0], p[1], 12, "A", aColor(d))
        }
        text(ctx, d, "A", 52, 128, 34, true, aColor(d), "left")
        text(ctx, d, plain(d.a), 92, 128, 56, true, ink(d), "left")
        text(ctx, d, "T", 52, 190, 34, true, tColor(d), "left")
        text(ctx, d, plain(d.t), 92, 190, 56, true, ink(d), "left")
    }
}

function mini(ctx, d) {
    var cx = 65, cy = 56, e
    dot(ctx, cx, cy, 40, "transparent", d.col.line, 2)
    if (!d.both) {
        if (known(d.a)) {
            e = pt(cx, cy, 34, d.a)
            line(ctx, cx, cy, e[0], e[1], 4, needleColor(d), "round")
        }
        dot(ctx, cx, cy, 4, d.col.ink)
        text(ctx, d, sideShort(d.a), 65, 116, 22, true, ink(d))
    } else {
        if (known(d.t)) {
            e = pt(cx, cy, 30, d.t)
            line(ctx, cx, cy, e[0], e[1], 3, tColor(d), "round")
        }
        if (known(d.a)) {
            e = pt(cx, cy, 36, d.a)
            line(ctx, cx, cy, e[0], e[1], 4, aColor(d), "round")
        }
        dot(ctx, cx, cy, 4, d.col.ink)
        text(ctx, d, plain(d.a), 32, 116, 20, true, aColor(d))
        text(ctx, d, plain(d.t), 98, 116, 20, true, tColor(d))
    }
}

var DRAW = { dial: dial, boat: boat, half: half, strip: strip, big: big, mini: mini }

// The look actually drawn: unknown looks draw the dial, and a dial too small to read becomes
// the mini.
function lookFor(w, h, shape) {
    var look = SIZES.hasOwnProperty(shape) ? shape : "dial"
    if (look === "dial" && Math.min(w, h) < 120) look = "mini"
    return look
}

// Draws look `shape` with the given design sizes and drawing table; shared with the direction
// drawings, which pick their own look first.
// `out`, when given, takes the paint's words (see text()), and `measure(s, px, bold, family)`
// gives their widths in pixels.
function paintWith(ctx, w, h, look, d, sizes, draw, out, measure) {
    ctx.reset()
    forgetFont()
    fontsSaved = []
    var size = sizes[look]
    var s = Math.min(w / size[0], h / size[1])
    if (!(s > 0)) return
    frame = { x: (w - size[0] * s) / 2, y: (h - size[1] * s) / 2, s: s }
    words = out || null
    measurer = out && measure ? measure : null
    ctx.save()
    ctx.translate(frame.x, frame.y)
    ctx.scale(s, s)
    try {
        draw[look](ctx, d)
    } finally {
        words = null
        measurer = null
        ctx.restore()
        forgetFont()
    }
}

function paint(ctx, w, h, shape, d, out, measure) {
    paintWith(ctx, w, h, lookFor(w, h, shape), d, SIZES, DRAW, out, measure)
}
