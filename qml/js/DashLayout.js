.pragma library
.import "Geodesy.js" as Geo
// The dashboard layout library: grid arithmetic, the tile types and their sizes, placement,
// the starting dashboards, value names and groups, and the text and geometry helpers that the
// dashboard page and its tiles share. Pure functions and constant tables: nothing here sees an
// item, a setting or the core, and no function changes its arguments.

var CELL_MM = 10

// type: [min w, min h, usual w, usual h]
var KIND_TABLE = [
    ["chart", 6, 4, 8, 6], ["number", 2, 2, 3, 2], ["percent", 2, 2, 3, 2], ["wind", 2, 2, 4, 4],
    ["direction", 2, 2, 4, 4], ["bars", 3, 3, 6, 4], ["position", 3, 2, 5, 3], ["tide", 3, 3, 4, 4],
    ["engine", 4, 2, 6, 3], ["battery", 3, 3, 4, 4], ["anchor", 4, 4, 5, 5], ["timeline", 6, 2, 12, 2],
    ["clock", 2, 2, 3, 2], ["sun", 3, 2, 4, 3], ["moon", 3, 3, 4, 3], ["sunpath", 3, 2, 5, 3],
    ["daylight", 4, 2, 6, 2], ["tidetimes", 3, 2, 4, 4], ["current", 3, 3, 4, 3], ["tidedepth", 2, 2, 3, 2],
    ["eta", 3, 2, 4, 3], ["timer", 3, 3, 4, 4], ["follow", 2, 1, 3, 2], ["text", 2, 1, 4, 2],
    ["image", 2, 2, 4, 4], ["plotter", 4, 3, 6, 4], ["welcome", 4, 3, 7, 5]
]
var TYPES = KIND_TABLE.map(function (r) { return r[0] })
var KINDS = (function () {
    var k = {}
    KIND_TABLE.forEach(function (r) { k[r[0]] = { min: [r[1], r[2]], size: [r[3], r[4]] } })
    return k
})()
var SHAPE_SIZES = {
    wind: { strip: [8, 3], half: [6, 4], compass: [5, 6] },
    direction: { tape: [8, 3] },
    tide: { curve: [6, 4] }
}
var DIRECTION_PAIRS = {
    "navigation.headingTrue": "navigation.courseOverGroundTrue",
    "navigation.courseOverGroundTrue": "navigation.headingTrue",
    "navigation.headingMagnetic": "navigation.courseOverGroundMagnetic",
    "navigation.courseOverGroundMagnetic": "navigation.headingMagnetic"
}

var FALLBACK_VALUES = ["navigation.speedOverGround", "navigation.courseOverGroundTrue",
                       "environment.depth.belowTransducer", "navigation.headingTrue"]
var DEFAULT_VALUES = ["environment.depth.belowTransducer", "environment.depth.belowKeel",
                      "environment.depth.belowSurface", "environment.wind.speedApparent",
                      "environment.wind.speedTrue", "navigation.speedThroughWater",
                      "navigation.speedOverGround", "navigation.headingTrue", "environment.water.temperature"]
var USUAL_NAMES = {
    "navigation.speedOverGround": "Speed over ground",
    "navigation.courseOverGroundTrue": "Course over ground",
    "navigation.headingTrue": "Heading",
    "environment.depth.belowTransducer": "Depth"
}
var USUAL_SHORT = {
    "navigation.speedOverGround": "SOG",
    "navigation.courseOverGroundTrue": "COG",
    "navigation.headingTrue": "HDG",
    "environment.depth.belowTransducer": "DBT"
}
var GROUPS = ["Navigation", "Wind", "Depth", "Water", "Weather and cabin", "Engine",
              "Batteries and power", "Tanks", "Steering", "This plotter", "Other"]
var MAX_BARS = 10
var MOST_DASHBOARDS = 20

function num(v) { return typeof v === "number" && isFinite(v) }
// Halves upwards (JavaScript's Math.round already does this).
function roundUp(v) { return Math.floor(v + 0.5) }

// ---- cells and sizes

function kind(type) {
    return Object.prototype.hasOwnProperty.call(KINDS, type) ? KINDS[type] : { min: [1, 1], size: [2, 2] }
}
function sizeFor(type, shape) {
    var s = SHAPE_SIZES[type]
    if (s && Object.prototype.hasOwnProperty.call(s, shape)) return s[shape].slice()
    return kind(type).size.slice()
}
function directionShape(path) { return String(path || "").indexOf("heading") >= 0 ? "card" : "rose" }
function directionAlso(path) { return DIRECTION_PAIRS[path] || "" }

function grid(width, height, pxPerMm) {
    var cell = Math.max(1, CELL_MM * pxPerMm)
    var cols = Math.max(1, Math.floor(width / cell))
    var rows = Math.max(1, Math.floor(height / cell))
    return { cols: cols, rows: rows, cellW: width / cols, cellH: height / rows }
}
function tilesOf(layout) { return layout && layout.tiles && layout.tiles.length !== undefined ? layout.tiles : [] }
function fullGrid(screen, layout) {
    var cols = screen.cols, rows = screen.rows
    tilesOf(layout).forEach(function (t) {
        cols = Math.max(cols, t.x + t.w)
        rows = Math.max(rows, t.y + t.h)
    })
    return { cols: cols, rows: rows, cellW: screen.cellW, cellH: screen.cellH }
}
function reach(layout) {
    var cols = 1, rows = 1
    tilesOf(layout).forEach(function (t) {
        cols = Math.max(cols, t.x + t.w)
        rows = Math.max(rows, t.y + t.h)
    })
    return [cols, rows]
}
function stretches(screen, layout) {
    if (!layout || !layout.tiles || !layout.tiles.length) return false
    var r = reach(layout)
    return r[0] < screen.cols || r[1] < screen.rows
}
function stretchedGrid(screen, layout) {
    var r = reach(layout), full = fullGrid(screen, layout)
    var across = r[0] < screen.cols, down = r[1] < screen.rows
    return {
        cols: across ? r[0] : full.cols,
        rows: down ? r[1] : full.rows,
        cellW: across ? screen.cellW * screen.cols / r[0] : screen.cellW,
        cellH: down ? screen.cellH * screen.rows / r[1] : screen.cellH
    }
}
function clampOffset(o, full, screen) {
    var x = o && num(o[0]) ? roundUp(o[0]) : 0
    var y = o && num(o[1]) ? roundUp(o[1]) : 0
    return [Math.max(0, Math.min(x, full.cols - screen.cols)), Math.max(0, Math.min(y, full.rows - screen.rows))]
}

// ---- placement

function overlaps(a, b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h
}
function free(tiles, cols, rows, x, y, w, h, ignore) {
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > cols || y + h > rows) return false
    var r = { x: x, y: y, w: w, h: h }
    for (var i = 0; i < tiles.length; i++) {
        var t = tiles[i]
        if (ignore !== undefined && t.id === ignore) continue
        if (overlaps(t, r)) return false
    }
    return true
}
// Where a tile of that size may stand with the tapped cell as one of its corners, or null.
function placeAt(tiles, cols, rows, x, y, w, h) {
    var spots = [[x, y], [x - w + 1, y], [x, y - h + 1], [x - w + 1, y - h + 1]]
    for (var i = 0; i < spots.length; i++)
        if (free(tiles, cols, rows, spots[i][0], spots[i][1], w, h)) return { x: spots[i][0], y: spots[i][1], w: w, h: h }
    return null
}
// The place of a new tile at the tapped cell, from its usual size down to its smallest, or null.
function placeNew(tiles, cols, rows, type, shape, x, y) {
    var k = kind(type), start = sizeFor(type, shape)
    for (var s = 0; ; s++) {
        var w = Math.max(k.min[0], start[0] - s), h = Math.max(k.min[1], start[1] - s)
        var p = placeAt(tiles, cols, rows, x, y, w, h)
        if (p) return p
        if (w === k.min[0] && h === k.min[1]) return null
    }
}
function fits(tiles, cols, rows, type, x, y) {
    var k = kind(type)
    return placeAt(tiles, cols, rows, x, y, k.min[0], k.min[1]) !== null
}
function layoutOf(dash) {
    if (!dash || !dash.layouts || !dash.layouts.length) return null
    return dash.layouts[dash.layouts.length - 1]
}
function copyTile(t) {
    var c = {}
    for (var k in t) c[k] = t[k]
    return c
}
function deepCopy(v) { return v === undefined ? undefined : JSON.parse(JSON.stringify(v)) }
function withTiles(dash, cols, rows, tiles) {
    var d = deepCopy(dash)
    var c = cols, r = rows
    tiles.forEach(function (t) { c = Math.max(c, t.x + t.w); r = Math.max(r, t.y + t.h) })
    d.layouts = [{ cols: c, rows: r, tiles: tiles.map(function (t) { return deepCopy(t) }) }]
    return d
}
function placeOf(t, cols, rows) {
    if (t.x >= cols || t.y >= rows) return "out"
    if (t.x + t.w > cols || t.y + t.h > rows) return "cut"
    return "in"
}
function shrunkToFit(t, cols, rows) {
    var c = copyTile(t)
    c.w = Math.max(1, Math.min(t.w, cols - t.x))
    c.h = Math.max(1, Math.min(t.h, rows - t.y))
    return c
}

// ---- the starting dashboards

function familyOf(path) {
    if (path.indexOf(".depth.") >= 0) return "depth"
    if (path.indexOf(".wind.") >= 0) return "wind"
    return path
}
function defaultValues(paths) {
    var taken = [], families = {}
    paths = paths || []
    DEFAULT_VALUES.forEach(function (p) {
        if (taken.length >= 2 || paths.indexOf(p) < 0 || families[familyOf(p)]) return
        families[familyOf(p)] = true
        taken.push(p)
    })
    return taken.length ? taken : ["navigation.speedOverGround"]
}
function makeDefault(cols, rows, paths, names, shorts) {
    names = names || {}
    shorts = shorts || {}
    var values = defaultValues(paths)
    var tiles = []
    function add(t) { t.id = "t" + (tiles.length + 1); tiles.push(t) }
    function number(p, x, y, w, h) {
        add({ type: "number", x: x, y: y, w: w, h: h, label: "", path: p,
              name: names[p] ? names[p] : nameFromPath(p),
              short: shorts[p] ? shorts[p] : (USUAL_SHORT[p] || "") })
    }
    var colW = Math.max(4, roundUp(cols * 0.32))
    if (cols - colW >= 6 && rows >= 4) {
        add({ type: "chart", x: 0, y: 0, w: cols - colW, h: rows })
        var numH = Math.max(2, Math.min(4, Math.floor(rows / 4)))
        var count = Math.min(values.length, Math.floor((rows - 3) / numH))
        for (var i = 0; i < count; i++) number(values[i], cols - colW, i * numH, colW, numH)
        if (rows - count * numH >= 3) add({ type: "welcome", x: cols - colW, y: count * numH, w: colW, h: rows - count * numH })
    } else {
        var welcomeH = rows >= 9 && cols >= 4 ? Math.max(3, Math.floor(rows * 0.3)) : 0
        var chartH = rows - 2 - welcomeH
        if (chartH >= 4 && cols >= 6) add({ type: "chart", x: 0, y: 0, w: cols, h: chartH })
        else chartH = 0
        if (chartH + 2 <= rows) {
            var across = Math.min(values.length, Math.max(1, Math.floor(cols / 2)))
            var each = Math.floor(cols / across)
            for (var j = 0; j < across; j++) {
                var w = j === across - 1 ? cols - j * each : each
                if (w >= 1) number(values[j], j * each, chartH, w, 2)
            }
        }
        if (welcomeH > 0) add({ type: "welcome", x: 0, y: rows - welcomeH, w: cols, h: welcomeH })
    }
    // A grid too small for anything placed above keeps only what fits on it.
    tiles = tiles.filter(function (t) { return t.w >= 1 && t.h >= 1 && t.x + t.w <= cols && t.y + t.h <= rows && placeOk(t) })
    return { id: "default", name: "Default", made: true, layouts: [{ cols: cols, rows: rows, tiles: tiles }] }
}
function placeOk(t) { return t.x >= 0 && t.y >= 0 }
function anchoringDashboard() {
    return {
        id: "anchoring", name: "Anchoring",
        style: { background: "tiles", labels: "full", layout: "far", size: "fill" },
        layouts: [{ cols: 26, rows: 16, tiles: [
            { id: "t1", type: "anchor", x: 0, y: 0, w: 12, h: 10, chart: true, label: "" },
            { id: "t2", type: "direction", x: 12, y: 0, w: 6, h: 8, label: "Wind from", name: "Wind from (magnetic)",
              path: "environment.wind.directionMagnetic", shape: "rose", short: "TWD M", also: "" },
            { id: "t3", type: "chart", x: 18, y: 0, w: 8, h: 10,
              layers: { ais: true, currents: false, tides: true, wind: false },
              follow_buttons: false, layers_button: false, route: false, route_bar: false, speed: false,
              timeline_button: false, zoom_buttons: false },
            { id: "t4", type: "tide", x: 0, y: 10, w: 15, h: 4, shape: "curve", label: "" },
            { id: "t5", type: "number", x: 12, y: 8, w: 6, h: 2, label: "", name: "Depth",
              path: "environment.depth.belowTransducer", short: "DBT" },
            { id: "t6", type: "timeline", x: 0, y: 14, w: 26, h: 2 },
            { id: "t7", type: "sun", x: 15, y: 10, w: 11, h: 4, shape: "nautical", zone: "boat", label: "" }
        ] }]
    }
}

// ---- names, groups, ids and lists

function nameFromPath(path) {
    if (Object.prototype.hasOwnProperty.call(USUAL_NAMES, path)) return USUAL_NAMES[path]
    var parts = String(path || "").split(".").filter(function (p) { return p !== "" && !/^[0-9]+(\.[0-9]+)?$/.test(p) })
    var s = parts.slice(-2).join(" ").replace(/([A-Z])/g, " $1").toLowerCase().replace(/ +/g, " ").trim()
    return s.length ? s.charAt(0).toUpperCase() + s.slice(1) : ""
}
function groupOf(path) {
    var p = String(path || "")
    function starts(s) { return p.indexOf(s) === 0 }
    if (starts("environment.plotter.") || starts("environment.rpi.")) return "This plotter"
    if (starts("navigation.")) return "Navigation"
    if (starts("environment.wind.")) return "Wind"
    if (starts("environment.depth.")) return "Depth"
    if (starts("environment.water.") || starts("environment.current")) return "Water"
    if (starts("environment.")) return "Weather and cabin"
    if (starts("propulsion.")) return "Engine"
    if (starts("electrical.")) return "Batteries and power"
    if (starts("tanks.")) return "Tanks"
    if (starts("steering.")) return "Steering"
    return "Other"
}
function words(s) { return String(s || "").toUpperCase().split(/[^A-Z0-9]+/).filter(function (w) { return w !== "" }) }
function isAbbreviation(short, name) {
    var sw = words(short), nw = words(name)
    return sw.length > 0 && sw.some(function (w) { return nw.indexOf(w) < 0 })
}
function limitText(limit) {
    if (!limit || !limit.side) return "No highlight"
    return (limit.side === "below" ? "Below " : "Above ") + roundUp(Number(limit.level)) + " %"
}
function barLabel(name) {
    var s = String(name || "")
    var cut = s.replace(/ (current )?level$/i, "").replace(/ state of charge$/i, "")
    return cut.length ? cut : s
}
function suggestLimit(path) {
    var p = String(path || "")
    if (p.indexOf("tanks.wasteWater.") === 0 || p.indexOf("tanks.blackWater.") === 0) return { side: "above", level: 80 }
    if (p.indexOf("tanks.") === 0) return { side: "below", level: 25 }
    if (p.indexOf("electrical.batteries.") === 0 && /stateOfCharge$/.test(p)) return { side: "below", level: 50 }
    if (p.indexOf("propulsion.") === 0 && /engineLoad$/.test(p)) return { side: "above", level: 90 }
    return null
}
function firstFree(prefix, items) {
    var ids = {}
    ;(items || []).forEach(function (t) { if (t) ids[t.id] = true })
    for (var n = 1; ; n++) if (!ids[prefix + n]) return prefix + n
}
function newTileId(tiles) { return firstFree("t", tiles) }
function newDashId(dashes) { return firstFree("d", dashes) }
function moved(dashes, id, by) {
    var out = dashes.slice()
    var i = -1
    for (var k = 0; k < out.length; k++) if (out[k].id === id) { i = k; break }
    if (i < 0) return out
    var j = Math.max(0, Math.min(out.length - 1, i + by))
    if (j === i) return out
    var d = out.splice(i, 1)[0]
    out.splice(j, 0, d)
    return out
}
function freeName(name, taken) {
    var base = String(name || "").trim().slice(0, 40)
    if (base === "") base = "Dashboard"
    if (taken.indexOf(base) < 0) return base
    for (var n = 2; ; n++) {
        var end = " (" + n + ")"
        var c = base.slice(0, 40 - end.length) + end
        if (taken.indexOf(c) < 0) return c
    }
}
function withImported(dashes, incoming) {
    var out = dashes.slice(), added = 0
    ;(incoming || []).forEach(function (d) {
        if (out.length >= MOST_DASHBOARDS) return
        var c = deepCopy(d)
        c.id = newDashId(out)
        c.name = freeName(c.name, out.map(function (x) { return x.name }))
        delete c.made
        delete c.hidden
        out.push(c)
        added++
    })
    return { list: out, added: added, skipped: (incoming || []).length - added }
}
function madeOn(dash) {
    var l = layoutOf(dash)
    if (!l) return null
    var mm = Math.sqrt(l.cols * l.cols + l.rows * l.rows) * CELL_MM
    return { cols: l.cols, rows: l.rows, inches: roundUp(mm / 25.4), tiles: tilesOf(l).length }
}

// ---- positions, anchor geometry, sun and moon, graph history

function pad(n, width) {
    var s = String(n)
    while (s.length < width) s = "0" + s
    return s
}
// Fixed decimals with halves away from zero.
function fixed(v, d) {
    var f = Math.pow(10, d)
    var r = Math.round(Math.abs(v) * f + 1e-9) / f
    return (v < 0 && r !== 0 ? "-" : "") + r.toFixed(d)
}
function positionText(v, isLat, fmt) {
    if (typeof v !== "number" || isNaN(v)) return "--"
    var side = isLat ? (v < 0 ? "S" : "N") : (v < 0 ? "W" : "E")
    var a = Math.abs(v), dw = isLat ? 2 : 3
    if (fmt === "dd") return a.toFixed(5) + "° " + side
    var deg = Math.floor(a)
    if (fmt === "dms") {
        var secs = Math.round((a - deg) * 36000) / 10
        if (secs >= 3600) { deg += 1; secs -= 3600 }
        var m = Math.floor(secs / 60), s = secs - m * 60
        var st = s.toFixed(1)
        if (s < 10) st = "0" + st
        return pad(deg, dw) + "°" + pad(m, 2) + "′" + st + "″ " + side
    }
    var min = Math.round((a - deg) * 60000) / 1000
    if (min >= 60) { deg += 1; min -= 60 }
    var mt = min.toFixed(3)
    if (min < 10) mt = "0" + mt
    return pad(deg, dw) + "°" + mt + "′ " + side
}
function parseCoord(text, isLat) {
    var t = String(text || "").trim().toUpperCase()
    if (t === "") return NaN
    var sides = t.match(/[NSEW]/g) || []
    var neg = false
    if (sides.length > 1) return NaN
    if (sides.length === 1) {
        var c = sides[0]
        if (isLat ? (c === "E" || c === "W") : (c === "N" || c === "S")) return NaN
        var at = t.indexOf(c)
        if (at !== 0 && at !== t.length - 1) return NaN
        if (c === "S" || c === "W") neg = true
        t = t.replace(c, " ")
    }
    var m = /^\s*-/.exec(t)
    if (m) {
        if (neg) return NaN
        neg = true
        t = t.replace("-", " ")
    }
    t = t.replace(/,/g, ".").replace(/[°º'′’"″”:]/g, " ").trim()
    if (!/^[0-9]+(\.[0-9]+)?( +[0-9]+(\.[0-9]+)?){0,2}$/.test(t)) return NaN
    var parts = t.split(/ +/)
    for (var i = 0; i < parts.length - 1; i++) if (parts[i].indexOf(".") >= 0) return NaN
    var nums = parts.map(Number)
    if (nums.length > 1 && nums[1] >= 60) return NaN
    if (nums.length > 2 && nums[2] >= 60) return NaN
    var v = nums[0] + (nums.length > 1 ? nums[1] / 60 : 0) + (nums.length > 2 ? nums[2] / 3600 : 0)
    if (v > (isLat ? 90 : 180)) return NaN
    return neg ? -v : v
}
// [east, north] metres of (lat, lon) from the first position, in the plane touching the earth there.
function anchorOffset(anchorLat, anchorLon, lat, lon) { return Geo.offsetM(anchorLat, anchorLon, lat, lon) }
function anchorSpan(radius, farthest) { return Math.max(radius * 1.15, farthest * 1.1, 1) }
function bowUp(offset, bowDeg) {
    var b = bowDeg * Math.PI / 180, x = offset[0], y = offset[1]
    return [x * Math.cos(b) - y * Math.sin(b), x * Math.sin(b) + y * Math.cos(b)]
}
// The position `metres` along the great circle leaving (lat, lon) on `bearingDeg` true.
function movedBy(lat, lon, bearingDeg, metres) { return Geo.movedBy(lat, lon, bearingDeg, metres) }
function eventIn(events, kind, from, to) {
    if (!events) return NaN
    for (var i = 0; i < events.length; i++) {
        var e = events[i]
        if (e.kind === kind && e.unix >= from && e.unix < to) return e.unix
    }
    return NaN
}
function nextSunEvent(events, now) {
    if (!events) return null
    for (var i = 0; i < events.length; i++) {
        var e = events[i]
        if ((e.kind === "sunrise" || e.kind === "sunset") && e.unix > now) return e
    }
    return null
}
function moonName(age) {
    var a = age - Math.floor(age)
    function near(p) { return Math.abs(a - p) <= 0.034 }
    if (near(0) || near(1)) return "New moon"
    if (near(0.25)) return "First quarter"
    if (near(0.5)) return "Full moon"
    if (near(0.75)) return "Last quarter"
    if (a < 0.25) return "Waxing crescent"
    if (a < 0.5) return "Waxing gibbous"
    if (a < 0.75) return "Waning gibbous"
    return "Waning crescent"
}
function sunPathIn(path, from, step, start, end) {
    if (!path || !path.length || !(step > 0)) return []
    function at(t) {
        var i = Math.floor((t - from) / step)
        if (i < 0 || i + 1 >= path.length) return NaN
        var f = (t - from - i * step) / step
        return path[i] + (path[i + 1] - path[i]) * f
    }
    var a = at(start), b = at(end)
    if (isNaN(a) || isNaN(b)) return []
    var out = [{ t: start, alt: a }]
    for (var i = 0; i < path.length; i++) {
        var t = from + i * step
        if (t > start && t < end) out.push({ t: t, alt: path[i] })
    }
    out.push({ t: end, alt: b })
    return out
}
function lightAt(alt) {
    if (alt > -0.833) return "day"
    if (alt > -6) return "civil"
    if (alt > -12) return "nautical"
    return "night"
}
function lightStretches(samples) {
    if (!samples || !samples.length) return []
    var out = [{ light: lightAt(samples[0].alt), from: samples[0].t, to: samples[0].t }]
    var edges = [-0.833, -6, -12]
    for (var i = 1; i < samples.length; i++) {
        var p = samples[i - 1], s = samples[i]
        var cross = []
        edges.forEach(function (h) {
            var opposite = (p.alt - h) * (s.alt - h) < 0
            if (opposite || (s.alt === h && p.alt !== h))
                cross.push(p.t + (s.t - p.t) * (h - p.alt) / (s.alt - p.alt))
        })
        cross.sort(function (a, b) { return a - b })
        function altAt(t) { return s.t === p.t ? s.alt : p.alt + (s.alt - p.alt) * (t - p.t) / (s.t - p.t) }
        for (var j = 0; j < cross.length; j++) {
            var next = j + 1 < cross.length ? (cross[j] + cross[j + 1]) / 2 : s.t
            var light = lightAt(j + 1 < cross.length ? altAt(next) : s.alt)
            var open = out[out.length - 1]
            if (light !== open.light) {
                open.to = cross[j]
                out.push({ light: light, from: cross[j], to: cross[j] })
            }
        }
        out[out.length - 1].to = s.t
    }
    return out
}
function highestOf(samples) {
    var best = null
    ;(samples || []).forEach(function (s) { if (best === null || s.alt > best.alt) best = s })
    return best
}
function hoursText(seconds) {
    var m = Math.max(0, roundUp(seconds / 60))
    if (m >= 60) return Math.floor(m / 60) + " h " + (m % 60) + " min"
    return m + " min"
}
function newHistory(everys) {
    var h = { lastMs: 0, n: 0, rings: {}, acc: {} }
    everys.forEach(function (e) { h.rings[e] = []; h.acc[e] = { sum: 0, sin: 0, cos: 0, k: 0 } })
    return h
}
// nowMs is a monotonic clock: a wall-clock jump would otherwise freeze the graph or fill it.
function sampleHistory(h, x, nowMs, everys, points, angle) {
    var steps = h.lastMs === 0 ? 1 : roundUp((nowMs - h.lastMs) / 1000)
    if (steps < 1) return
    steps = Math.min(steps, everys[everys.length - 1] * points)
    h.lastMs = h.lastMs === 0 ? nowMs : h.lastMs + steps * 1000
    for (var s = 0; s < steps; s++) {
        var v = s === steps - 1 || steps <= 5 ? x : NaN
        h.n += 1
        for (var i = 0; i < everys.length; i++) {
            var e = everys[i], a = h.acc[e]
            if (num(v)) {
                if (angle) { a.sin += Math.sin(v); a.cos += Math.cos(v) } else a.sum += v
                a.k += 1
            }
            if (h.n % e === 0) {
                var ring = h.rings[e]
                ring.push(a.k === 0 ? NaN : angle ? Math.atan2(a.sin, a.cos) : a.sum / a.k)
                if (ring.length > points) ring.shift()
                h.acc[e] = { sum: 0, sin: 0, cos: 0, k: 0 }
            }
        }
    }
}

// ---- adding a tile and choosing its value

var ADD_CATEGORIES = [
    { id: "number", title: "Single number", types: ["number"] },
    { id: "percent", title: "Single percentage", types: ["percent"] },
    { id: "bars", title: "Multiple percentages", types: ["bars"] },
    { id: "tools", title: "Tools", types: ["anchor", "chart", "timeline", "timer"] },
    { id: "clock", title: "Clock", types: ["clock", "sun", "sunpath", "daylight", "moon", "eta", "follow", "timer"] },
    { id: "direction", title: "Direction", types: ["direction", "position"] },
    { id: "systems", title: "Systems", types: ["engine", "battery", "plotter"] },
    { id: "yours", title: "Text and pictures", types: ["text", "image"] },
    { id: "environment", title: "Environment", types: ["tide", "tidetimes", "tidedepth", "current", "wind"] }
]
var ADD_TITLES = {
    number: "Number", percent: "Percentage", bars: "Percentages", anchor: "Anchor alarm", timeline: "Timeline",
    chart: "Chart", clock: "Clock", sun: "Sunrise and sunset", sunpath: "Sun path", daylight: "Day and night",
    moon: "Moon", eta: "Arrival time", timer: "Timer", direction: "Direction", position: "Position",
    engine: "Engine", battery: "Battery", tide: "Tide", wind: "Wind", plotter: "This plotter", text: "Text",
    image: "Picture", tidetimes: "Tide times", current: "Current", tidedepth: "Depth with tide", follow: "Follow route"
}
var VALUE_KINDS = ["number", "percent", "direction", "bars"]

// How many values a new tile of that kind can be set to show.
function valueCount(type, values) {
    var pct = type === "percent" || type === "bars"
    var paths = (values || []).filter(function (v) { return !pct || v.kind === "percent" }).map(function (v) { return v.path })
    if (type === "number") FALLBACK_VALUES.forEach(function (p) { if (paths.indexOf(p) < 0) paths.push(p) })
    return paths.length
}
function valueCountText(n) {
    return n === 0 ? "None sent yet" : n === 1 ? "1 value to choose from" : n + " values to choose from"
}

// The rows of the value list for a tile of kind `valueFor`: what the boat sends (of the kind the
// tile shows), then the usual values it does not send yet, searched and ordered.
function valueRows(values, valueFor, search, sort) {
    var pct = valueFor === "percent" || valueFor === "bars", dir = valueFor === "direction"
    var rows = []
    ;(values || []).forEach(function (v) {
        if (pct && v.kind !== "percent") return
        if (dir && v.kind !== "bearing") return
        rows.push({ path: v.path, name: v.name || nameFromPath(v.path), short: v.short || "" })
    })
    if (!pct) {
        var usual = dir ? ["navigation.headingTrue", "navigation.courseOverGroundTrue"] : FALLBACK_VALUES
        usual.forEach(function (p) {
            if (!rows.some(function (r) { return r.path === p })) rows.push({ path: p, name: nameFromPath(p), short: USUAL_SHORT[p] || "" })
        })
    }
    rows.forEach(function (r, i) { r.group = groupOf(r.path); r.order = i })
    var s = String(search || "").trim().toLowerCase()
    if (s !== "") rows = rows.filter(function (r) { return (r.name + " " + r.short + " " + r.path).toLowerCase().indexOf(s) >= 0 })
    if (sort === "az") rows.sort(function (a, b) { return a.name.localeCompare(b.name) || a.order - b.order })
    else if (sort === "group") rows.sort(function (a, b) { return GROUPS.indexOf(a.group) - GROUPS.indexOf(b.group) || a.order - b.order })
    return rows
}
