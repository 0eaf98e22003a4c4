// Pure rules of the timeline strip: its scale, flings, play, and the marks on its track.
// The strip binds to these; tests call them directly.
.pragma library

function isNum(v) {
    return typeof v === "number" && isFinite(v)
}

// Pixels per millimetre from what the screen reports: a sane value whatever it says.
function pixelsPerMm(density) {
    var d = Number(density)
    if (!(d > 0) || !isFinite(d)) d = 3.8
    return Math.min(12, Math.max(2.5, d))
}

function pixelsPerHour(ppm, fine) {
    return 20 * ppm * (fine ? 60 : 1)
}

// The time a finger's width covers on the track.
function fingerSeconds(ppm, pph) {
    return Math.max(10 * ppm, 36) / pph * 3600
}

// One step of a fling: the move in pixels and the next speed; null when it has stopped.
function flingStep(speed) {
    if (Math.abs(speed) < 40) return null
    return { move: speed * 0.03, speed: speed * 0.94 }
}

// Whether a release flings: a quick last move.
function flings(msSinceMove, speed) {
    return msSinceMove < 80 && Math.abs(speed) > 300
}

// The offset where play ends: the forecast's end while the wind is drawn, else the latest offset.
function playEnd(windWanted, forecast, latestOffset, nowS) {
    if (windWanted && forecast && isNum(forecast.last_unix))
        return Math.max(0, Math.min(latestOffset, forecast.last_unix - nowS))
    return latestOffset
}

function lastArrival(plan) {
    var best = null
    var a = plan && plan.arrivals ? plan.arrivals : []
    for (var i = 0; i < a.length; ++i)
        if (isNum(a[i]) && (best === null || a[i] > best)) best = a[i]
    return best
}

// Where a play that starts at offset stops: at the trip's end when it starts before it.
function playStop(offset, arriveOffset, end) {
    if (arriveOffset !== null && arriveOffset !== undefined && offset < arriveOffset - 60)
        return Math.min(arriveOffset, end)
    return end
}

function playStep(fine, fast) {
    return (fine ? 6 : 360) * (fast ? 4 : 1)
}

function firstKnown(arrivals) {
    for (var i = 0; i < arrivals.length; ++i)
        if (isNum(arrivals[i])) return i
    return -1
}

// Which route points get a mark, so that marks a finger apart do not pile up; the first and
// the last known are always drawn.
function drawnPoints(arrivals, gap) {
    var drawn = []
    var lastDrawn = -1, firstDrawn = -1, lastKnown = -1
    for (var i = 0; i < arrivals.length; ++i) {
        drawn.push(false)
        if (!isNum(arrivals[i])) continue
        lastKnown = i
        if (lastDrawn < 0 || arrivals[i] >= arrivals[lastDrawn] + gap) {
            drawn[i] = true
            if (firstDrawn < 0) firstDrawn = i
            lastDrawn = i
        }
    }
    if (lastKnown >= 0 && !drawn[lastKnown]) {
        drawn[lastKnown] = true
        if (lastDrawn !== firstDrawn) drawn[lastDrawn] = false
    }
    return drawn
}

// [start, end] of the trip in Unix seconds, or null without known arrivals.
function routeSpan(plan) {
    var a = plan && plan.arrivals ? plan.arrivals : []
    var first = null, last = null
    for (var i = 0; i < a.length; ++i) {
        if (!isNum(a[i])) continue
        if (first === null) first = a[i]
        last = a[i]
    }
    if (first === null) return null
    var start = isNum(plan.leave_unix) ? Math.min(plan.leave_unix, first) : first
    return [start, last]
}

// The trip's leave time after the grip moved it: never before now.
function tripShift(movedS, nowS, leaveUnix) {
    return Math.max(nowS - leaveUnix, movedS)
}

// The leave time sent on release: on the nearest 5-minute mark, halves up.
function leaveMark(unix) {
    return Math.floor(unix / 300 + 0.5) * 300
}

function present(v) {
    return v !== undefined && v !== null
}

// Close passes within the alarm distance and the next hour, a finger apart at least; a pass
// dropped for crowding makes the one kept red when it alarms.
function passes(ships, limit, nowS, gap) {
    var found = []
    for (var i = 0; i < (ships ? ships.length : 0); ++i) {
        var s = ships[i]
        if (!s || !isNum(s.cpa_m) || !isNum(s.tcpa_s)) continue
        if (s.cpa_m > limit || s.tcpa_s > 3600 || present(s.aton)) continue
        found.push({ mmsi: s.mmsi, at: nowS + s.tcpa_s, alarm: !!s.alarm || present(s.alarm_in_s) })
    }
    found.sort(function(a, b) { return a.at - b.at })
    var kept = []
    for (var j = 0; j < found.length; ++j) {
        var last = kept.length ? kept[kept.length - 1] : null
        if (!last || found[j].at >= last.at + gap) kept.push(found[j])
        else if (found[j].alarm) last.alarm = true
    }
    return kept
}

function windStep(samples) {
    if (!samples || samples.length < 2) return 300
    return Math.max(60, samples[1].t - samples[0].t)
}

// The wind band: one piece per run of one colour, cut to the trip.
function windPieces(samples, step, span, colourOf) {
    var out = []
    if (!samples || !samples.length || !span) return out
    for (var i = 0; i < samples.length; ++i) {
        var w = samples[i]
        var t0 = Math.max(w.t, span[0])
        var t1 = Math.min(w.t + step, span[1])
        if (t1 <= t0) continue
        var c = String(colourOf(w.kn))
        var prev = out.length ? out[out.length - 1] : null
        if (prev && prev.c === c && Math.abs(t0 - prev.t1) <= 1) prev.t1 = t1
        else out.push({ t0: t0, t1: t1, c: c })
    }
    return out
}

function sampleAt(samples, step, t) {
    var i = Math.round((t - samples[0].t) / step)
    return samples[Math.max(0, Math.min(samples.length - 1, i))]
}

// Arrows for how the wind blows across the boat: about one each three hours of a leg, none on
// a leg too short on screen.
function windArrows(samples, step, plan, span, pph, roomPx) {
    var out = []
    if (!samples || !samples.length || !span) return out
    var first = samples[0].t, last = samples[samples.length - 1].t
    var ends = [isNum(plan.leave_unix) ? plan.leave_unix : first]
    var a = plan.arrivals || []
    for (var i = 0; i < a.length; ++i)
        if (isNum(a[i])) ends.push(a[i])
    for (var k = 0; k + 1 < ends.length; ++k) {
        var len = ends[k + 1] - ends[k]
        if (len / 3600 * pph < roomPx) continue
        var n = Math.max(1, Math.round(len / 10800))
        for (var m = 0; m < n; ++m) {
            var t = ends[k] + len * (m + 0.5) / n
            if (t < first - 900 || t > last + 900) continue
            out.push({ t: t, w: sampleAt(samples, step, t) })
        }
    }
    return out
}

// How far the arrow turns from pointing up: the boat heads right along the strip.
function arrowTurn(from, heading) {
    return from - heading + 270
}
