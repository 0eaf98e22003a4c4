.pragma library
.import "Geodesy.js" as Geo
// One object shared by every chart view: the saved views chart tiles have written since the
// program started that the setting does not show yet (by view name).
var written = {}

// A saved view text split into numbers (an empty text gives one part).
function parse(text) { return String(text || "").split(",").map(Number) }

// The "dashboards.views" object, {} when unset or not JSON.
function readAll(text) {
    try {
        var v = JSON.parse(text || "{}")
        return v && typeof v === "object" && !Array.isArray(v) ? v : {}
    } catch (e) {
        return {}
    }
}

// The views object to write for one tile's text: entries the setting now shows are dropped
// from `written`; the rest are kept in, so tiles writing in one go do not lose each other's.
function merged(settingText, name, text) {
    var all = readAll(settingText)
    for (var k in written)
        if (all[k] === written[k])
            delete written[k]
    for (var k2 in written)
        all[k2] = written[k2]
    written[name] = text
    all[name] = text
    return all
}

// Whether a new view differs enough from the last saved one to be written.
function worthSaving(last, v, exact, isHome) {
    if (!last)
        return true
    if (!isHome && last[4] !== v[4])
        return true
    if (exact) {
        for (var i = 0; i < v.length; ++i)
            if (!(Math.abs((last[i] || 0) - v[i]) <= 0.000001))
                return true
        return false
    }
    // Longitude shortened at the new view's latitude.
    return Geo.flatDistanceM(last[0], last[1], v[0], v[1], Geo.lonScale(v[0])) >= 500 || Math.abs(v[2] - last[2]) >= 0.5 || v[3] !== last[3]
}

function text(v, isHome) {
    var t = v[0].toFixed(5) + "," + v[1].toFixed(5) + "," + v[2].toFixed(2) + "," + v[3]
    return isHome ? t : t + "," + v[4]
}
