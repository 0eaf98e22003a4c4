.pragma library
// Distances, bearings and short moves on a spherical Earth, and the charts' flat plane: the
// twin of the core's geodesy helper, on the same sphere and plane, so that what the screen
// works out agrees with the core.

var DEG = Math.PI / 180
var RAD = 180 / Math.PI
var MEAN_EARTH_RADIUS_M = 6371008.8

// Flat earth within a chart's reach: metres per degree of latitude, and per degree of
// longitude that times the cosine of a latitude; the plane keeps at least MIN_LON_SCALE.
var METRES_PER_DEGREE = 111320
var MIN_LON_SCALE = 0.01

function lonScale(lat) { return Math.cos(lat * DEG) }
function lonScaleHeld(lat) { return Math.max(lonScale(lat), MIN_LON_SCALE) }

// Chart areas are sized in nautical miles on the same plane: 60 to a degree of latitude.
var NM_PER_DEGREE = 60
// Nautical miles across `lonSpan` degrees of longitude at `lat`, and along `latSpan` of latitude.
function nmEastWest(lonSpan, lat) { return lonSpan * NM_PER_DEGREE * lonScale(lat) }
function nmNorthSouth(latSpan) { return latSpan * NM_PER_DEGREE }
// The box [west, south, east, north] `ewNm` by `nsNm` nautical miles centred on (lat, lon).
function boxAroundNm(lat, lon, ewNm, nsNm) {
    var halfLat = nsNm / NM_PER_DEGREE / 2, halfLon = ewNm / NM_PER_DEGREE / lonScaleHeld(lat) / 2
    return [lon - halfLon, lat - halfLat, lon + halfLon, lat + halfLat]
}

// [east, north] metres of (lat, lon) from (lat0, lon0) on the flat plane: plain differences of
// degrees (longitude ones the short way round), longitude ones times `scale` (the cosine of lat0 unless given).
function flatOffsetM(lat0, lon0, lat, lon, scale) {
    var k = scale === undefined ? lonScale(lat0) : scale
    // The short way round: a point just across the antimeridian is near, not a world away.
    var dlon = lon - lon0
    if (dlon > 180) dlon -= 360
    else if (dlon < -180) dlon += 360
    return [dlon * METRES_PER_DEGREE * k, (lat - lat0) * METRES_PER_DEGREE]
}
function flatDistanceM(lat0, lon0, lat, lon, scale) {
    var o = flatOffsetM(lat0, lon0, lat, lon, scale)
    return Math.sqrt(o[0] * o[0] + o[1] * o[1])
}
// The way back: the [lat, lon] `east` and `north` metres from (lat0, lon0).
function flatMoved(lat0, lon0, east, north, scale) {
    var k = scale === undefined ? lonScale(lat0) : scale
    return [lat0 + north / METRES_PER_DEGREE, lon0 + east / (METRES_PER_DEGREE * k)]
}

// The angle at the Earth's centre between two positions (haversine), in radians.
function centralAngle(lat1, lon1, lat2, lon2) {
    var p1 = lat1 * DEG, p2 = lat2 * DEG
    var s1 = Math.sin((p2 - p1) / 2), s2 = Math.sin((lon2 - lon1) * DEG / 2)
    var root = Math.sqrt(s1 * s1 + Math.cos(p1) * Math.cos(p2) * s2 * s2)
    return 2 * Math.asin(root > 1 ? 1 : root)
}

// Great-circle metres, on the mean sphere unless another radius is given.
function distanceM(lat1, lon1, lat2, lon2, radiusM) {
    return (radiusM === undefined ? MEAN_EARTH_RADIUS_M : radiusM) * centralAngle(lat1, lon1, lat2, lon2)
}

// The initial great-circle course in degrees true, within [0, 360); 0 for identical points.
function initialBearingDeg(lat1, lon1, lat2, lon2) {
    var p1 = lat1 * DEG, p2 = lat2 * DEG, dl = (lon2 - lon1) * DEG
    var t = Math.atan2(Math.sin(dl) * Math.cos(p2), Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dl))
    var d = (t * RAD) % 360
    if (d < 0) d += 360
    return d >= 360 ? 0 : d + 0
}

// Positions as unit vectors of the sphere, with the east and north directions at them: moves
// and offsets worked this way stay right near a pole and across the 180th meridian, where
// degrees of longitude shrink to nothing or jump by 360.
function unitAt(lat, lon) {
    var f = lat * Math.PI / 180, l = lon * Math.PI / 180
    var cf = Math.cos(f), sf = Math.sin(f), cl = Math.cos(l), sl = Math.sin(l)
    return { p: [cf * cl, cf * sl, sf], e: [-sl, cl, 0], n: [-sf * cl, -sf * sl, cf] }
}
function dot(a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] }

// [east, north] metres of (lat, lon) from the first position, in the plane touching the Earth
// there: as good as a flat chart over an anchorage.
function offsetM(fromLat, fromLon, lat, lon) {
    var o = unitAt(fromLat, fromLon), q = unitAt(lat, lon).p
    var v = [q[0] - o.p[0], q[1] - o.p[1], q[2] - o.p[2]]
    return [dot(v, o.e) * MEAN_EARTH_RADIUS_M, dot(v, o.n) * MEAN_EARTH_RADIUS_M]
}

// The [lat, lon] `metres` along the great circle leaving (lat, lon) on `bearingDeg` true.
function movedBy(lat, lon, bearingDeg, metres) {
    var u = unitAt(lat, lon), b = bearingDeg * Math.PI / 180, d = metres / MEAN_EARTH_RADIUS_M
    var cb = Math.cos(b), sb = Math.sin(b), cd = Math.cos(d), sd = Math.sin(d)
    var q = [0, 1, 2].map(function (i) { return u.p[i] * cd + (u.n[i] * cb + u.e[i] * sb) * sd })
    var lon2 = Math.atan2(q[1], q[0]) * 180 / Math.PI
    return [Math.atan2(q[2], Math.hypot(q[0], q[1])) * 180 / Math.PI, lon2 === -180 ? 180 : lon2]
}
