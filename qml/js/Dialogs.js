.pragma library
.import "Geodesy.js" as Geo
// The rules of the window's dialogs over the chart: the speed worked out from positions, the
// route dialog's words, the saved track's words and the view that shows saved things whole.
// Each takes plain values (and the formatter object `f`, the window or a test's stand-in).

function known(v) { return v !== undefined && v !== null }

// The positions of the last 15 s with a new one appended, as a new list: [ms, lat, lon]. They
// are kept in the order they came, so the old ones are all at its head.
function keepFixes(fixes, nowMs, lat, lon) {
    var all = fixes || [], first = 0
    while (first < all.length && nowMs - all[first][0] > 15000) ++first
    var kept = all.slice(first)
    kept.push([nowMs, lat, lon])
    return kept
}

// Knots from the oldest to the newest position; NaN over less than 5 s.
function fixSpeed(fixes) {
    if (!fixes || fixes.length < 2) return NaN
    var a = fixes[0], b = fixes[fixes.length - 1]
    var dt = (b[0] - a[0]) / 1000
    if (!(dt >= 5)) return NaN
    return Geo.flatDistanceM(a[1], a[2], b[1], b[2]) / dt * 3600 / 1852
}

// The speed dialog's rows: [{label, value}].
function speedRows(f, c) {
    var rows = [
        { label: "Speed (" + f.speedSource + ")", value: isFinite(f.shownSpeed) ? f.speedText(f.shownSpeed) : "—" },
        { label: "Course over ground (COG)", value: isNaN(c.cogDeg) ? "—" : f.bearingText(c.cogDeg) }
    ]
    if (f.routeFollowing) {
        var eta = f.route ? f.route.final_eta_s : 0
        rows.push({ label: "Arrival at the end of the route (route point " + f.wps.length + ")",
                    value: eta ? "ETA " + f.clockText(eta) + "  ·  " + f.durationText(eta) : "—" })
    }
    return rows
}

// The route dialog's status line: {text, colour}; an empty text shows no line.
function routeStatus(justSaved, justReloaded, linked, unsaved) {
    if (justSaved && !unsaved) return { text: "Saved.", colour: "#5b6670" }
    if (justReloaded && !unsaved) return { text: "Reloaded.", colour: "#5b6670" }
    if (linked && unsaved) return { text: "Changed since it was saved.", colour: "#b45309" }
    return { text: "", colour: "#5b6670" }
}

function clearQuestion(linked, unsaved, points) {
    if (!linked) return "Clear all " + points + " route points? They aren't saved, so this can't be undone."
    if (unsaved) return "Clear the route from the chart? It stays in Storage, but the changes since you saved it are lost."
    return "Clear the route from the chart? It stays in Storage."
}

// A row's schema definition and value: the settings' value, else the definition's default, else 0.
function schemaDef(schema, key) {
    for (var i = 0; schema && i < schema.length; ++i) if (schema[i] && schema[i].key === key) return schema[i]
    return null
}
function settingValue(settings, def, key) {
    var v = settings ? settings[key] : undefined
    if (known(v)) return Number(v)
    if (def && known(def["default"])) return Number(def["default"])
    return 0
}

// The recording chip's words.
function chipText(f, rec, asked, now) {
    if (asked) return "Stop and save the track?"
    var r = rec || {}
    var length = known(r.length_m) ? r.length_m : 0
    var elapsed = known(r.start_unix) && r.start_unix ? Math.max(0, now - r.start_unix) : 0
    return "Recording track · " + f.nmText(length) + " · " + f.durationText(elapsed)
}

function trackSummary(f, t) {
    if (!t) return ""
    var s = f.nmText(known(t.length_m) ? t.length_m : 0)
    if (t.start_unix && t.end_unix) s += " · " + f.durationText(t.end_unix - t.start_unix)
    return s + ". It's in Storage, under this name:"
}

// What the core's answer to "track_stop" is, once it has given one: {kind: "saved", id},
// {kind: "failed", text}, {kind: "short"}, or null while it is still being worked on.
// `ids` are the saved tracks' ids now; `wait` holds what was seen at Confirm: known (the ids
// then, as a set), points (recorded so far), error (the saved-things error then) and ended (the
// recording has been seen to end since).
function trackStopAnswer(wait, ids, recording, savedError) {
    for (var i = 0; ids && i < ids.length; ++i)
        if (wait.known[ids[i]] !== true) return { kind: "saved", id: ids[i] }
    var failed = String(savedError || "").indexOf("Couldn't save the track") === 0
    // A failed save keeps the recording open; its error is new, or follows the recording's end.
    if (failed && recording && (wait.ended || savedError !== wait.error)) return { kind: "failed", text: savedError }
    // Under two points the core keeps nothing, and says nothing.
    if (!recording && wait.points < 2 && !failed) return { kind: "short" }
    return null
}

// The centre and zoom that show bounds [south, west, north, east] whole.
function boundsView(b, viewAcross) {
    var lat = (b[0] + b[2]) / 2
    var span = Math.max(b[2] - b[0], (b[3] - b[1]) * Math.cos(lat * Math.PI / 180)) * 60 * 1.3 + 0.3
    var zoom = Math.min(16, Math.max(3, viewAcross(span, lat)))
    return { lat: lat, lon: (b[1] + b[3]) / 2, span: span, zoom: zoom }
}

function utcOffsetMin() { return -new Date().getTimezoneOffset() }
