import QtQuick
import QtTest
import Navorin
import "../js/SkyTiles.js" as Sky
import "data/AnnapolisSky.js" as Annapolis

// The sun and sun path tiles, fed from the core's sky for the boat off Annapolis: their times
// against the core's events, their lines as they fit, and their drawings probed.
Item {
    id: root
    width: 700; height: 500

    Component { id: sunComp; SunTile { name: "Sun"; radius: 10 } }
    Component { id: pathComp; SunPathTile { name: "Sun path"; radius: 10 } }

    TestCase {
        name: "TilesSkySun"
        when: windowShown

        readonly property var sky: Annapolis.sky
        // The boat's zone, America/New_York, is five hours behind UTC in December.
        readonly property real off: -18000
        readonly property real dayStart: Math.floor((sky.at + off) / 86400) * 86400 - off
        function timeIn(u) {
            if (isNaN(u)) return "--"
            var d = new Date((u + off) * 1000)
            return Sky.hm(d.getUTCHours(), d.getUTCMinutes(), false)
        }
        function eventIn(kind) {
            for (var i = 0; i < sky.events.length; ++i)
                if (sky.events[i].kind === kind && sky.events[i].unix >= dayStart && sky.events[i].unix < dayStart + 86400) return sky.events[i].unix
            return NaN
        }
        function samples() {
            var out = []
            for (var k = 0; k < sky.sun_path.length; ++k) {
                var t = sky.sun_path_from + k * sky.sun_path_step_s
                if (t >= dayStart && t <= dayStart + 86400) out.push({ t: t, alt: sky.sun_path[k] })
            }
            return out
        }
        function near(c, hex, tol) {
            var w = Qt.color(hex)
            return Math.abs(c.r - w.r) * 255 <= tol && Math.abs(c.g - w.g) * 255 <= tol && Math.abs(c.b - w.b) * 255 <= tol
        }
        // The colour at a point of a tile's part, from a picture of the whole tile.
        function pixelIn(tile, item, x, y) {
            var p = item.mapToItem(tile, x, y)
            return grabImage(tile).pixel(Math.round(p.x), Math.round(p.y))
        }
        function texts(parent) {
            var out = []
            for (var i = 0; i < parent.children.length; ++i)
                if (parent.children[i].text !== undefined) out.push(parent.children[i].text)
            return out
        }

        // Today's sunrise and sunset off Annapolis as the core gives them, in the boat's zone;
        // the same day the station predictor's sky gives 07:23 and 16:50.
        function test_annapolisTimes() {
            var rise = eventIn("sunrise"), set = eventIn("sunset")
            compare(timeIn(rise), "07:23")
            compare(timeIn(set), "16:50")
            var tile = createTemporaryObject(sunComp, root, { width: 480, height: 300, riseText: timeIn(rise), setText: timeIn(set),
                                                             dawnText: timeIn(eventIn("civil_dawn")), duskText: timeIn(eventIn("civil_dusk")),
                                                             daylightText: "Daylight 9 h 27 min", zoneText: "Boat time UTC\u22125" })
            compare(findChild(findChild(tile, "riseCell"), "timeText").text, "07:23")
            compare(findChild(findChild(tile, "setCell"), "timeText").text, "16:50")
            compare(texts(tile.lines).slice(0, 3), ["Daylight 9 h 27 min", "First light 06:53  \u00b7  Last light 17:20", "Boat time UTC\u22125"])
            // The first two lines in second text, the zone line muted.
            compare(String(findChild(tile, "line1").color), String(Qt.color("#3d4650")))
            compare(String(findChild(tile, "line2").color), String(Qt.color("#5b6670")))
            // The half sun of the sunrise icon in amber, the sky above it blank.
            var icon = findChild(findChild(tile, "riseCell"), "icon")
            var base = 0.8 * icon.height, r = 0.42 * icon.height, cx = icon.width / 2 - 0.25 * r
            tryVerify(function () { return near(pixelIn(tile, icon, cx, base - r / 2), "#f59e0b", 3) }, 3000)
            verify(near(pixelIn(tile, icon, cx, base - r - 3), "#ffffff", 3))
            verify(near(pixelIn(tile, icon, cx, base + 0.5), "#5b6670", 60))
        }

        function test_lines_data() {
            return [
                { tag: "13.4 px: none", h: 13.4, n: 4, fits: 0 },
                { tag: "13.5 px: one at 10", h: 13.5, n: 4, fits: 1, size: 10 },
                { tag: "26 px: one at 17", h: 26, n: 1, fits: 1, size: 17 },
                { tag: "27 px: two at 10", h: 27, n: 3, fits: 2, size: 10 },
                { tag: "30 px two texts: 11", h: 30, n: 2, fits: 2, size: 11 },
                { tag: "54 px four texts: 10", h: 54, n: 4, fits: 4, size: 10 }
            ]
        }
        function test_lines(row) {
            compare(Sky.fitsOf(row.h, row.n), row.fits)
            if (row.size !== undefined) compare(Sky.lineSizeOf(row.h, row.fits, 17), row.size)
        }

        function test_timeSize_data() {
            return [{ tag: "60", h: 60, want: 14 }, { tag: "150", h: 150, want: 30 }, { tag: "240", h: 240, want: 48 }, { tag: "400", h: 400, want: 48 }]
        }
        function test_timeSize(row) { compare(Sky.sunTimeSize(row.h), row.want) }

        function test_sunRowShares() {
            var tile = createTemporaryObject(sunComp, root, { width: 240, height: 150, nextText: "Sunset in 2 h 1 min" })
            var room = tile.height - tile.times.y - tile.margin
            fuzzyCompare(tile.times.height, room * 0.72, 1e-9)
            tile.dawnText = "06:53"
            fuzzyCompare(tile.times.height, room * 0.6, 1e-9)
            // With the next line empty the daylight and light lines take second text.
            tile.nextText = ""
            tile.daylightText = "Daylight 9 h 27 min"
            tile.duskText = "17:20"
            tile.zoneText = "Times in UTC"
            compare(tile.texts, ["Daylight 9 h 27 min", "First light 06:53  \u00b7  Last light 17:20", "Times in UTC"])
        }

        function test_noteHides() {
            var tile = createTemporaryObject(sunComp, root, { width: 240, height: 150, note: "The sun is up all day" })
            verify(findChild(tile, "note").visible)
            verify(!tile.times.visible)
            verify(!tile.lines.visible)
        }

        function test_pathScale_data() {
            return [
                { tag: "50 px", H: 50, horizon: 31.84, r: 5 },
                { tag: "100 px", H: 100, horizon: 65.84, r: 8 },
                { tag: "150 px", H: 150, horizon: 99.84, r: 11 }
            ]
        }
        function test_pathScale(row) {
            var g = Sky.pathScale([{ t: 0, alt: 25 }, { t: 3600, alt: -42 }], 200, row.H)
            fuzzyCompare(g.horizon, row.horizon, 1e-9)
            compare(g.radius, row.r)
            fuzzyCompare(g.y(25), 6, 1e-9)
            fuzzyCompare(g.y(-42), row.H - 6, 1e-9)
            var low = Sky.pathScale([{ t: 0, alt: 5 }, { t: 3600, alt: -5 }], 200, row.H)
            fuzzyCompare(low.y(5), (low.horizon + 6) / 2, 1e-9)
        }

        // Today's path off Annapolis: the highest sample and the sun mark, up by day and down
        // (white) by night.
        function test_annapolisPath() {
            var s = samples()
            compare(s.length, 97)
            compare(s[0].t, dayStart)
            var high = s[0]
            for (var i = 1; i < s.length; ++i) if (s[i].alt > high.alt) high = s[i]
            compare(Math.floor(high.alt + 0.5), 28)
            compare(timeIn(high.t), "12:00")
            var noon = dayStart + 12 * 3600
            var tile = createTemporaryObject(pathComp, root, { width: 480, height: 300, samples: s, now: noon,
                                                              riseText: timeIn(eventIn("sunrise")), setText: timeIn(eventIn("sunset")),
                                                              nowText: "Sun 28° up", highText: "Highest 28° at 12:00", zoneText: "Boat time UTC\u22125" })
            var arc = tile.arc
            var g = Sky.pathScale(s, arc.width, arc.height)
            var a = Sky.altitudeAt(s, noon)
            tryVerify(function () { return near(pixelIn(tile, arc, g.x(noon), g.y(a)), "#f59e0b", 3) }, 3000)
            // Shading between the curve and the horizon at 10:00, blank above the curve.
            var ten = dayStart + 10 * 3600
            verify(near(pixelIn(tile, arc, g.x(ten), g.horizon - 4), "#fde68a", 3))
            compare(findChild(tile, "line0").text, "Sunrise 07:23  \u00b7  Sunset 16:50")
            verify(findChild(tile, "line0").font.bold)
            // At the sky's own time, before dawn: a white mark with a muted ring.
            tile.now = sky.at
            var at = Sky.altitudeAt(s, sky.at)
            verify(at < 0)
            tryVerify(function () { var ring = pixelIn(tile, arc, g.x(sky.at), g.y(at) - g.radius)
                                    return ring.r < 0.6 && Math.abs(ring.r - ring.b) < 0.15 }, 3000)
            verify(near(pixelIn(tile, arc, g.x(sky.at), g.y(at)), "#ffffff", 3))
            // One second outside the day: no mark.
            compare(Sky.altitudeAt(s, s[s.length - 1].t + 1), NaN)
        }

        // A mark at exactly 0° is the white one, and a segment whose ends average 0° is grey.
        function test_pathAtHorizon() {
            var s = [{ t: 0, alt: -20 }, { t: 3600, alt: 0 }, { t: 7200, alt: 20 }, { t: 10800, alt: -20 }]
            var tile = createTemporaryObject(pathComp, root, { width: 400, height: 300, samples: s, now: 3600 })
            var arc = tile.arc
            var g = Sky.pathScale(s, arc.width, arc.height)
            // Its ring, muted grey rather than dark amber, on its upper edge; white inside.
            tryVerify(function () { var ring = pixelIn(tile, arc, g.x(3600), g.y(0) - g.radius)
                                    return ring.r < 0.6 && Math.abs(ring.r - ring.b) < 0.15 }, 3000)
            verify(near(pixelIn(tile, arc, g.x(3600), g.y(0) - g.radius / 2), "#ffffff", 3))
            // On the drawn segment from 20° to −20° (mean 0°, grey) and from 0° to 20° (amber).
            function on(t1, a1, t2, a2, f) {
                return pixelIn(tile, arc, g.x(t1) + (g.x(t2) - g.x(t1)) * f, g.y(a1) + (g.y(a2) - g.y(a1)) * f)
            }
            verify(near(on(7200, 20, 10800, -20, 0.25), "#9aa5ae", 30))
            verify(near(on(3600, 0, 7200, 20, 0.5), "#f59e0b", 30))
        }

        // A palette change repaints the sun icons and the path.
        function test_paletteInKeys() {
            var sun = createTemporaryObject(sunComp, root, { width: 240, height: 150 })
            var path = createTemporaryObject(pathComp, root, { width: 240, height: 150, samples: samples() })
            var icon = findChild(findChild(sun, "riseCell"), "icon")
            var k1 = icon.look, k2 = path.look
            sun.palette = "night"
            path.palette = "night"
            verify(icon.look !== k1)
            verify(path.look !== k2)
        }
    }
}
