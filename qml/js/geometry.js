.pragma library
.import "Geodesy.js" as Geodesy
// Screen and position conversions of a chart view (Web Mercator, 512-pixel tiles, the map
// turned by its bearing), and the small pieces of arithmetic the chart's camera, requests and
// overlays share. Pure functions, so tests call them directly.

var EARTH = 40075016.686
var DEG = Math.PI / 180

function mercX(lon) { return (lon + 180) / 360 }
function mercY(lat) {
    var s = Math.sin(lat * DEG)
    return 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)
}
function lonOfX(x) { return 360 * x - 180 }
function latOfY(y) {
    var t = Math.PI * (1 - 2 * y)
    return Math.atan(0.5 * (Math.exp(t) - Math.exp(-t))) / DEG
}

// cam: {lat, lon, zoom, bearing (degrees), width, height}
function screenToLatLon(cam, x, y) {
    var w = 512 * Math.pow(2, cam.zoom), b = (cam.bearing || 0) * DEG
    var dx = x - cam.width / 2, dy = y - cam.height / 2
    var mx = mercX(cam.lon) + (dx * Math.cos(b) - dy * Math.sin(b)) / w
    var my = mercY(cam.lat) + (dx * Math.sin(b) + dy * Math.cos(b)) / w
    return [latOfY(my), lonOfX(mx)]
}

function latLonToScreen(cam, lat, lon) {
    var w = 512 * Math.pow(2, cam.zoom), b = (cam.bearing || 0) * DEG
    var mx = (mercX(lon) - mercX(cam.lon)) * w, my = (mercY(lat) - mercY(cam.lat)) * w
    return Qt.point(cam.width / 2 + mx * Math.cos(b) + my * Math.sin(b),
                    cam.height / 2 - mx * Math.sin(b) + my * Math.cos(b))
}

function metresPerPixel(lat, zoom) {
    return EARTH * Math.cos(lat * DEG) / (512 * Math.pow(2, zoom))
}

// Flat-earth metres between two [lat, lon].
function flatMetres(a, b) { return Geodesy.flatDistanceM(a[0], a[1], b[0], b[1]) }

function pixelsBetween(a, b, zoom) { return flatMetres(a, b) / metresPerPixel(a[0], zoom) }

// The four screen corners (top-left, top-right, bottom-left, bottom-right) as [lat, lon],
// longitudes kept within 180 degrees of the middle so a view across the date line does not go
// round the world.
function viewCorners(cam) {
    var mid = screenToLatLon(cam, cam.width / 2, cam.height / 2)[1]
    var pts = [[0, 0], [cam.width, 0], [0, cam.height], [cam.width, cam.height]]
    var world = 512 * Math.pow(2, cam.zoom)
    var wide = Math.sqrt(cam.width * cam.width + cam.height * cam.height) >= world - 1
    return pts.map(function (p, i) {
        var ll = screenToLatLon(cam, p[0], p[1])
        if (wide)
            return [ll[0], i % 2 === 0 ? mid - 180 : mid + 180]
        return [ll[0], mid + ((ll[1] - mid + 540) % 360 + 360) % 360 - 180]
    })
}

// The signed short way from a to b, −180…180.
function shortWay(a, b) { return (((b - a) % 360) + 540) % 360 - 180 }

// One smoothing step of the course the map is turned to: NaN shown takes the course.
function smoothCourse(shown, course) {
    if (isNaN(course))
        return shown
    if (isNaN(shown))
        return course
    var off = shortWay(shown, course)
    if (Math.abs(off) > 30 || Math.abs(off) < 0.5)
        return course
    var v = ((shown + off / 3) % 360 + 360) % 360
    return Math.round(v * 10) / 10
}

// The zoom at which nm nautical miles span a side of the given pixels at a latitude.
function zoomAcross(nm, lat, side) {
    var mpp = nm * 1852 / Math.max(1, side)
    return Math.log(EARTH * Math.cos(lat * DEG) / (512 * mpp)) / Math.LN2
}

// How far below the middle the boat sits in course up.
function boatBelow(height, zoom) { return height * 0.25 * Math.min(1, Math.max(0, (zoom - 12) / 3)) }

// The point `metres` ahead of [lat, lon] along a bearing.
function ahead(lat, lon, metres, bearing) {
    return Geodesy.flatMoved(lat, lon, metres * Math.sin(bearing * DEG), metres * Math.cos(bearing * DEG))
}

// Where the north marker's centre goes on a map of w × h turned by bearing (degrees).
function northPlace(w, h, bearing, routeBarShift, size, rightEdge) {
    var b = bearing * DEG, dx = -Math.sin(b), dy = -Math.cos(b)
    var left = size, top = size + routeBarShift, right = (rightEdge === undefined ? w - 80 : rightEdge) - size / 2, bottom = h - 100 - size / 2
    var across = dx > 1e-6 ? (right - w / 2) / dx : dx < -1e-6 ? (left - w / 2) / dx : 1e9
    var down = dy > 1e-6 ? (bottom - h / 2) / dy : dy < -1e-6 ? (top - h / 2) / dy : 1e9
    var reach = Math.max(0, Math.min(across, down))
    return { x: w / 2 + dx * reach, y: h / 2 + dy * reach, dx: dx, dy: dy, reach: reach }
}

// Current arrows thinned so that no two kept lie within `spacing` pixels at the zoom: the
// strongest kept first, slack last.
function thinCurrents(text, zoom, spacing) {
    var doc
    try { doc = JSON.parse(text) } catch (e) { return text }
    if (!doc || !Array.isArray(doc.features))
        return text
    var strength = function (f) {
        var p = f.properties || {}
        return p.trend === "slack" ? -1 : (Number(p.kn) || 0)
    }
    var feats = doc.features.slice().sort(function (a, b) { return strength(b) - strength(a) })
    var world = 512 * Math.pow(2, zoom), cells = {}, kept = []
    for (var i = 0; i < feats.length; ++i) {
        var g = feats[i].geometry
        if (!g || !g.coordinates || g.coordinates.length < 2)
            continue
        var px = mercX(g.coordinates[0]) * world, py = mercY(g.coordinates[1]) * world
        var cx = Math.floor(px / spacing), cy = Math.floor(py / spacing), near = false
        for (var ox = -1; ox <= 1 && !near; ++ox)
            for (var oy = -1; oy <= 1 && !near; ++oy) {
                var list = cells[(cx + ox) + "," + (cy + oy)] || []
                for (var j = 0; j < list.length; ++j)
                    if (Math.hypot(list[j][0] - px, list[j][1] - py) < spacing) { near = true; break }
            }
        if (near)
            continue
        var key = cx + "," + cy
        cells[key] = (cells[key] || []).concat([[px, py]])
        kept.push(feats[i])
    }
    doc.features = kept
    return JSON.stringify(doc)
}

// The polyline a route drag shows: pts with the dragged point replaced, inserted or appended.
function shownPoints(pts, kind, index, at) {
    if (kind === "move" && index >= 0 && index < pts.length) {
        var m = pts.slice(); m[index] = at; return m
    }
    if (kind === "insert" && index >= 0) {
        var i = pts.slice(); i.splice(index, 0, at); return i
    }
    if (kind === "add")
        return pts.concat([at])
    return pts
}

// The tip of the end stub: 70 px on from `from` along prev → from.
function stubTip(from, prev) {
    var dx = from.x - prev.x, dy = from.y - prev.y, len = Math.max(1e-6, Math.hypot(dx, dy))
    return Qt.point(from.x + dx / len * 70, from.y + dy / len * 70)
}
