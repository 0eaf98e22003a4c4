.pragma library
// The arithmetic of the gauge, graph and compass tiles, kept apart from their drawing so that
// it can be checked on its own.

function known(x) { return typeof x === "number" && !isNaN(x) }
function clamp(x, a, b) { return Math.max(a, Math.min(b, x)) }
// The nearest whole number, an exact half going up (-2.5 gives -2).
function roundUp(x) { return Math.floor(x + 0.5) }
// Fixed decimals with an exact half going away from zero; the tiny nudge keeps 2.25 from
// reading 2.2 through its binary form.
function fixed(x, d) {
    var p = Math.pow(10, d)
    var r = Math.round(Math.abs(x) * p * (1 + 1e-12)) / p
    return (x < 0 && r !== 0 ? "-" : "") + r.toFixed(d)
}

// The compass card's heading: whole degrees with leading zeros, brought into 0..360 first and
// rounded after, so 359.6 reads 360 (the direction tile has its own rule and reads 000).
function headingDigits(deg) {
    if (!known(deg)) return "--"
    var n = roundUp(((deg % 360) + 360) % 360)
    return (n < 10 ? "00" : n < 100 ? "0" : "") + n + "°"
}

// The shorter way from one angle to another, for turns that must never go the long way round.
function nearestTurn(from, to) {
    var t = (((to - from) % 360) + 540) % 360 - 180
    return from + (t === -180 ? 180 : t)
}

// The gauge's scale: about five labelled steps of 1, 2 or 5 times a power of ten.
function gaugeStep(lo, hi) {
    var span = Math.max(hi - lo, 1e-9)
    var raw = span / 5
    var p = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10))
    var m = raw / p
    return p * (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10)
}
function gaugeMajors(lo, hi) {
    var step = gaugeStep(lo, hi), out = []
    for (var v = Math.ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-6 && out.length < 12; v += step)
        out.push(Math.round(v / step) * step)
    return out
}
function gaugeMinors(lo, hi) {
    var step = gaugeStep(lo, hi), half = step / 2, out = []
    for (var v = Math.ceil(lo / half - 1e-9) * half; v <= hi + half * 1e-6 && out.length < 24; v += half) {
        var q = v / step
        if (Math.abs(q - Math.round(q)) > 0.01) out.push(v)
    }
    return out
}
function gaugeLabel(v) {
    if (Math.abs(v) >= 10000) {
        var k = Math.round(Math.abs(v) / 1000) * (v < 0 ? -1 : 1)
        return k + "k"
    }
    var r = Math.floor(v * 1000 + 0.5) / 1000
    if (r === 0) r = 0
    return String(r)
}

// The graph's samples in view: capacity samples ending at the one shiftS seconds from now.
function graphCapacity(shownPoints, plotWidth) {
    return shownPoints > 0 ? shownPoints : clamp(roundUp(plotWidth / 4), 30, 720)
}
function graphEnd(count, shiftS, every) { return (count - 1) + roundUp(shiftS / every) }
function graphDrawn(points, endIndex, capacity, scale) {
    var start = Math.max(0, endIndex - capacity + 1), out = []
    var last = Math.min(endIndex, points.length - 1)
    var f = scale && known(scale.f) ? scale.f : 1, o = scale && known(scale.o) ? scale.o : 0
    for (var i = start; i <= last; ++i) {
        var v = points[i]
        out.push({ i: i, v: typeof v === "number" && isFinite(v) ? v * f + o : NaN })
    }
    return out
}
function graphRange(drawn) {
    var min = Infinity, max = -Infinity
    drawn.forEach(function (s) { if (isFinite(s.v)) { min = Math.min(min, s.v); max = Math.max(max, s.v) } })
    if (min > max) return null
    var pad = max > min ? (max - min) * 0.1 : Math.max(Math.abs(max) * 0.05, 0.5)
    return { min: min, max: max, lo: min - pad, hi: max + pad }
}
// Runs of two or more finite samples, as points in the plot; a gap ends a run.
function graphRuns(drawn, range, endIndex, step, w, h) {
    if (!range) return []
    var runs = [], run = []
    drawn.forEach(function (s) {
        if (!isFinite(s.v)) {
            if (run.length > 1) runs.push(run)
            run = []
            return
        }
        run.push(Qt.point(w - (endIndex - s.i) * step, h * (1 - (s.v - range.lo) / (range.hi - range.lo))))
    })
    if (run.length > 1) runs.push(run)
    return runs
}
function graphFmt(v, span) {
    var d = Math.abs(v) >= 1000 ? 0 : span >= 10 ? 0 : span >= 1 ? 1 : span >= 0.1 ? 2 : 3
    return fixed(v, d)
}
function whenText(ago, every) {
    if (Math.abs(ago) < every) return "now"
    var s = Math.abs(ago), t
    if (s < 120) t = roundUp(s) + " seconds"
    else if (s < 7200) t = roundUp(s / 60) + " minutes"
    else {
        var hrs = s / 3600
        t = (hrs === Math.floor(hrs) ? String(hrs) : (Math.floor(hrs * 10 + 0.5) / 10).toFixed(1)) + " hours"
    }
    return ago > 0 ? t + " ago" : "in " + t
}

// Text widths measured with `metrics` (a FontMetrics), kept by `font` (a name for its font) and
// text; forgotten all at once when there are many, so that the store stays small.
var widths = new Map()
var widthCount = 0
function keptWidth(metrics, font, text) {
    var byText = widths.get(font)
    if (byText === undefined) {
        byText = new Map()
        widths.set(font, byText)
    }
    var w = byText.get(text)
    if (w !== undefined) return w
    if (widthCount >= 2000) {
        widths.forEach(function (m) { m.clear() })
        widthCount = 0
    }
    w = metrics.advanceWidth(text)
    byText.set(text, w)
    widthCount += 1
    return w
}

// Shorter forms of names shown side by side, longest first: the name, then without the words
// every name ends with ("Battery 1 charge", "Battery 2 charge": "Battery 1"), then also without
// the words every name starts with ("Plotter CPU use", "Plotter memory use": "CPU", "Memory").
// What tells the names apart is kept; a form is offered only where it leaves every name a word.
function nameForms(names) {
    var split = (names || []).map(function (n) { return String(n || "").trim().split(/\s+/).filter(function (w) { return w !== "" }) })
    function common(fromEnd) {
        if (split.length < 2) return 0
        var n = 0
        for (;;) {
            var w = null
            for (var i = 0; i < split.length; i++) {
                var ws = split[i]
                if (ws.length - n < 2) return n
                var x = fromEnd ? ws[ws.length - 1 - n] : ws[n]
                if (w === null) w = x.toLowerCase()
                else if (x.toLowerCase() !== w) return n
            }
            n++
        }
    }
    var tail = common(true)
    var cut = split.map(function (ws) { return ws.slice(0, ws.length - tail) })
    var head = 0
    if (cut.length >= 2) {
        head = Infinity
        for (var i = 1; i < cut.length; i++) {
            var n = 0
            while (n < cut[0].length - 1 && n < cut[i].length - 1 && cut[0][n].toLowerCase() === cut[i][n].toLowerCase()) n++
            head = Math.min(head, n)
        }
    }
    function cap(s) { return s.length ? s.charAt(0).toUpperCase() + s.slice(1) : s }
    return split.map(function (ws, i) {
        var forms = [ws.join(" ")]
        if (tail > 0) forms.push(cut[i].join(" "))
        if (head > 0) forms.push(cap(cut[i].slice(head).join(" ")))
        return forms
    })
}

// Whether a line from `top`, `h` high, reaches down to the resize mark over the tile's
// bottom-right corner while editing.
function reachesMark(tile, top, h) { return top + h > tile.height - tile.cornerCover }
// How much of such a line's right end the mark takes: none for a line above it.
function cutAt(tile, top, h) { return reachesMark(tile, top, h) ? tile.coverPast : 0 }
