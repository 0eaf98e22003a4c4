import QtQuick
import QtTest
import NavorinTest
import "../js/Geodesy.js" as Geo

// The screen's geodesy against the table the core's helper is checked with, and its offsets
// and moves where longitudes wrap and meridians meet.
TestCase {
    name: "Geodesy"

    ScriptedFeed { id: feed }

    function table() {
        var path = feed.bridge.localPathOf(Qt.resolvedUrl("../../core/base/testdata/geodesy_cases.json"))
        var text = feed.readFile(path)
        verify(text.length > 0, "no table at " + path)
        return JSON.parse(text)
    }
    function courseGap(a, b) {
        var d = Math.abs(a - b) % 360
        return Math.min(d, 360 - d)
    }

    function test_distancesAndBearings() {
        var t = table()
        compare(Geo.MEAN_EARTH_RADIUS_M, t.radius_m)
        verify(t.cases.length >= 10)
        t.cases.forEach(function (c) {
            var d = Geo.distanceM(c.from[0], c.from[1], c.to[0], c.to[1])
            verify(Math.abs(d - c.distance_m) < 1e-6, c.what + ": " + d + " m, not " + c.distance_m)
            var b = Geo.initialBearingDeg(c.from[0], c.from[1], c.to[0], c.to[1])
            verify(b >= 0 && b < 360 && 1 / b > 0, c.what + ": a bearing of " + b)
            if (c.bearing_deg !== null)
                verify(courseGap(b, c.bearing_deg) < 1e-9, c.what + ": " + b + "°, not " + c.bearing_deg)
        })
    }

    function test_movesAgreeWithGeographicLib() {
        var t = table()
        verify(t.moves.length >= 8)
        t.moves.forEach(function (c) {
            var p = Geo.movedBy(c.from[0], c.from[1], c.bearing_deg, c.metres)
            var off = Geo.distanceM(p[0], p[1], c.to[0], c.to[1])
            verify(off < 1e-6, c.what + ": " + p + " is " + off + " m from " + c.to)
            verify(p[1] >= -180 && p[1] <= 180, c.what + ": longitude " + p[1])
        })
    }

    // The charts' plane; the vessels' plane of the table is the core's alone.
    function test_flatPlaneOffsetsAndTheWayBack() {
        var t = table(), seen = 0
        t.flat.forEach(function (c) {
            if (c.plane !== "chart")
                return
            ++seen
            var k = c.held ? Geo.lonScaleHeld(c.scale_lat) : Geo.lonScale(c.scale_lat)
            var o = Geo.flatOffsetM(c.from[0], c.from[1], c.to[0], c.to[1], k)
            verify(Math.abs(o[0] - c.east_m) < 1e-6 && Math.abs(o[1] - c.north_m) < 1e-6, c.what + ": " + o)
            var d = Geo.flatDistanceM(c.from[0], c.from[1], c.to[0], c.to[1], k)
            verify(Math.abs(d - c.distance_m) < 1e-6, c.what + ": " + d + " m")
            var back = Geo.flatMoved(c.from[0], c.from[1], o[0], o[1], k)
            // The way back may land past 180: the same meridian.
            var apart = ((back[1] - c.to[1]) % 360 + 540) % 360 - 180
            verify(Math.abs(back[0] - c.to[0]) < 1e-12 && Math.abs(apart) < 1e-9, c.what + ": back at " + back)
            if (!c.held && c.scale_lat === c.from[0]) {
                // Without a scale the plane takes the cosine of the first position's latitude.
                fuzzyCompare(Geo.flatDistanceM(c.from[0], c.from[1], c.to[0], c.to[1]), c.distance_m, 1e-6)
                var b = Geo.flatMoved(c.from[0], c.from[1], o[0], o[1])
                fuzzyCompare(((b[1] - c.to[1]) % 360 + 540) % 360 - 180, 0, 1e-9)
            }
        })
        verify(seen >= 6)
    }

    function test_offsetsAndMoves_data() {
        return [
            { tag: "north at an anchorage", from: [38.97, -76.47], bearing: 0, metres: 40 },
            { tag: "east over the antimeridian", from: [38.97, 179.9999], bearing: 90, metres: 25 },
            { tag: "west over the antimeridian", from: [-17.5, -179.99995], bearing: 270, metres: 25 },
            { tag: "beside the north pole", from: [89.9999, 45], bearing: 135, metres: 30 }
        ]
    }
    // A move and the offset back agree, and the distance of the moved point is the move.
    function test_offsetsAndMoves(row) {
        var p = Geo.movedBy(row.from[0], row.from[1], row.bearing, row.metres)
        verify(p[1] >= -180 && p[1] <= 180, "longitude " + p[1])
        var o = Geo.offsetM(row.from[0], row.from[1], p[0], p[1])
        var b = row.bearing * Math.PI / 180
        fuzzyCompare(o[0], row.metres * Math.sin(b), 1e-6)
        fuzzyCompare(o[1], row.metres * Math.cos(b), 1e-6)
        fuzzyCompare(Geo.distanceM(row.from[0], row.from[1], p[0], p[1]), row.metres, 1e-6)
        verify(courseGap(Geo.initialBearingDeg(row.from[0], row.from[1], p[0], p[1]), row.bearing) < 1e-6)
    }
}
