.pragma library
// The explanation panel's and the watched ships' rules that need no items: placement, the
// words of each section, and the tide's restatements put into the chart entries. `f` is the
// window (its formatting functions).

function known(v) { return v !== undefined && v !== null }
function isNumber(v) { return typeof v === "number" && isFinite(v) }

// ---- watched ships

// A watched ship's standing in a few words.
function figure(s, f) {
    if (!s) return ""
    if (s.lost) return "not heard for " + f.durationText(s.age_s)
    if (known(s.cpa_m)) return f.nmText(s.cpa_m) + " in " + f.durationText(s.tcpa_s)
    if (known(s.distance_m)) return f.nmText(s.distance_m) + " away"
    return ""
}
function shipName(s) {
    if (s && s.name) return String(s.name)
    if (s && s.kind) return String(s.kind)
    return "Unknown ship"
}
function watchWidth(chartW, chartH) { return chartW >= chartH ? Math.min(400, 0.45 * chartW) : chartW - 24 }

// ---- placement of the panel
// chart, stage: {x, y, width, height}; listH: the watched-ships list's height, or -1 while it is
// hidden; keyY: the wind key's top edge, or -1 while it is hidden; contentH: what the panel
// holds (header, actions, list content) + 12.
function placement(chart, stage, onChartPage, listH, keyY, contentH) {
    var side = chart.width >= chart.height && (onChartPage || 0.45 * chart.width >= 320)
    var below = side && listH >= 0 ? listH + 8 : 0
    var width = side ? Math.min(400, 0.45 * chart.width) : Math.min(stage.width - 24, Math.max(320, chart.width - 24))
    var x = Math.max(stage.x + 12, Math.min(chart.x + 12, stage.x + stage.width - width - 12))
    var keyRoom = side && keyY >= 0 ? chart.y + chart.height - keyY + 8 - 12 : 0
    var limit = side ? chart.height - 24 - below - keyRoom : Math.max(0.5 * chart.height, Math.min(240, stage.height - 24))
    var height = Math.max(0, Math.min(limit, contentH))
    var y = side ? chart.y + 12 + below : Math.max(stage.y + 12, chart.y + chart.height - height - 12)
    return { side: side, below: below, width: width, x: x, y: y, limit: limit, height: height }
}

// ---- the action block

// The three figure boxes of a tapped route point, each {big, small}.
function pointBoxes(onTrip, tripArrival, plan, index, fromBoat, speedMps, f) {
    if (onTrip) {
        var along = plan && plan.along_m ? plan.along_m[index] : undefined
        return [{ big: f.dayAndTime(tripArrival), small: "arrive" },
                { big: isNumber(along) ? f.nmText(along) : "—", small: "along the trip" },
                { big: f.durationText(tripArrival - (plan ? plan.leave_unix : NaN)), small: "after leaving" }]
    }
    var d = fromBoat ? fromBoat.distance_m : undefined
    var b = fromBoat ? fromBoat.bearing_deg : undefined
    var third = { big: "—", small: "time" }
    if (isNumber(d) && speedMps > 0.15) {
        var t = d / speedMps
        third = { big: f.durationText(t), small: "ETA " + f.clockText(t) }
    }
    return [{ big: isNumber(d) ? f.nmText(d) : "—", small: "distance" },
            { big: isNumber(b) ? f.bearingText(b) : "—", small: "bearing" },
            third]
}

// ---- boat, marker and track

// What a marker is called in commands between a tap and the command: the place and the time
// it was dropped, the same key the core keeps cleared markers by. Its index can change.
function markerKey(m) {
    if (!m || !isNumber(m.lat) || !isNumber(m.lon)) return ""
    return m.lat.toFixed(7) + " " + m.lon.toFixed(7) + " " + Math.round(m.at_unix || 0)
}
function markerIndex(markers, key) {
    if (!key || !markers) return -1
    for (var i = 0; i < markers.length; ++i) if (markerKey(markers[i]) === key) return i
    return -1
}
function markerDetails(m, f) {
    var label = f.markerLabel(m.icon)
    var head = f.markerName(m) !== label ? label + ". " : ""
    return head + "Dropped " + f.pastTime(m.at_unix) + " at " + f.positionText(m.lat, m.lon)
}
function trackSummary(t, f) {
    var parts = ["Track", f.nmText(t.length_m || 0)]
    if (isNumber(t.start_unix) && isNumber(t.end_unix)) parts.push(f.durationText(t.end_unix - t.start_unix))
    if (isNumber(t.start_unix)) parts.push(f.pastTime(t.start_unix))
    return parts.join(" · ")
}
function trackById(tracks, id) {
    if (!id || !tracks) return null
    for (var i = 0; i < tracks.length; ++i) if (String(tracks[i].id) === id) return tracks[i]
    return null
}

// ---- current and tide

function currentRunning(c) { return !!c && isNumber(c.kn) && Math.abs(c.kn) >= (c.slack_kn || 0) }
function currentNow(c, f) {
    var t = f.currentWords(c)
    if (!currentRunning(c)) return t
    return t + ", toward " + f.bearingText(c.kn > 0 ? c.flood_deg : c.ebb_deg)
}
function currentDepth(c) { return "Current " + (c && c.depth ? c.depth + " below the surface" : "near the surface") }
function tideHeightLine(t, f) {
    if (!t || !isNumber(t.height_m)) return "—"
    var s = f.tideHeightText(t.height_m)
    if (t.next) s += t.next.high ? ", rising" : ", falling"
    return s
}
function tideNextLine(t, f) {
    if (!t || !t.next) return ""
    return (t.next.high ? "High " : "Low ") + f.tideHeightText(t.next.height_m) + " at " + f.dayAndTime(t.next.unix)
}
function tideNote(t) {
    var s = "Heights above chart datum (the chart's depths are measured from it). A prediction: wind and pressure move the real tide."
    if (t && t.follows) s += " Worked out from " + t.follows + "."
    return s
}

// ---- wind

function windHeading(w, routePoint, f) {
    var s = "Wind forecast (" + (w && w.model ? w.model : "GFS") + (w && w.resolution ? ", " + w.resolution : "") + ")"
    if (routePoint && routePoint.arrival) s += " on arrival, " + f.dayAndTime(routePoint.arrival)
    return s
}
function windFromWords(deg) { return "from " + (((Math.round(deg) % 360) + 360) % 360) + "° true" }

// ---- chart entries with the tide

function texts(list) { return (list || []).map(String) }
function matching(records, entry, within) {
    return (records || []).filter(function (r) {
        return r && r.what === entry.title && r.charted !== undefined && within.indexOf(String(r.charted)) >= 0
    })
}
// The callout box's lines: its headline, the tide's clearances for this entry, the rest.
function calloutLines(entry, tide) {
    var callout = texts(entry.callout)
    var within = callout.concat(texts(entry.lines)).join(" ")
    var tideTexts = tide ? matching(tide.clearances, entry, within).map(function (r) { return String(r.text) }) : []
    return callout.slice(0, 1).concat(tideTexts, callout.slice(1))
}
// The entry's lines with the tide's dangers put in after the line that holds the first one's
// charted figure (before them all when no single line holds it).
function entryLines(entry, tide) {
    var lines = texts(entry.lines)
    var found = tide ? matching(tide.dangers, entry, lines.join(" ")) : []
    if (found.length === 0) return lines
    var extra = found.map(function (r) { return String(r.text) })
    var first = String(found[0].charted)
    for (var i = 0; i < lines.length; ++i)
        if (lines[i].indexOf(first) >= 0) return lines.slice(0, i + 1).concat(extra, lines.slice(i + 1))
    return extra.concat(lines)
}
