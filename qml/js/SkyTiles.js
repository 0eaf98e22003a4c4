.pragma library

// Pure layout and text rules of the tide and sky tiles, kept apart from the drawing so that the
// tests can check them number by number.

function clamp(x, lo, hi) { return Math.max(lo, Math.min(hi, x)) }

// The name line's size: Tide tiles use their own factors, the other sky tiles the common ones.
function nameSize(h, far, tide) {
    if (tide) return Math.floor(far ? clamp(0.12 * h, 16, 40) : clamp(0.09 * h, 13, 20))
    return Math.floor(far ? clamp(0.14 * h, 16, 40) : clamp(0.1 * h, 13, 20))
}

function alignOf(text) {
    if (text === "left") return "left"
    if (text === "right") return "right"
    return "center"
}

// ---- Tide ----

function tideWide(graph, w, h) { return graph && w > 1.3 * h }
function tideNumbersWidth(wide, areaW) { return wide ? Math.max(110, Math.min(areaW * 0.34, 260)) : areaW }
function tideSmall(far, wide, areaH, numbersW) {
    return Math.floor(Math.max(11, Math.min(far ? 26 : 18, areaH * (wide ? 0.13 : 0.11), numbersW * 0.08)))
}

// The height at `at` read off the drawn line: the straight line between the two points around
// it, so that the now dot sits on the curve. Before the first point or after the last, the end
// point's height.
function heightAt(curve, at) {
    if (!curve || curve.length === 0) return NaN
    if (at <= curve[0][0]) return curve[0][1]
    for (var i = 1; i < curve.length; ++i) {
        if (curve[i][0] >= at) {
            var a = curve[i - 1], b = curve[i]
            var span = b[0] - a[0]
            return span > 0 ? a[1] + (b[1] - a[1]) * (at - a[0]) / span : b[1]
        }
    }
    return curve[curve.length - 1][1]
}

// The local midnights strictly between t0 and t1 (unix seconds), in this device's zone.
function midnights(t0, t1) {
    var out = []
    var d = new Date(t0 * 1000)
    d.setHours(24, 0, 0, 0)
    var guard = 0
    while (d.getTime() / 1000 < t1 && guard++ < 400) {
        var s = d.getTime() / 1000
        if (s > t0) out.push(s)
        d.setDate(d.getDate() + 1)
        d.setHours(0, 0, 0, 0)
    }
    return out
}

// Where everything of the tide curve stands in an area of w x h with the label font `font`.
function tideGeometry(curve, w, h, font) {
    if (!curve || curve.length < 2 || w < 4 || h < 4) return null
    var t0 = curve[0][0], t1 = curve[curve.length - 1][0]
    var lo = Infinity, hi = -Infinity
    for (var i = 0; i < curve.length; ++i) {
        lo = Math.min(lo, curve[i][1])
        hi = Math.max(hi, curve[i][1])
    }
    var pad = Math.max(0.1, (hi - lo) * 0.12)
    lo -= pad
    hi += pad
    var mids = midnights(t0, t1)
    var days = mids.length > 0
    var lines = h < 9 * font ? 1 : 2
    var top = (days ? font + 4 : 0) + lines * (font + 2) + 4
    var bottom = h - lines * (font + 2) - 6
    var span = t1 - t0
    return {
        t0: t0, t1: t1, lo: lo, hi: hi, lines: lines, top: top, bottom: bottom, font: font,
        midnights: mids, w: w, h: h,
        x: function (t) { return span > 0 ? (t - t0) / span * w : 0 },
        y: function (m) { return bottom - (m - lo) / (hi - lo) * (bottom - top) }
    }
}

// ---- Clock ----

function two(n) { return n < 10 ? "0" + n : "" + n }
function hm(h, m, clock12) {
    if (clock12) return ((h % 12) === 0 ? 12 : h % 12) + ":" + two(m) + (h < 12 ? " AM" : " PM")
    return two(h) + ":" + two(m)
}
var DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
var MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

// The wall-clock fields of the instant atMs in a zone `offset` seconds east of UTC, or in this
// device's zone when offset is NaN.
function fields(atMs, offset) {
    if (isNaN(offset)) {
        var l = new Date(atMs)
        return { h: l.getHours(), m: l.getMinutes(), wd: l.getDay(), mon: l.getMonth(), day: l.getDate(),
                 offMin: -l.getTimezoneOffset() }
    }
    var u = new Date(atMs + offset * 1000)
    return { h: u.getUTCHours(), m: u.getUTCMinutes(), wd: u.getUTCDay(), mon: u.getUTCMonth(), day: u.getUTCDate(),
             offMin: Math.round(offset / 60) }
}
function offsetText(minutes) {
    if (minutes === 0) return "UTC"
    var a = Math.abs(minutes)
    var s = "UTC" + (minutes > 0 ? "+" : "\u2212") + Math.floor(a / 60)
    if (a % 60 !== 0) s += ":" + two(a % 60)
    return s
}
function clockTexts(atMs, offset, clock12) {
    var f = fields(atMs, offset)
    return { time: hm(f.h, f.m, clock12), date: DAYS[f.wd] + " " + MONTHS[f.mon] + " " + f.day,
             offset: offsetText(f.offMin) }
}
// The offset the clock shows: the given one; for the boat's clock without one, the nautical zone
// of the boat's longitude; NaN (this device's zone) otherwise.
function clockOffset(zoneOffset, zoneName, boatLon) {
    if (!isNaN(zoneOffset)) return zoneOffset
    if (zoneName === "Boat" && isFinite(boatLon) && Math.abs(boatLon) <= 180)
        return Math.round(boatLon / 15) * 3600
    return NaN
}
function zonePart(texts, zoneName, shifted, shiftText) {
    var s = (zoneName !== "" ? zoneName + " " : "") + texts.offset
    if (shifted) s += "  \u00b7  " + shiftText
    return s
}
function dateLine(texts, zoneName, shifted, shiftText) {
    return texts.date + "  " + zonePart(texts, zoneName, shifted, shiftText)
}

// ---- Text lines of the sun, sun path and day-and-night tiles ----

function fitsOf(columnH, count) { return Math.max(0, Math.min(count, Math.floor(columnH / 13.5))) }
function lineSizeOf(columnH, fits, cap) { return Math.floor(Math.max(10, Math.min(cap, columnH / (Math.max(1, fits) * 1.35)))) }
// The lines that fit, the zone line kept to the last: the others give way first.
function linesShown(texts, fits, zoneText) {
    if (fits >= texts.length) return texts.slice()
    if (fits <= 0) return []
    var i = zoneText === "" ? -1 : texts.indexOf(zoneText)
    if (i < fits) return texts.slice(0, fits)
    return texts.slice(0, fits - 1).concat([zoneText])
}
function nonEmpty(list) {
    var out = []
    for (var i = 0; i < list.length; ++i) if (list[i] !== undefined && list[i] !== null && list[i] !== "") out.push(list[i])
    return out
}

// ---- Sun ----

function sunTimeSize(h) { return Math.floor(Math.max(14, Math.min(48, 0.2 * h))) }
function sunIconSize(cellH, timeSize) { return Math.min(0.32 * cellH, 34, 0.75 * timeSize) }
function sunTexts(nextText, daylightText, dawnText, duskText, zoneText) {
    return nonEmpty([nextText, daylightText,
                     dawnText !== "" ? "First light " + dawnText + "  \u00b7  Last light " + duskText : "",
                     zoneText])
}

// ---- Sun path ----

function pathScale(samples, W, H) {
    if (!samples || samples.length < 2) return null
    var hi = 10, lo = -10
    for (var i = 0; i < samples.length; ++i) {
        hi = Math.max(hi, samples[i].alt)
        lo = Math.min(lo, samples[i].alt)
    }
    var t0 = samples[0].t, t1 = samples[samples.length - 1].t
    var horizon = 6 + (H - 12) * 0.68
    return {
        t0: t0, t1: t1, hi: hi, lo: lo, horizon: horizon, radius: Math.max(5, Math.min(11, 0.08 * H)),
        x: function (t) { return t1 > t0 ? (t - t0) / (t1 - t0) * W : 0 },
        y: function (a) { return a >= 0 ? horizon - a / hi * (horizon - 6) : horizon + a / lo * (H - 6 - horizon) }
    }
}
function altitudeAt(samples, now) {
    for (var i = 1; i < samples.length; ++i) {
        if (samples[i].t >= now) {
            var b = samples[i - 1], a = samples[i]
            return b.alt + (a.alt - b.alt) * (now - b.t) / Math.max(1, a.t - b.t)
        }
    }
    return NaN
}

// ---- Moon ----

function moonSize(tall, w, h, topY, m) {
    return Math.max(10, tall ? Math.min(w - 2 * m, 0.4 * (h - topY - m)) : Math.min(h - topY - m, 0.42 * (w - 2 * m)))
}
function moonLines(illumination, riseText, setText, nextText, zoneText) {
    var l = [Math.floor(100 * illumination + 0.5) + "% lit", "Rises " + riseText, "Sets " + setText, nextText]
    if (zoneText !== "") l.push(zoneText)
    return l
}
function moonSmall(columnH, count) { return Math.floor(Math.max(9, Math.min(17, columnH / (1.4 * count + 2.1)))) }
function moonBig(small) { return Math.floor(Math.max(12, Math.min(26, 1.45 * small))) }
// The lit half and the terminator's half width, for a disc of radius r.
function moonShape(age, illumination, south, r) {
    var waxing = age < 0.5
    return { rightLit: waxing !== south, rx: Math.abs(1 - 2 * illumination) * r, terminatorLit: illumination >= 0.5 }
}
function fixed3(x) { return Number(x).toFixed(3) }

// ---- Day and night ----

function dayNightReady(note, stretches, dayStart, dayEnd) {
    return note === "" && !!stretches && stretches.length > 0 && dayEnd > dayStart
}
// The sun's rise and set as lines that hold both times whole within `room` px: one line in full
// words, else in short words, else a line each. `widthOf(text)` is a text's width at its smallest size.
function riseSetLines(riseText, setText, room, widthOf) {
    var full = "Sunrise " + riseText + "  \u00b7  Sunset " + setText
    if (widthOf(full) <= room) return [full]
    var brief = "rise " + riseText + "  \u00b7  set " + setText
    if (widthOf(brief) <= room) return [brief]
    return ["Sunrise " + riseText, "Sunset " + setText]
}
function dayNightTexts(riseText, setText, zoneText) {
    return nonEmpty(["Sunrise " + riseText + "  \u00b7  Sunset " + setText, zoneText])
}

// "Sunrise in 16 h 12 min" with its hours shorter, "Sunrise in 16h 12m", for a line too
// narrow for the whole words: the figures stay.
function shortHours(text) {
    return String(text).replace(/(\d+) h (\d+) min$/, "$1h $2m").replace(/(\d+) min$/, "$1m")
}
