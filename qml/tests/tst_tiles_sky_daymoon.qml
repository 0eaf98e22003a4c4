import QtQuick
import QtTest
import Navorin
import "../js/SkyTiles.js" as Sky
import "data/AnnapolisSky.js" as Annapolis

// The day-and-night and moon tiles: the bar of today's light off Annapolis from the core's sky,
// its now mark and hour labels; the moon's lit part, words and sizes.
Item {
    id: root
    width: 900; height: 500

    Component { id: dayComp; DayNightTile { name: "Day and night"; radius: 10 } }
    Component { id: moonComp; MoonTile { name: "Moon"; radius: 10 } }

    TestCase {
        name: "TilesSkyDayMoon"
        when: windowShown

        readonly property var sky: Annapolis.sky
        readonly property real off: -18000
        readonly property real dayStart: Math.floor((sky.at + off) / 86400) * 86400 - off
        readonly property real dayEnd: dayStart + 86400
        function eventIn(kind) {
            for (var i = 0; i < sky.events.length; ++i)
                if (sky.events[i].kind === kind && sky.events[i].unix >= dayStart && sky.events[i].unix < dayEnd) return sky.events[i].unix
            return NaN
        }
        function stretches() {
            var e = ["nautical_dawn", "civil_dawn", "sunrise", "sunset", "civil_dusk", "nautical_dusk"].map(eventIn)
            var lights = ["night", "nautical", "civil", "day", "civil", "nautical", "night"]
            var cuts = [dayStart].concat(e).concat([dayEnd])
            var out = []
            for (var i = 0; i < lights.length; ++i) out.push({ light: lights[i], from: cuts[i], to: cuts[i + 1] })
            return out
        }
        function near(c, hex, tol) {
            var w = Qt.color(hex)
            return Math.abs(c.r - w.r) * 255 <= tol && Math.abs(c.g - w.g) * 255 <= tol && Math.abs(c.b - w.b) * 255 <= tol
        }
        function pixelIn(tile, item, x, y) {
            var p = item.mapToItem(tile, x, y)
            return grabImage(tile).pixel(Math.round(p.x), Math.round(p.y))
        }
        function dayTile(props) {
            return createTemporaryObject(dayComp, root, Object.assign({
                width: 480, height: 200, stretches: stretches(), dayStart: dayStart, dayEnd: dayEnd, now: sky.at,
                hourTexts: ["00", "06", "12", "18", "24"], nextText: "Sunrise in 3 h 9 min",
                riseText: "07:23", setText: "16:50", zoneText: "Boat time UTC\u22125" }, props))
        }

        // Each light of the core's day where the core's events put it; the now mark at the sky's time.
        function test_annapolisBar() {
            var tile = dayTile({})
            var bar = tile.bar
            var probes = [
                { t: dayStart + 3600, c: "#0f2140" },
                { t: (eventIn("nautical_dawn") + eventIn("civil_dawn")) / 2, c: "#1f4b85" },
                { t: (eventIn("civil_dawn") + eventIn("sunrise")) / 2, c: "#3f86c6" },
                { t: dayStart + 12 * 3600, c: "#8fd0f8" },
                { t: (eventIn("sunset") + eventIn("civil_dusk")) / 2, c: "#3f86c6" },
                { t: dayEnd - 3600, c: "#0f2140" }
            ]
            tryVerify(function () { return near(pixelIn(tile, bar, tile.xAt(probes[3].t), bar.height / 2), "#8fd0f8", 3) }, 3000)
            for (var i = 0; i < probes.length; ++i)
                verify(near(pixelIn(tile, bar, tile.xAt(probes[i].t), bar.height / 2), probes[i].c, 3), "light " + i)
            var mark = findChild(tile, "nowMark")
            verify(mark.visible)
            fuzzyCompare(mark.x + 1.5, tile.xAt(sky.at), 1e-9)
            verify(near(pixelIn(tile, bar, tile.xAt(sky.at), bar.height / 2), "#f59e0b", 20))
            compare(findChild(tile, "line0").text, "Sunrise 07:23  \u00b7  Sunset 16:50")
        }

        function test_nowMark_data() {
            return [
                { tag: "at day start", now: 0, shown: true, x: 0 },
                { tag: "at day end", now: 86400, shown: true, x: 1 },
                { tag: "a second after", now: 86401, shown: false },
                { tag: "NaN", now: NaN, shown: false }
            ]
        }
        function test_nowMark(row) {
            var tile = dayTile({ now: dayStart + row.now })
            var mark = findChild(tile, "nowMark")
            compare(mark.visible, row.shown)
            if (row.shown) fuzzyCompare(mark.x + 1.5, row.x * tile.bar.width, 1e-9)
        }

        function test_hourLabels_data() {
            return [{ tag: "349 px row: middle three", row: 349, shown: [false, true, true, true, false] },
                    { tag: "350 px row: all five", row: 350, shown: [true, true, true, true, true] }]
        }
        function test_hourLabels(row) {
            var tile = dayTile({ width: row.row + 2 * 9 })
            compare(tile.hours.width, row.row)
            for (var i = 0; i < 5; ++i) compare(findChild(tile, "hour" + i).visible, row.shown[i], "label " + i)
            var last = findChild(tile, "hour4")
            fuzzyCompare(last.x + last.width, row.row, 1e-9)
        }

        function test_sizesAndHidden() {
            var tile = dayTile({ height: 120 })
            compare(findChild(tile, "label").font.pixelSize, 13)
            fuzzyCompare(tile.next.height, 21.6, 1e-9)
            compare(tile.next.font.pixelSize, 17)
            compare(tile.hours.height, 12)
            compare(findChild(tile, "hour2").font.pixelSize, 10)
            tile.nextText = ""
            compare(tile.bar.y, findChild(tile, "label").y + findChild(tile, "label").height + 8)
            tile.dayEnd = NaN
            verify(!tile.ready)
            verify(!tile.bar.visible)
            tile.dayEnd = dayEnd
            tile.note = "Working out the day\u2026"
            verify(!tile.bar.visible)
            verify(findChild(tile, "note").visible)
        }

        function test_moonShape_data() {
            return [
                { tag: "new: all dark", age: 0.0, k: 0, south: false, left: "#3d4650", right: "#3d4650" },
                { tag: "full: all lit", age: 0.5, k: 1, south: false, left: "#f5e7a1", right: "#f5e7a1" },
                { tag: "first quarter: right half", age: 0.25, k: 0.5, south: false, left: "#3d4650", right: "#f5e7a1" },
                { tag: "half at age 0.5 is waning: left", age: 0.5, k: 0.5, south: false, left: "#f5e7a1", right: "#3d4650" },
                { tag: "half south mirrored", age: 0.5, k: 0.5, south: true, left: "#3d4650", right: "#f5e7a1" },
                // age 0.3, 70 % lit: the light reaches 0.4 r into the left half.
                { tag: "gibbous reaches 0.3 r left", age: 0.3, k: 0.7, south: false, at: -0.3, c: "#f5e7a1" },
                { tag: "gibbous not 0.5 r left", age: 0.3, k: 0.7, south: false, at: -0.5, c: "#3d4650" },
                { tag: "crescent dark at 0.5 r right", age: 0.1, k: 0.2, south: false, at: 0.5, c: "#3d4650" },
                { tag: "crescent lit at 0.8 r right", age: 0.1, k: 0.2, south: false, at: 0.8, c: "#f5e7a1" }
            ]
        }
        function test_moonShape(row) {
            var tile = createTemporaryObject(moonComp, root, { width: 400, height: 250, has: true, age: row.age, illumination: row.k, south: row.south })
            var moon = tile.moon, s = moon.width, r = s / 2 - 1
            function at(f) { return pixelIn(tile, moon, s / 2 + f * r, s / 2) }
            if (row.left !== undefined) {
                tryVerify(function () { return near(at(-0.5), row.left, 3) }, 3000)
                verify(near(at(0.5), row.right, 3))
            } else {
                tryVerify(function () { return near(at(row.at), row.c, 3) }, 3000)
            }
        }

        function test_moonWords() {
            var tile = createTemporaryObject(moonComp, root, {
                width: 400, height: 250, has: true, age: sky.moon.age, illumination: sky.moon.illumination,
                phaseText: "Waning gibbous", riseText: "21:25", setText: "10:13", nextText: "New moon Thu 7" })
            compare(tile.lines, ["84% lit", "Rises 21:25", "Sets 10:13", "New moon Thu 7"])
            tile.nextText = ""
            compare(tile.lines.length, 4)
            // The empty line keeps its place: the zone line still stands below it.
            tile.zoneText = "Times in UTC"
            tryVerify(function () { var a = findChild(tile, "line3"), b = findChild(tile, "line4")
                                    return a && b && a.height > 0 && b.y >= a.y + a.height - 0.5 })
            tile.zoneText = ""
            tile.zoneText = "Boat time UTC\u22125"
            compare(tile.lines.length, 5)
            compare(Sky.moonLines(0.004, "--", "--", "", "")[0], "0% lit")
            compare(Sky.moonLines(0.005, "--", "--", "", "")[0], "1% lit")
            compare(Sky.moonSmall(77, 4), 10)
            compare(Sky.moonBig(10), 14)
            tile.has = false
            tile.note = "Waiting for the boat's position"
            verify(!tile.moon.visible)
            verify(findChild(tile, "note").visible)
        }

        function test_moonTallAndKey() {
            var tile = createTemporaryObject(moonComp, root, { width: 200, height: 220, has: true, age: 0.3, illumination: 0.7 })
            verify(!tile.tallTile)
            tile.height = 221
            verify(tile.tallTile)
            fuzzyCompare(tile.moon.x, (200 - tile.moonSize) / 2, 1e-9)
            var key = tile.look
            tile.illumination = 0.7004
            compare(tile.look, key)
            tile.palette = "night"
            verify(tile.look !== key)
        }
    }
}
