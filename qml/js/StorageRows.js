.pragma library
// Pure helpers of the Storage page: counts and sizes in words, the search and the sort of the
// chart titles (the saved lists are searched and sorted by the bridge), the detail lines of its
// rows, and what a dashboard was made on.

// "1 route", "0 routes", "2 charts": the plural is always the noun and "s".
function counted(n, what) {
    return n === 1 ? "1 " + what : n + " " + what + "s"
}

// Sizes in decimal units (1 MB = 1,000,000 bytes).
function sizeText(bytes) {
    var b = Number(bytes)
    if (b >= 1e9) return (b / 1e9).toFixed(1) + " GB"
    var mb = b / 1e6
    if (!(mb >= 0.1)) return "under 0.1 MB"
    if (mb < 10) return mb.toFixed(1) + " MB"
    return Math.floor(mb + 0.5) + " MB"
}

function searchKey(search) {
    return String(search || "").trim().toLowerCase()
}

// Names in the locale's order, letter case aside first ("bayside" before "Home" even where the
// locale is plain C).
function nameOrder(a, b) {
    var x = String(a), y = String(b)
    var c = x.toLowerCase().localeCompare(y.toLowerCase())
    return c !== 0 ? c : x.localeCompare(y)
}

// The chart titles listed: the search on titles, by size (largest first unless `up`; equal
// sizes by title A to Z) or by name.
function chartRows(onDevice, search, sortBy, up) {
    var q = searchKey(search)
    var rows = (onDevice || []).filter(function (c) {
        return q === "" || String(c.title).toLowerCase().indexOf(q) >= 0
    })
    var d = up ? 1 : -1
    rows.sort(function (a, b) {
        if (sortBy === "name") return d * nameOrder(a.title, b.title)
        var s = Number(a.size || 0) - Number(b.size || 0)
        return s !== 0 ? d * s : nameOrder(a.title, b.title)
    })
    return rows
}

// A sort button tapped: the same sort again turns round; another starts A to Z for names,
// newest (or largest) first otherwise.
function sortAfter(by, current, up) {
    if (by === current) return { by: by, up: !up }
    return { by: by, up: by === "name" }
}

function joined(parts) {
    return parts.filter(function (p) { return p !== "" && p !== undefined && p !== null }).join(" · ")
}

function isSet(t) { return t !== undefined && t !== null && Number(t) !== 0 && !isNaN(Number(t)) }

function routeDetails(r, app) {
    var n = Number(r.points || 0)
    return joined([app.nmText(Number(r.length_m || 0)), n === 1 ? "1 route point" : n + " route points",
                   isSet(r.saved_unix) ? "saved " + app.pastTime(Number(r.saved_unix)) : ""])
}

// A list as a plain script array of its items: a list from the core (or a part of its state)
// makes each item anew at every look at it, a cost paid here once.
function plain(list) {
    var n = list ? list.length : 0
    var out = new Array(n)
    for (var i = 0; i < n; ++i) out[i] = list[i]
    return out
}

// A list view's model for `rows`: as many empty slots, a new list at each change (so that the
// view starts its rows anew, as for a new list of items), the rows read by their index. A list
// of items as the model would be copied whole at each change, every item made a map and back,
// where the view reads only the rows in sight.
function slots(rows) {
    return new Array(rows ? rows.length : 0)
}

// Keys as a set (an object whose members are the keys, true), for look-ups in constant time.
// Plain objects: a property of the page keeps no object made without a prototype.
function keySet(keys) {
    var set = {}
    for (var i = 0; keys && i < keys.length; ++i) set[keys[i]] = true
    return set
}
// How many of `keys` are in `set`.
function countIn(keys, set) {
    var n = 0
    for (var i = 0; keys && i < keys.length; ++i) if (set[keys[i]] === true) ++n
    return n
}

function trackDetails(t, app) {
    var both = isSet(t.start_unix) && isSet(t.end_unix)
    return joined([app.nmText(Number(t.length_m || 0)),
                   both ? app.durationText(Number(t.end_unix) - Number(t.start_unix)) : "",
                   isSet(t.start_unix) ? app.pastTime(Number(t.start_unix)) : ""])
}

function markerDetails(m, app) {
    var label = app.markerLabel(m.icon)
    return joined([app.markerName(m) !== label ? label : "",
                   isSet(m.at_unix) ? app.pastTime(Number(m.at_unix)) : "",
                   app.positionText(Number(m.lat), Number(m.lon))])
}

// What a dashboard was made on: its shown (last) arrangement's grid, the diagonal in inches of a
// screen of that many 10 mm cells, rounded, and its tiles; null without an arrangement.
var CELL_MM = 10
var MOST_DASHBOARDS = 20
function madeOn(dash) {
    if (!dash || !dash.layouts || dash.layouts.length === 0) return null
    var l = dash.layouts[dash.layouts.length - 1]
    var cols = Number(l.cols), rows = Number(l.rows)
    return { cols: cols, rows: rows, inches: Math.round(Math.sqrt(cols * cols + rows * rows) * CELL_MM / 25.4),
             tiles: (l.tiles || []).length }
}

function dashDetails(d) {
    var made = madeOn(d)
    if (!made) return ""
    return (d.made ? "Made for this screen" : builtOn(made)) + " · " + counted(made.tiles, "tile")
}

function builtOn(made) {
    return "Built on a " + made.cols + " \u00d7 " + made.rows + " grid (about a " + made.inches + "\u2033 screen)"
}

// The local date as yyyy-MM-dd.
function dateStamp(date) {
    function two(n) { return n < 10 ? "0" + n : "" + n }
    return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate())
}

// This device's offset from UTC in minutes, east positive.
function utcOffsetMin(date) {
    return -(date || new Date()).getTimezoneOffset()
}

// What of an import preview can be added, as keys "kind:index" in the file's order: every
// dashboard, markers not kept here already, routes and tracks of two points or more.
function addable(f, kind) {
    var list = f && f[kind + "s"] ? f[kind + "s"] : []
    var keys = []
    for (var i = 0; i < list.length; ++i) {
        var it = list[i]
        if (kind === "dashboard" || (kind === "marker" ? it.here !== true : Number(it.points) >= 2))
            keys.push(kind + ":" + i)
    }
    return keys
}

// The place's name in the places list.
function placeName(p) {
    if (!p) return ""
    if (p.kind === "device") return "This device"
    var n = p.kind === "sd" ? "SD card" : "USB drive"
    return p.label ? n + " " + p.label : n
}
