.pragma library
// Scales and label choices of the tide and current graphs: 24 hours across, the time shown
// in the middle.

function xOf(u, centre, width) { return width / 2 + (u - centre) / 86400 * width }

function tideScale(curve, height) {
    var hs = curve.map(function (p) { return p[1] })
    var low = Math.min.apply(null, hs), high = Math.max.apply(null, hs)
    var top = 50, bottom = height - 50, span = Math.max(high - low, 0.1)
    return { low: low, high: high, y: function (h) { return bottom - (h - low) / span * (bottom - top) } }
}

function currentScale(curve, height) {
    var peak = Math.max(1, Math.max.apply(null, curve.map(function (p) { return Math.abs(p[1]) })))
    var top = 70, bottom = height - 70, zero = (top + bottom) / 2, half = (bottom - top) / 2
    return { peak: peak, zero: zero, y: function (k) { return zero - k / peak * half } }
}

// The hour marks: every local hour divisible by 6 within the graph's 24 hours, none within 16 px
// of an edge; midnights carry the weekday.
function hourMarks(centre, width) {
    var marks = []
    var start = new Date((centre - 43200) * 1000)
    var t = new Date(start.getFullYear(), start.getMonth(), start.getDate()).getTime() / 1000
    for (; t <= centre + 43200 + 6 * 3600; t += 6 * 3600) {
        var d = new Date(t * 1000)
        // Whole local hours (a day across a clock change stays on the clock).
        var at = new Date(d.getFullYear(), d.getMonth(), d.getDate(), Math.round(d.getHours() / 6) * 6).getTime() / 1000
        var x = xOf(at, centre, width)
        if (x < 16 || x > width - 16) continue
        marks.push({ unix: at, x: x, midnight: new Date(at * 1000).getHours() === 0 })
    }
    return marks
}

// Which of the turns (highs and lows, or a current's events) get labels: in view, not crowding
// the last labelled one of the same sort.
function labelled(items, centre, width, sortOf, gapOf) {
    var last = {}
    var out = []
    items.forEach(function (it) {
        var x = xOf(it.unix, centre, width)
        if (x < -20 || x > width + 20) return
        var sort = sortOf(it)
        if (last[sort] !== undefined && x - last[sort] < gapOf(it)) return
        last[sort] = x
        out.push({ item: it, x: Math.max(24, Math.min(width - 24, x)) })
    })
    return out
}

// The value at the time shown: linear between the first point at or after it and the one before.
function valueAt(curve, centre) {
    for (var i = 1; i < curve.length; ++i) {
        if (curve[i][0] >= centre) {
            var a = curve[i - 1], b = curve[i]
            var t = b[0] === a[0] ? 0 : (centre - a[0]) / (b[0] - a[0])
            return a[1] + t * (b[1] - a[1])
        }
    }
    return null
}
