import QtQuick
import QtTest
import Navorin
import "../js/SkyTiles.js" as Sky

// The time and sky tiles at the smallest and usual sizes of the boat's 800x480 screen (a cell
// of 37.8 px): every time keeps its zone in sight, and no value, time or zone is cut or runs
// past the tile.
Item {
    id: root
    width: 900; height: 500

    Component { id: clockComp; ClockTile { name: "Time" } }
    Component { id: sunComp; SunTile { name: "Sun" } }
    Component { id: moonComp; MoonTile { name: "Moon" } }
    Component { id: pathComp; SunPathTile { name: "Sun path" } }
    Component { id: dayComp; DayNightTile { name: "Day and night" } }
    Component { id: currentComp; CurrentTile { name: "Current" } }

    TestCase {
        name: "TilesSkySmall"
        when: windowShown

        readonly property real cell: 37.8
        readonly property string zone: "Boat time UTC+1"

        // Every shown text of a tile, with its box in the tile's coordinates.
        function shownTexts(tile, item, out) {
            for (var i = 0; i < item.children.length; ++i) {
                var k = item.children[i]
                if (!k.visible) continue
                if (k.text !== undefined && k.font !== undefined && String(k.text) !== "")
                    out.push({ t: k, r: k.mapToItem(tile, 0, 0, k.width, k.height) })
                shownTexts(tile, k, out)
            }
            return out
        }
        // No text is elided or clipped, and none lies past the tile; the texts are returned.
        function wholeTexts(tile) {
            waitForRendering(tile)
            var list = shownTexts(tile, tile, [])
            var words = []
            for (var i = 0; i < list.length; ++i) {
                var t = list[i].t, r = list[i].r
                var name = t.objectName === "label" || t.holds === "name"
                verify(name || !t.truncated, "'" + t.text + "' is cut")
                // A text wider than its box at its smallest size spills past it.
                var wide = Math.max(r.width, t.contentWidth)
                var left = t.horizontalAlignment === Text.AlignHCenter ? r.x + (r.width - wide) / 2
                         : t.horizontalAlignment === Text.AlignRight ? r.x + r.width - wide : r.x
                verify(left >= -0.5 && left + wide <= tile.width + 0.5 && r.y >= -0.5 && r.y + Math.max(r.height, t.contentHeight) <= tile.height + 0.5,
                       "'" + t.text + "' at " + left + "," + r.y + " " + wide + "x" + Math.max(r.height, t.contentHeight) + " in " + tile.width + "x" + tile.height)
                words.push(String(t.text))
            }
            return words
        }
        function shows(words, text) { return words.some(function (w) { return w.indexOf(text) >= 0 }) }

        // The clock's date line gives way to its zone: "Boat UTC+1" stays in sight at every size.
        function test_clockKeepsItsZone_data() {
            return [{ tag: "smallest 2x2", w: 2, h: 2 }, { tag: "usual 3x2", w: 3, h: 2 }, { tag: "4x2", w: 4, h: 2 },
                    { tag: "2x2 of a smaller cell", w: 2, h: 2, cell: 34 }]
        }
        function test_clockKeepsItsZone(row) {
            var c = row.cell || cell
            var tile = createTemporaryObject(clockComp, root, { width: row.w * c, height: row.h * c,
                                                                 at: Date.UTC(2026, 11, 29, 4, 12), zoneOffset: 3600, zoneName: "Boat" })
            var words = wholeTexts(tile)
            verify(shows(words, "05:12"), words.join(" | "))
            verify(shows(words, "Boat UTC+1"), words.join(" | "))
        }

        // Lines that do not fit give way before the zone line, so the sun's times keep theirs.
        function test_sunKeepsItsZoneLine_data() {
            return [{ tag: "smallest 3x2", w: 3, h: 2 }, { tag: "usual 4x3", w: 4, h: 3 }, { tag: "5x3", w: 5, h: 3 }]
        }
        function test_sunKeepsItsZoneLine(row) {
            var tile = createTemporaryObject(sunComp, root, { width: row.w * cell, height: row.h * cell, riseText: "08:51", setText: "16:30",
                                                               nextText: "Sunset in 2 h 10 min", daylightText: "Daylight 7 h 39 min", zoneText: zone })
            var words = wholeTexts(tile)
            verify(shows(words, "08:51") && shows(words, "16:30"))
            verify(shows(words, zone), words.join(" | "))
        }
        function test_linesGiveWayBeforeTheZone() {
            compare(Sky.linesShown(["a", "b", "c", "z"], 2, "z"), ["a", "z"])
            compare(Sky.linesShown(["a", "b", "c", "z"], 4, "z"), ["a", "b", "c", "z"])
            compare(Sky.linesShown(["a", "b", "z"], 0, "z"), [])
            compare(Sky.linesShown(["a", "b"], 1, ""), ["a"])
        }

        // A sun path with room for one line under its picture keeps its times there, not a zone
        // line with no times to name.
        function test_sunPathKeepsItsTimes() {
            var tile = createTemporaryObject(pathComp, root, { width: 5 * cell, height: 3 * cell, riseText: "05:13", setText: "22:07",
                                                                nowText: "Sun 40° up", highText: "Highest 60° at 13:40", zoneText: zone,
                                                                samples: [{ t: 0, alt: -10 }, { t: 43200, alt: 60 }, { t: 86400, alt: -10 }], now: 40000 })
            var words = wholeTexts(tile)
            verify(shows(words, "05:13"), words.join(" | "))
        }

        // Rise and set stay whole at each size the board gives the sky tiles, at the cells of the
        // 800x480 and 1280x800 screens less the gap between tiles; the sun's tiles show both.
        function test_riseAndSetWhole_data() {
            var rows = [], kinds = [["sunpath", [[3, 2], [4, 2], [3, 3], [5, 3]]], ["sun", [[3, 2], [4, 3], [5, 3]]],
                                    ["daylight", [[4, 2], [5, 2], [6, 2]]], ["moon", [[3, 3], [4, 3]]]]
            ;[37.8, 38.6].forEach(function (c) {
                kinds.forEach(function (k) {
                    k[1].forEach(function (s) { rows.push({ tag: k[0] + " " + s[0] + "x" + s[1] + " of " + c, kind: k[0], w: s[0] * c - 6, h: s[1] * c - 6 }) })
                })
            })
            return rows
        }
        function test_riseAndSetWhole(row) {
            var start = Date.UTC(2026, 11, 29) / 1000
            var comp = { sunpath: pathComp, sun: sunComp, daylight: dayComp, moon: moonComp }[row.kind]
            var props = { width: row.w, height: row.h, riseText: "07:23", setText: "16:58", zoneText: zone }
            if (row.kind === "sunpath")
                Object.assign(props, { nowText: "Sun 12° up", highText: "Highest 18° at 12:10", now: 40000,
                                       samples: [{ t: 0, alt: -10 }, { t: 43200, alt: 18 }, { t: 86400, alt: -10 }] })
            if (row.kind === "daylight")
                Object.assign(props, { dayStart: start, dayEnd: start + 86400, now: start + 5 * 3600, nextText: "Sunrise in 2 h 23 min",
                                       stretches: [{ light: "night", from: start, to: start + 7 * 3600 }, { light: "day", from: start + 7 * 3600, to: start + 86400 }],
                                       hourTexts: ["00", "06", "12", "18", "24"] })
            if (row.kind === "sun") Object.assign(props, { dawnText: "06:52", duskText: "17:29", nextText: "Sunset in 2 h 10 min", daylightText: "Daylight 9 h 35 min" })
            if (row.kind === "moon") Object.assign(props, { has: true, age: 0.62, illumination: 0.67, phaseText: "Waning gibbous", nextText: "New moon Tue 5" })
            var tile = createTemporaryObject(comp, root, props)
            var words = wholeTexts(tile)
            if (row.kind === "sunpath" || row.kind === "sun") verify(shows(words, "07:23") && shows(words, "16:58"), words.join(" | "))
        }

        // The moon's words fit their tile whole: "Waning gibbous", its times and its zone line.
        function test_moonWordsWhole_data() {
            return [{ tag: "smallest 3x3", w: 3, h: 3 }, { tag: "usual 4x3", w: 4, h: 3 }, { tag: "4x4", w: 4, h: 4 }]
        }
        function test_moonWordsWhole(row) {
            var tile = createTemporaryObject(moonComp, root, { width: row.w * cell, height: row.h * cell, has: true, age: 0.62, illumination: 0.67,
                                                                phaseText: "Waning gibbous", riseText: "21:40", setText: "11:35",
                                                                nextText: "New moon Tue 5", zoneText: zone })
            var words = wholeTexts(tile)
            verify(shows(words, "Waning gibbous"), words.join(" | "))
            verify(shows(words, zone), words.join(" | "))
            // From the usual size up the moon's rise and set stay in sight with their zone.
            if (row.w >= 4) verify(shows(words, "21:40") && shows(words, "11:35"), words.join(" | "))
        }

        // The day and night tile at two cells high: nothing below its edge, nothing over its bar.
        function test_dayNightWithinItsTile_data() {
            return [{ tag: "smallest 4x2", w: 4, h: 2 }, { tag: "usual 6x2", w: 6, h: 2 }, { tag: "6x3", w: 6, h: 3 }]
        }
        function test_dayNightWithinItsTile(row) {
            var start = Date.UTC(2026, 11, 29) / 1000
            var tile = createTemporaryObject(dayComp, root, { width: row.w * cell, height: row.h * cell, dayStart: start, dayEnd: start + 86400,
                                                               now: start + 5 * 3600, stretches: [{ light: "night", from: start, to: start + 8 * 3600 },
                                                                                                  { light: "day", from: start + 8 * 3600, to: start + 86400 }],
                                                               hourTexts: ["00", "06", "12", "18", "24"], nextText: "Sunrise in 3 h 51 min",
                                                               riseText: "08:51", setText: "16:30", zoneText: zone })
            wholeTexts(tile)
            var next = findChild(tile, "next")
            var nb = next.mapToItem(tile, 0, 0, next.width, next.height)
            var hour = findChild(tile, "hour1")
            if (hour.visible) {
                var hb = hour.mapToItem(tile, 0, 0, hour.width, hour.height)
                verify(hb.y >= nb.y + nb.height, "the hours lie under the bar, not under the next event")
            }
        }

        // While editing, the day and night tile's next event keeps clear of the resize mark with
        // its hours whole, the longest of them too.
        function test_dayNightNextClearOfTheResizeMark_data() {
            var rows = []
            ;[37.8, 38.6].forEach(function (c) {
                [[4, 2], [5, 2]].forEach(function (s) {
                    ;["Sunrise in 16 h 12 min", "Sunset in 23 h 58 min", "Sunrise in 45 min"].forEach(function (t) {
                        rows.push({ tag: s[0] + "x" + s[1] + " of " + c + ": " + t, w: s[0] * c - 6, h: s[1] * c - 6, text: t })
                    })
                })
            })
            return rows
        }
        function test_dayNightNextClearOfTheResizeMark(row) {
            var start = Date.UTC(2026, 11, 29) / 1000
            var tile = createTemporaryObject(dayComp, root, { width: row.w, height: row.h, dayStart: start, dayEnd: start + 86400,
                                                               now: start + 5 * 3600, stretches: [{ light: "night", from: start, to: start + 8 * 3600 },
                                                                                                  { light: "day", from: start + 8 * 3600, to: start + 86400 }],
                                                               hourTexts: ["00", "06", "12", "18", "24"], nextText: row.text,
                                                               riseText: "08:51", setText: "16:30", zoneText: zone, cornerCover: 32 })
            waitForRendering(tile)
            var next = findChild(tile, "next")
            var r = next.mapToItem(tile, 0, 0, next.width, next.height)
            var wide = Math.max(r.width, next.contentWidth)
            var right = r.x + (r.width + wide) / 2
            verify(r.y + r.height <= tile.height - tile.cornerCover || right <= tile.width - tile.cornerCover + 0.5,
                   "'" + next.text + "' ends at " + right + " of " + tile.width)
            verify(r.x + (r.width - wide) / 2 >= -0.5, "'" + next.text + "' starts past the tile")
            var digits = row.text.match(/\d+/g)
            compare(String(next.text).match(/\d+/g), digits)
        }

        // The current's next event keeps its time: the words before it give way first.
        function test_currentKeepsItsTime_data() {
            return [{ tag: "smallest 3x3", w: 3, h: 3 }, { tag: "usual 4x3", w: 4, h: 3 }]
        }
        function test_currentKeepsItsTime(row) {
            var tile = createTemporaryObject(currentComp, root, { width: row.w * cell, height: row.h * cell, has: true, towardDeg: 190,
                                                                   speedText: "1.2 kn", towardText: "toward 190° T",
                                                                   nextText: "Strongest 0.6 kn at 01:30 UTC", nextShort: "0.6 kn 01:30 UTC",
                                                                   placeText: "Tolly Point" })
            var words = wholeTexts(tile)
            verify(shows(words, "01:30 UTC"), words.join(" | "))
            verify(shows(words, "0.6 kn"), words.join(" | "))
            // The bearing is whole within the tile: the words before it give way.
            var toward = findChild(tile, "toward")
            verify(shows(words, "190° T"), words.join(" | "))
            var b = toward.mapToItem(tile, 0, 0, toward.contentWidth, toward.contentHeight)
            verify(toward.contentWidth <= toward.width + 0.5 && b.x + b.width <= tile.width,
                   "the bearing runs " + toward.contentWidth + " px in " + toward.width)
        }
    }
}
