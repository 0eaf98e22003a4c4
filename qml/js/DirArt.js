.pragma library
.import "WindArt.js" as W
// The direction tile's drawings, on the wind drawings' primitives: a turning card, a rose with
// a needle, one big number, a sliding tape, and a mini rose for small tiles.

var SIZES = {
    card: [260, 260], rose: [260, 260], big: [260, 240], tape: [520, 110], mini: [130, 130], figure: [130, 60]
}
// What each look draws on the picture itself (see WindArt.BOUNDS): the card, the big number and
// the figure are all parts and words.
var BOUNDS = {
    card: [], rose: [36, 18, 188, 188], big: [], tape: [251, 42, 18, 16], mini: [24, 15, 82, 82], figure: []
}

var POINTS = ["N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
              "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"]

function known(x) { return typeof x === "number" && !isNaN(x) }
function norm(deg) { return ((deg % 360) + 360) % 360 }

// Rounded first, then brought into 0..359: 359.6 reads 000, never 360.
function dirText(deg, mag) {
    if (!known(deg)) return "--"
    var n = Math.floor(norm(deg) + 0.5) % 360
    return (n < 10 ? "00" : n < 100 ? "0" : "") + n + "°" + (mag ? "M" : "")
}

function cardinal(deg) {
    if (!known(deg)) return ""
    return POINTS[Math.floor(norm(deg) / 22.5 + 0.5) % 16]
}

function turn(from, to) {
    var t = (((to - from) % 360) + 540) % 360 - 180
    return t === -180 ? 180 : t
}

function alsoText(d) {
    if (!known(d.also) && !d.alsoLabel) return ""
    return (d.alsoLabel ? d.alsoLabel + " " : "") + dirText(d.also, d.alsoMag)
}

function ink(d) { return d.stale ? W.greyed(d) : d.col.ink }
function accent(d) { return d.stale ? W.greyed(d) : d.col.accent }
function blue(d) { return d.stale ? W.greyed(d) : d.col.water }

// The minor ticks as one stroked path and the major ones as another: they never touch, so
// this draws what 72 strokes would, at a fraction of the calls.
function ticks(ctx, d, cx, cy, r) {
    if (ctx === W.NOTHING) return
    ;[false, true].forEach(function (major) {
        var half = major ? 7 : 3.5
        ctx.beginPath()
        for (var i = 0; i < 72; ++i) {
            if ((i % 6 === 0) !== major) continue
            var a = W.pt(cx, cy, r + half, i * 5), b = W.pt(cx, cy, r - half, i * 5)
            ctx.moveTo(a[0], a[1])
            ctx.lineTo(b[0], b[1])
        }
        ctx.lineWidth = major ? 3 : 1.5
        ctx.strokeStyle = d.col.ink
        ctx.lineCap = "butt"
        ctx.stroke()
    })
}

function letters(ctx, d, cx, cy, r, size, spin) {
    ;["N", "E", "S", "W"].forEach(function (l, i) {
        if (i === 0) W.turnedText(ctx, d, l, cx, cy, r, spin, size + 2, true, accent(d))
        else W.turnedText(ctx, d, l, cx, cy, r, i * 90 + spin, size, true, d.col.ink)
    })
}

// A needle of the given outline (offsets from the centre, pointing up) turned to `deg` about
// (cx, cy).
function needleShape(ctx, cx, cy, offsets, deg, color) {
    var xs = offsets.map(function (o) { return o[0] }), ys = offsets.map(function (o) { return o[1] })
    var x0 = Math.min.apply(null, xs) - 1, y0 = Math.min.apply(null, ys) - 1
    var box = [x0, y0, Math.max.apply(null, xs) + 1 - x0, Math.max.apply(null, ys) + 1 - y0]
    W.part(ctx, "needle|" + JSON.stringify(offsets) + "|" + color, cx, cy, deg, box, function (c) { W.poly(c, offsets, color) })
}

function card(ctx, d) {
    var cx = 130, cy = 130
    var spin = known(d.dir) ? -d.dir : 0
    // The card's ticks turn as one drawing; its letters are words turned with it.
    W.part(ctx, "card|" + d.col.ink, cx, cy, spin, [-109, -109, 218, 218], function (c) { ticks(c, d, 0, 0, 100) })
    letters(ctx, d, cx, cy, 68, 22, spin)
    if (known(d.also)) W.ringDot(ctx, cx, cy, 108, d.also + spin, 6, d.col.tile, blue(d), 3)
    // The fixed mark over the card.
    var mark = accent(d)
    W.part(ctx, "mark|" + mark, 130, 0, 0, [-11, 7, 22, 22], function (c) { W.poly(c, [[0, 28], [-10, 8], [10, 8]], mark) })
    var t = dirText(d.dir, d.mag)
    var digits = t.replace(/°M?$/, "")
    var sign = t.substring(digits.length)
    W.text(ctx, d, digits, 130, 146.8, 48, true, ink(d), "center")
    if (sign) W.text(ctx, d, sign, 130 + W.measure(ctx, d, digits, 48, true) / 2, 146.8, 48, true, ink(d), "left")
    var also = alsoText(d)
    if (also) W.text(ctx, d, also, 130, 176.8, 16, false, d.col.muted)
}

function rose(ctx, d) {
    var cx = 130, cy = 112
    ticks(ctx, d, cx, cy, 86)
    letters(ctx, d, cx, cy, 60, 22, 0)
    if (known(d.also)) {
        var b = blue(d)
        W.part(ctx, "also|" + b, cx, cy, d.also, [-3, -82, 6, 84], function (c) {
            c.setLineDash([4, 4])
            W.line(c, 0, 0, 0, -80, 2.5, b)
        })
    }
    if (known(d.dir)) needleShape(ctx, cx, cy, [[0, -54], [12, 8], [0, 0], [-12, 8]], d.dir, accent(d))
    if (alsoText(d)) {
        W.text(ctx, d, dirText(d.dir, d.mag), 30, 250, 26, true, ink(d), "left")
        // Clear of the line under it, whose text box reaches up past its letters.
        W.text(ctx, d, d.alsoLabel || "", 230, 222, 14, true, d.col.ink, "right")
        W.text(ctx, d, dirText(d.also, d.alsoMag), 230, 250, 20, true, blue(d), "right")
    } else {
        W.text(ctx, d, dirText(d.dir, d.mag), 130, 250, 28, true, ink(d), "center")
    }
}

function big(ctx, d) {
    W.text(ctx, d, dirText(d.dir, d.mag), 130, 112, 92, true, ink(d))
    W.text(ctx, d, cardinal(d.dir), 130, 172, 44, true, accent(d))
    var also = alsoText(d)
    if (also) W.text(ctx, d, also + (known(d.also) ? " " + cardinal(d.also) : ""), 130, 214, 18, false, d.col.muted)
}

// The tape's ticks repeat every ten degrees, so one drawing of a hundred degrees of them, slid
// by the direction's part of ten, stands for the whole tape.
function tape(ctx, d) {
    var at = known(d.dir) ? norm(d.dir) : 0
    var cut = [0, 0, 520, 110], tick = d.col.ink
    W.part(ctx, "tape|" + tick, 260 - (at % 10) * 6.5, 0, 0, [-50 * 6.5 - 2, 61, 100 * 6.5 + 4, 18], function (c) {
        for (var u = -50; u <= 50; u += 5) W.line(c, u * 6.5, 62, u * 6.5, u % 10 === 0 ? 78 : 70, 2, tick)
    }, cut)
    if (known(d.also)) {
        var off = Math.max(-40, Math.min(40, turn(at, d.also))), b = blue(d), tile = d.col.tile
        W.part(ctx, "also|" + tile + "|" + b, 260 + off * 6.5, 62, 0, [-7, -7, 14, 14], function (c) { W.dot(c, 0, 0, 5, tile, b, 3) }, cut)
    }
    for (var t = Math.ceil((at - 42) / 10) * 10; t <= at + 42; t += 10) {
        var x = 260 + (t - at) * 6.5
        if (x < 16 || x > 504) continue
        var n = norm(t)
        var word = n === 0 ? "N" : n === 90 ? "E" : n === 180 ? "S" : n === 270 ? "W" : ""
        if (word) W.text(ctx, d, word, x, 98, 15, true, word === "N" ? accent(d) : d.col.muted)
        else W.text(ctx, d, (n < 100 ? "0" : "") + n, x, 98, 12, false, d.col.muted)
    }
    W.poly(ctx, [[260, 58], [251, 42], [269, 42]], accent(d))
    W.text(ctx, d, dirText(d.dir, d.mag), 20, 34, 28, true, ink(d), "left")
    var also = alsoText(d)
    if (also) W.text(ctx, d, also, 500, 34, 16, false, d.col.muted, "right")
}

function mini(ctx, d) {
    W.arc(ctx, 65, 56, 40, 0, 360, 2, d.col.line)
    W.text(ctx, d, "N", 65, 30, 12, true, accent(d))
    if (known(d.dir)) needleShape(ctx, 65, 56, [[0, -32], [7, 8], [0, 3], [-7, 8]], d.dir, accent(d))
    W.text(ctx, d, dirText(d.dir, d.mag), 65, 120, 24, true, ink(d))
}

// Where even the mini's letters and figures would be too small to read: the direction alone.
function figure(ctx, d) {
    W.text(ctx, d, dirText(d.dir, d.mag), 65, 46, 40, true, ink(d))
}

var DRAW = { card: card, rose: rose, big: big, tape: tape, mini: mini, figure: figure }

function lookFor(w, h, shape) {
    var look = SIZES.hasOwnProperty(shape) ? shape : "rose"
    if ((look === "card" || look === "rose") && Math.min(w, h) < 90) look = "mini"
    if ((look === "mini" || look === "card" || look === "rose") && Math.min(w, h) < 60) look = "figure"
    return look
}

function paint(ctx, w, h, shape, d, out, measure, moving, box) {
    W.paintWith(ctx, w, h, lookFor(w, h, shape), d, SIZES, DRAW, out, measure, moving, box)
}
function boxFor(w, h, shape) { return W.pictureBox(w, h, lookFor(w, h, shape), SIZES, BOUNDS) }
