.pragma library
.import "WindArt.js" as W
// The direction tile's drawings, on the wind drawings' primitives: a turning card, a rose with
// a needle, one big number, a sliding tape, and a mini rose for small tiles.

var SIZES = {
    card: [260, 260], rose: [260, 260], big: [260, 240], tape: [520, 110], mini: [130, 130]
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

function needleShape(ctx, cx, cy, offsets, deg, color) {
    W.poly(ctx, offsets.map(function (o) {
        return W.pt(cx, cy, Math.sqrt(o[0] * o[0] + o[1] * o[1]), Math.atan2(o[0], -o[1]) / W.DEG + deg)
    }), color)
}

function card(ctx, d) {
    var cx = 130, cy = 130
    var spin = known(d.dir) ? -d.dir : 0
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(spin * W.DEG)
    ticks(ctx, d, 0, 0, 100)
    ctx.restore()
    letters(ctx, d, cx, cy, 68, 22, spin)
    if (known(d.also)) {
        var p = W.pt(cx, cy, 108, d.also + spin)
        W.dot(ctx, p[0], p[1], 6, d.col.tile, blue(d), 3)
    }
    W.poly(ctx, [[130, 28], [120, 8], [140, 8]], accent(d))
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
    letters(ctx, d, cx, cy, 60, 18, 0)
    if (known(d.also)) {
        var e = W.pt(cx, cy, 80, d.also)
        ctx.save()
        ctx.setLineDash([4, 4])
        W.line(ctx, cx, cy, e[0], e[1], 2.5, blue(d))
        ctx.restore()
    }
    if (known(d.dir)) needleShape(ctx, cx, cy, [[0, -54], [12, 8], [0, 0], [-12, 8]], d.dir, accent(d))
    if (alsoText(d)) {
        W.text(ctx, d, dirText(d.dir, d.mag), 30, 250, 26, true, ink(d), "left")
        W.text(ctx, d, d.alsoLabel || "", 230, 228, 12, true, d.col.muted, "right")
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

function tape(ctx, d) {
    var at = known(d.dir) ? d.dir : 0
    // The labels lie well inside the tape, so they are written after its clip, as words.
    var labels = []
    W.save(ctx)
    ctx.beginPath()
    ctx.rect(0, 0, 520, 110)
    ctx.clip()
    for (var t = Math.ceil((at - 42) / 5) * 5; t <= at + 42; t += 5) {
        var x = 260 + (t - at) * 6.5
        var ten = norm(t) % 10 === 0
        W.line(ctx, x, 62, x, ten ? 78 : 70, 2, d.col.ink)
        if (ten && x >= 16 && x <= 504) labels.push({ x: x, n: norm(t) })
    }
    if (known(d.also)) {
        var off = Math.max(-40, Math.min(40, turn(at, d.also)))
        W.dot(ctx, 260 + off * 6.5, 62, 5, d.col.tile, blue(d), 3)
    }
    W.restore(ctx)
    labels.forEach(function (l) {
        var n = l.n
        var word = n === 0 ? "N" : n === 90 ? "E" : n === 180 ? "S" : n === 270 ? "W" : ""
        if (word) W.text(ctx, d, word, l.x, 98, 15, true, word === "N" ? accent(d) : d.col.muted)
        else W.text(ctx, d, (n < 100 ? "0" : "") + n, l.x, 98, 12, false, d.col.muted)
    })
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

var DRAW = { card: card, rose: rose, big: big, tape: tape, mini: mini }

function lookFor(w, h, shape) {
    var look = SIZES.hasOwnProperty(shape) ? shape : "rose"
    if ((look === "card" || look === "rose") && Math.min(w, h) < 90) look = "mini"
    return look
}

function paint(ctx, w, h, shape, d, out, measure) {
    W.paintWith(ctx, w, h, lookFor(w, h, shape), d, SIZES, DRAW, out, measure)
}
