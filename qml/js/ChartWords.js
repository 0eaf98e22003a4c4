.pragma library
.import "Geodesy.js" as Geo
// The chart manager's words and arithmetic: sizes, counts, statuses, the job's progress line,
// the area of the map and the coverage outlines. Pure functions that the page and the tests call.

function known(v) { return v !== undefined && v !== null }

// Decimal megabytes: "under 0.1 MB", one decimal below 10 MB, whole ones (halves up) above.
function sizeText(bytes) {
    var mb = (Number(bytes) || 0) / 1e6
    if (mb < 0.1) return "under 0.1 MB"
    if (mb < 10) return mb.toFixed(1) + " MB"
    return Math.floor(mb + 0.5) + " MB"
}

function chartsText(n) { return n === 1 ? "1 chart" : (Number(n) || 0) + " charts" }

function statusText(status) {
    if (status === "current") return "On this device"
    if (status === "missing") return "Not downloaded"
    if (status === "update") return "Update available"
    return "Withdrawn: don't rely on it"
}

// The share of the job done, 0 to 1, or -1 when the job counts no bytes.
function jobFraction(job) {
    if (!job || !(job.bytes_total > 0)) return -1
    return Math.min(1, Math.max(0, (Number(job.bytes_done) || 0) / job.bytes_total))
}

// The progress line of a job. `fraction`, when given, is the share to show instead of the
// job's own (the page holds it so that it never runs backwards).
function jobText(job, fraction) {
    if (!job) return ""
    if (job.phase === "checking") return "Checking NOAA for new charts…"
    var f = known(fraction) && fraction >= 0 && job.bytes_total > 0 ? Math.min(1, fraction) : jobFraction(job)
    var pct = f >= 0 ? " " + Math.floor(100 * f + 1e-9) + "%" : ""
    if (job.kind === "upgrade") return "Updating your charts to show more detail…" + pct
    if (job.kind === "remove" && job.phase !== "building") return "Removing charts…"
    if (job.phase === "building") return "Preparing the charts for the map…" + pct
    var total = Number(job.total) || 0
    if (!job.current || total <= 0) return job.phase === "installing" ? "Installing charts…" : "Downloading charts…"
    // The chart being worked on is one of the total, also while the job stays at a failed one.
    var at = Math.min(total, Math.max(0, Number(job.done) || 0) + 1)
    return (job.phase === "installing" ? "Installing " : "Downloading ") + job.current + " (" + at + " of " + total + ")"
}

// What the action bar says while no job runs.
function hereText(cs) {
    cs = cs || {}
    var count = Number(cs.get_count) || 0
    if (count > 0) {
        var updates = Number(cs.updates) || 0
        var what = updates > 0 && updates === count ? (updates === 1 ? "1 update" : updates + " updates")
                                                     : chartsText(count) + " to get"
        return what + " · " + sizeText(cs.get_size)
    }
    if (!cs.groups || cs.groups.length === 0) return "No charts here: NOAA charts cover US waters"
    // On the device is not on the map: without a chart set nothing here draws.
    // The second line says why (a chart that can't be read, a full device).
    if (unreadableCell(cs) !== "" || ((Number(cs.installed_count) || 0) > 0 && !cs.chartset))
        return "Charts here can't be shown"
    return "All charts here are on this device"
}

function actionText(cs, busy) {
    if (busy) return "Stop"
    var count = Number(cs && cs.get_count) || 0
    var updates = Number(cs && cs.updates) || 0
    return updates > 0 && updates === count ? "Update" : "Get"
}

// The installed cell that stops the chart set being built, when the core says which: its own
// field, else the name in the reader's message.
function unreadableCell(cs) {
    if (!cs) return ""
    if (typeof cs.unreadable_cell === "string" && cs.unreadable_cell !== "") return cs.unreadable_cell
    var e = typeof cs.last_error === "string" ? cs.last_error : ""
    if (e.indexOf("couldn't read the chart") < 0 && e.indexOf("can't be read") < 0) return ""
    var m = /cells\/([A-Z0-9]{8})\//.exec(e) || /\b([A-Z]{2}[1-6][A-Z0-9]{5})\b/.exec(e)
    return m ? m[1] : ""
}

// A charts folder the device can read but not write: the core says so in its message, and
// every job (get, update, remove, check) is refused with it.
function readOnly(cs) {
    var e = cs && typeof cs.last_error === "string" ? cs.last_error : ""
    return /^The charts folder [\s\S]* can't be written to, so the charts on this device are shown as they are/.test(e)
}

// The title of that cell's chart, as the remove button names it.
function unreadableTitle(cs) {
    var name = unreadableCell(cs)
    if (name === "") return ""
    return typeof cs.unreadable_title === "string" && cs.unreadable_title !== "" && cs.unreadable_cell === name
        ? cs.unreadable_title : name
}

// ---- Web Mercator (512-pixel tiles)
function worldSize(zoom) { return 512 * Math.pow(2, zoom) }
function mercX(lon) { return (lon + 180) / 360 }
function mercY(lat) {
    var s = Math.sin(lat * Math.PI / 180)
    return 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)
}
function lonOf(x) { return x * 360 - 180 }
function latOf(y) { return Math.atan(sinh(Math.PI * (1 - 2 * y))) * 180 / Math.PI }
function sinh(v) { return (Math.exp(v) - Math.exp(-v)) / 2 }

// The area for a visible area and its centre: the box when the view holds it, else the view;
// clamped to the globe, never wrapped.
function areaOf(visible, centre, boxNm, boxed) {
    var a = visible.slice()
    if (boxed)
        a = Geo.boxAroundNm(centre[1], centre[0], boxNm, boxNm)
    return [Math.max(-180, a[0]), Math.max(-85, a[1]), Math.min(180, a[2]), Math.min(85, a[3])]
}

// ---- Outlines across 180°
// A ring crosses 180° when its longitudes lie beyond 90° on both sides and none between 90°W
// and 90°E; read as it stands it would span the whole world.
function crossesDateLine(ring) {
    var east = false, west = false
    for (var i = 0; i < ring.length; ++i) {
        var x = ring[i][0]
        if (x > 90) east = true
        else if (x < -90) west = true
        else return false
    }
    return east && west
}

// The part of a ring on one side of the line x = at (keepBelow: x ≤ at).
function clipRing(ring, at, keepBelow) {
    function inside(p) { return keepBelow ? p[0] <= at : p[0] >= at }
    var out = []
    for (var i = 0; i < ring.length; ++i) {
        var a = ring[i], b = ring[(i + 1) % ring.length]
        if (inside(a)) out.push(a)
        if (inside(a) !== inside(b)) {
            var t = (at - a[0]) / (b[0] - a[0])
            out.push([at, a[1] + t * (b[1] - a[1])])
        }
    }
    if (out.length > 0) out.push(out[0])
    return out.length >= 4 ? out : null
}

// The ring as one or two rings within ±180°: one across 180° is cut there.
function worldRings(ring) {
    if (!ring || ring.length < 3 || !crossesDateLine(ring)) return [ring]
    var open = ring.slice(0, ring.length - 1)
    var unwrapped = open.map(function (p) { return [p[0] < 0 ? p[0] + 360 : p[0], p[1]] })
    var east = clipRing(unwrapped, 180, true)
    var west = clipRing(unwrapped, 180, false)
    var out = []
    if (east) out.push(east)
    if (west) out.push(west.map(function (p) { return [p[0] - 360, p[1]] }))
    return out
}

// The coverage GeoJSON with every outline that crosses 180° cut there; other text unchanged.
function coverageForMap(text) {
    if (!text) return '{"type":"FeatureCollection","features":[]}'
    var doc
    try { doc = JSON.parse(text) } catch (e) { return '{"type":"FeatureCollection","features":[]}' }
    if (!doc || !Array.isArray(doc.features)) return '{"type":"FeatureCollection","features":[]}'
    var changed = false, out = []
    for (var i = 0; i < doc.features.length; ++i) {
        var f = doc.features[i]
        var g = f && f.geometry
        if (!g || g.type !== "Polygon" || !Array.isArray(g.coordinates) || !g.coordinates[0] || !crossesDateLine(g.coordinates[0])) {
            out.push(f)
            continue
        }
        changed = true
        var parts = worldRings(g.coordinates[0])
        for (var k = 0; k < parts.length; ++k)
            out.push({ type: "Feature", properties: f.properties, geometry: { type: "Polygon", coordinates: [parts[k]] } })
    }
    return changed ? JSON.stringify({ type: "FeatureCollection", features: out }) : text
}
