.pragma library
// Helpers shared by the Qt Quick tests of the user interface.

// Runs a timer's action now, as if its interval had passed: false (and nothing done) when the
// timer is not running. A single-shot timer stops first, as it would on its own.
function fire(timer) {
    if (!timer.running)
        return false
    if (!timer.repeat)
        timer.running = false
    timer.triggered()
    return true
}

// The last command sent with the given "cmd", parsed, or null.
function lastSent(feed, cmd) {
    var list = feed.sent(cmd)
    return list.length > 0 ? list[list.length - 1] : null
}

// A state document with the given sections filled in; settings "ready" unless told otherwise.
function state(sections, settings) {
    var doc = { settings: { ready: true, values: settings || {} } }
    for (var k in sections)
        doc[k] = sections[k]
    return JSON.stringify(doc)
}

// The vessel section of a boat at a position, with a course and speed when given.
function vessel(lat, lon, cog, sog, stale) {
    var v = { position: { value: { lat: lat, lon: lon }, stale: !!stale } }
    if (cog !== undefined && cog !== null) {
        v.cog_true_deg = { value: cog }
        v.orientation = { deg: cog, source: "cog", uncertain: false }
    }
    if (sog !== undefined && sog !== null)
        v.sog_knots = { value: sog }
    return v
}

// Web Mercator, for checking the chart's own conversions independently.
function mercX(lon) { return (lon + 180) / 360 }
function mercY(lat) {
    var s = Math.sin(lat * Math.PI / 180)
    return 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)
}
