.pragma library
.import "Geodesy.js" as Geo
// Pure helpers of the boat, tool and picture tiles: texts, geometry and bar widths, kept out
// of the components so that the tests can check them case by case.

function isNum(v) { return typeof v === "number" && !isNaN(v) }

// Halves go up, also for negative numbers (Math.round does that).
function roundHalfUp(x) { return Math.round(x) }

// A pixel size from a fraction of a size, kept within lo..hi and cut toward zero.
function fontPx(fraction, size, lo, hi) {
    return Math.trunc(Math.max(lo, Math.min(hi, fraction * size)))
}

// ---- anchor watch

// [east, north] metres of (lat, lon) from the anchor, also where the 180th meridian runs
// through the anchorage.
function anchorOffset(anchorLat, anchorLon, lat, lon) { return Geo.offsetM(anchorLat, anchorLon, lat, lon) }

// Metres shown by half the anchor picture; never below 1, so the scale stays finite.
function anchorSpan(radius, farthest) {
    var s = Math.max(1.15 * radius, 1.1 * farthest, 1)
    return isNum(s) ? s : 1
}

function unitOf(u) {
    var f = u && isNum(u.factor) ? u.factor : 1
    var s = u && typeof u.symbol === "string" ? u.symbol : "m"
    return { factor: f, symbol: s }
}

function lengthText(m, unit) {
    var u = unitOf(unit)
    return roundHalfUp(m * u.factor) + " " + u.symbol
}

// Feet go in fives, metres in ones, as the setup shows the alarm distance.
function radiusText(m, unit) {
    var u = unitOf(unit)
    var step = u.symbol === "ft" ? 5 : 1
    return roundHalfUp(m * u.factor / step) * step + " " + u.symbol
}

// The status line of the anchor tile. An unknown distance while dragging counts as 0 m, as the
// core has then only just lost the position; it never claims a distance it does not have.
function anchorStatus(anchor, why, hasPosition, unit) {
    var d = anchor ? anchor.distance_m : null
    if (why === "dragging")
        return isNum(d) ? "Dragging: " + lengthText(d, unit) + " from the anchor"
                        : "Dragging: distance unknown"
    if (why === "no_position") return "No position: the anchor isn't being watched"
    if (anchor && hasPosition && isNum(d)) return lengthText(d, unit) + " from the anchor"
    if (anchor) return "Waiting for a position"
    return "Not anchored"
}

// The warning, when there is one, goes first so that eliding never cuts it off.
function anchorDistanceLine(anchor, radiusM, unit, warning) {
    var lead = warning ? warning + " · " : anchor && anchor.silenced === true ? "Silenced · " : ""
    return lead + "Alarm beyond " + radiusText(radiusM, unit)
}

// What the crew must be told when an alarm would not be heard: the alarm is for safety. The
// sound player's own reason is posted as a notice by the bridge.
function alarmSoundWarning(danger, silenced, soundOn, soundFault) {
    if (!danger || silenced) return ""
    if (!soundOn) return "Alarm sound is off"
    if (soundFault) return "Alarm can't be heard"
    return ""
}

function anchorBow(anchored, anchor, heading, course) {
    if (isNum(heading)) return heading
    if (anchored && anchor && isNum(anchor.bearing_deg)) return anchor.bearing_deg
    if (isNum(course)) return course
    return 0
}

// ---- timer

function clockText(s) {
    var t = Math.ceil(Math.max(0, s))
    var h = Math.floor(t / 3600), m = Math.floor((t % 3600) / 60), sec = t % 60
    var two = function (n) { return (n < 10 ? "0" : "") + n }
    return h > 0 ? h + ":" + two(m) + ":" + two(sec) : m + ":" + two(sec)
}

function timerLength(timer) {
    var l = timer ? timer.length_s : null
    return isNum(l) && l !== 0 ? l : 300
}

function timerLeft(timer, nowMs) {
    var t = timer || {}
    var e = t.ends_unix
    if (t.running === true && isNum(e) && e !== 0) return Math.max(0, e - nowMs / 1000)
    return isNum(t.left_s) ? t.left_s : timerLength(t)
}

// ---- bars

// A bar's filled width for value within [lo, hi] over a track `width` wide: never negative,
// never wider than the track, none for an unknown value or an empty range.
function barWidth(value, lo, hi, width) {
    if (!isNum(value) || !isNum(lo) || !isNum(hi) || !(hi > lo) || !(width > 0)) return 0
    var f = (value - lo) / (hi - lo)
    return Math.max(0, Math.min(1, f)) * width
}

// ---- plotter health

function plotterLevelDay(v, stale) {
    if (stale) return "#9aa3ab"
    if (v >= 0.9) return "#d92d20"
    if (v >= 0.75) return "#e0a100"
    return "#16a34a"
}

// Markup is built only around texts the page made from numbers and the board's own words;
// < and & in them are escaped so that they show as typed.
function escapeMarkup(s) {
    return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
}

function plotterLine(tempText, heat, power, c) {
    var parts = []
    if (tempText !== "") {
        var col = heat === 2 ? "#d92d20" : heat === 1 ? "#b45309" : "#1b1f24"
        parts.push("<font color='" + c(col) + "'><b>" + escapeMarkup(tempText) + "</b></font>")
    }
    if (power === "OK") parts.push("Power OK")
    else if (power !== "") parts.push("<font color='" + c("#d92d20") + "'><b>" + escapeMarkup(power) + "</b></font>")
    return parts.join("  ·  ")
}

// The anchor mark about (x, y) in ink, every size times k (k 1 in the anchor tile).
function drawAnchorMark(g, x, y, ink, k) {
    g.save()
    g.translate(x, y)
    g.scale(k, k)
    g.strokeStyle = ink
    g.lineWidth = 2.2
    g.lineCap = "round"
    g.beginPath(); g.arc(0, -8, 2.6, 0, 2 * Math.PI); g.stroke()
    g.beginPath(); g.moveTo(0, -5.4); g.lineTo(0, 11); g.stroke()
    g.beginPath(); g.moveTo(-5, -2); g.lineTo(5, -2); g.stroke()
    g.beginPath(); g.arc(0, 2, 9, 0.2 * Math.PI, 0.8 * Math.PI, false); g.stroke()
    g.beginPath(); g.moveTo(-9, 3); g.lineTo(-7.3, 6.8); g.stroke()
    g.beginPath(); g.moveTo(9, 3); g.lineTo(7.3, 6.8); g.stroke()
    g.restore()
}

// ---- anchor nudging sight

// Where the moved anchor is drawn in a sight of side s: {x, y, near}.
function sightAnchor(s, lateral, ahead, aheadFrom) {
    var r = s / 2
    var horizon = 0.36 * s, base = 0.66 * s
    var span = Math.max(8, 1.3 * Math.abs(lateral))
    var near = Math.max(0.5, Math.min(2, aheadFrom / ahead))
    return { x: r + lateral / span * 0.8 * r, y: horizon + (base - horizon) * Math.pow(near, 0.8), near: near }
}

// The compass tape's marks: {b, x, tall, wide, label}; label empty where none is drawn.
function sightTape(s, bearing) {
    var r = s / 2
    var rounded = Math.round(bearing)
    var out = []
    for (var d = -30; d <= 30; ++d) {
        var b = ((rounded + d) % 360 + 360) % 360
        if (b % 5 !== 0) continue
        var x = r + (d + rounded - bearing) / 30 * 0.92 * r
        var label = ""
        if (b % 30 === 0 && Math.abs(x - r) < 0.78 * r)
            label = b === 0 ? "N" : b === 90 ? "E" : b === 180 ? "S" : b === 270 ? "W" : String(b)
        out.push({ b: b, x: x, tall: b % 10 === 0, wide: b % 90 === 0, label: label })
    }
    return out
}

// Of the candidate colours, the one that stands out most against `ground` (the first on a tie),
// by the contrast function given.
function strongest(ground, candidates, contrast) {
    var best = candidates[0], most = -1
    for (var i = 0; i < candidates.length; i++) {
        var r = contrast(candidates[i], ground)
        if (r > most + 0.01) { most = r; best = candidates[i] }
    }
    return best
}
