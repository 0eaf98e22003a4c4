import QtQuick
import QtTest
import Navorin
import "../js/SkyTiles.js" as Sky
import "data/AnnapolisSky.js" as Annapolis
import "../js/TideDepth.js" as TideDepth

// The tide tile: its arrangements, its texts and its curve, drawn from the core's own answer for
// a tile's view off Annapolis, probed pixel by pixel.
Item {
    id: root
    width: 900; height: 600

    Component { id: tideComp; TideTile { name: "Tide"; radius: 10 } }

    TestCase {
        name: "TilesSkyTide"
        when: windowShown

        function make(props) { return createTemporaryObject(tideComp, root, props) }
        function near(c, hex, tol) {
            var w = Qt.color(hex)
            return Math.abs(c.r - w.r) * 255 <= tol && Math.abs(c.g - w.g) * 255 <= tol && Math.abs(c.b - w.b) * 255 <= tol
        }
        // The colour at a point of the curve's drawing area, once the canvas has painted.
        function artPixel(tile, x, y) {
            var art = tile.art
            var img = grabImage(tile)
            return img.pixel(Math.round(art.x + x), Math.round(art.y + y))
        }
        function texts(answer) {
            function t(u) { var d = new Date(u * 1000); return Sky.hm(d.getUTCHours(), d.getUTCMinutes(), false) }
            var turns = (answer.turns || []).map(function (x) {
                return { unix: x.unix, height_m: x.height_m, high: x.high, label: (x.high ? "H " : "L ") + t(x.unix),
                         height: x.height_m.toFixed(1) + " m" }
            })
            return { heightText: answer.height_m.toFixed(1) + " m", hasTrend: answer.rising !== undefined, rising: answer.rising === true,
                     nextText: (answer.next.high ? "High " : "Low ") + t(answer.next.unix) + " \u00b7 " + answer.next.height_m.toFixed(1) + " m",
                     stationText: answer.station + " \u00b7 " + (answer.distance_m / 1852).toFixed(1) + " nm",
                     curve: answer.curve, turns: turns, at: answer.at }
        }

        function test_arrangement_data() {
            return [
                { tag: "130x100 curve is narrow", w: 130, h: 100, shape: "curve", wide: false },
                { tag: "131x100 curve is wide", w: 131, h: 100, shape: "curve", wide: true },
                { tag: "numbers look is never wide", w: 400, h: 100, shape: "number", wide: false },
                { tag: "area 200 gives 110 px of numbers", w: 218, h: 120, shape: "curve", wide: true, numbers: 110 },
                { tag: "area 1000 gives 260 px of numbers", w: 1018, h: 300, shape: "curve", wide: true, numbers: 260 }
            ]
        }
        function test_arrangement(row) {
            var tile = make({ width: row.w, height: row.h, shape: row.shape })
            compare(tile.wide, row.wide)
            if (row.numbers !== undefined) {
                compare(tile.numbersWidth, row.numbers)
                compare(tile.art.x, tile.margin + row.numbers + 12)
                compare(tile.curveWidth, tile.areaW - row.numbers - 12)
            }
        }

        // The answer as the core gives it agrees with the station predictor, and the tile shows
        // what the page writes from it.
        function test_annapolisAnswer() {
            var a = Annapolis.tide
            compare(a.turns.length, Annapolis.predicted.events.length)
            for (var i = 0; i < a.turns.length; ++i) {
                var p = Annapolis.predicted.events[i]
                verify(Math.abs(a.turns[i].unix - p[0]) < 60, "turn " + i + " time")
                verify(Math.abs(a.turns[i].height_m - p[1]) < 0.002, "turn " + i + " height")
                compare(a.turns[i].high, p[2])
            }
            // Every curve point against the predictor's height at that time.
            for (i = 0; i < a.curve.length; ++i) {
                var h = Sky.heightAt(Annapolis.predicted.heights, a.curve[i][0])
                verify(Math.abs(h - a.curve[i][1]) < 0.003, "curve point " + i + ": " + a.curve[i][1] + " vs " + h)
            }
            var tile = make(Object.assign({ width: 360, height: 240, shape: "curve" }, texts(a)))
            var height = findChild(tile, "heightLine")
            compare(height.text, "0.1 m \u2191")
            compare(findChild(tile, "nextLine").text, "High 12:13 \u00b7 0.2 m")
            compare(findChild(tile, "stationLine").text, "Annapolis (US Naval Academy) \u00b7 1.9 nm")
            // The high of the answer stands at its height on the drawn curve: probe its water
            // colour just under it and the blank above the label.
            var g = Sky.tideGeometry(tile.curve, tile.art.width, tile.art.height, tile.labelFont)
            // Water 5 px under the drawn line and the line itself, at the high and a quarter of
            // the way along, and the blank over it there.
            var high = a.turns[1]
            var times = [high.unix, a.curve[0][0] + (a.curve[a.curve.length - 1][0] - a.curve[0][0]) / 4]
            tryVerify(function () { return near(artPixel(tile, g.x(times[0]), g.y(high.height_m) + 5), "#cfe3f0", 3) }, 3000)
            for (i = 0; i < times.length; ++i) {
                var y = g.y(Sky.heightAt(a.curve, times[i]))
                verify(near(artPixel(tile, g.x(times[i]), y + 5), "#cfe3f0", 3), "water under the curve " + i)
                // (Over the high stand its label, so the blank is probed away from it.)
                if (i > 0) verify(near(artPixel(tile, g.x(times[i]), y - 6), "#ffffff", 3), "blank over the curve " + i)
                verify(near(artPixel(tile, g.x(times[i]), y), "#0b6fa4", 60), "the curve itself " + i)
            }
        }

        function test_heightLine_data() {
            return [
                { tag: "rising", trend: true, rising: true, want: "2.4 m \u2191", words: "Rising" },
                { tag: "falling", trend: true, rising: false, want: "2.4 m \u2193", words: "Falling" },
                { tag: "no trend", trend: false, rising: true, want: "2.4 m", words: "" }
            ]
        }
        function test_heightLine(row) {
            var tile = make({ width: 200, height: 160, heightText: "2.4 m", hasTrend: row.trend, rising: row.rising })
            compare(findChild(tile, "heightLine").text, row.want)
            compare(findChild(tile, "trend").text, row.words)
        }

        function test_noteHidesNumbersAndCurve() {
            var tile = make({ width: 300, height: 200, shape: "curve", note: "No tide station near the boat",
                              heightText: "1.0 m", curve: [[0, 0], [3600, 1]] })
            verify(findChild(tile, "note").visible)
            verify(!tile.numbers.visible)
            verify(!tile.art.visible)
        }

        // The now dot stands on the drawn line between the points around `at`, not at the height
        // of the point before it.
        function test_nowDotOnCurve() {
            var t0 = 1798300800
            var tile = make({ width: 420, height: 260, shape: "curve", at: t0 + 1800,
                              curve: [[t0, 0], [t0 + 3600, 1], [t0 + 7200, 0]] })
            var w = tile.art.width, h = tile.art.height
            var g = Sky.tideGeometry(tile.curve, w, h, tile.labelFont)
            var nx = g.x(tile.at)
            var onLine = g.y(0.5), stepped = g.y(0)
            verify(Math.abs(onLine - stepped) > 20)
            tryVerify(function () { return near(artPixel(tile, nx + 3, onLine), "#ea580c", 40) }, 3000)
            verify(!near(artPixel(tile, nx + 3, stepped), "#ea580c", 40))
            // Before the first point: the line held at x = 2 and the dot on the curve's start.
            tile.at = t0 - 600
            tryVerify(function () { var p = artPixel(tile, 5, g.y(0) - 1); console.log("px", p, g.y(0)); return near(p, "#ea580c", 40) }, 3000)
            compare(Sky.heightAt(tile.curve, t0 - 600), 0)
            compare(Sky.heightAt(tile.curve, t0 + 9000), 0)
        }

        function test_geometry() {
            // A flat curve: half-way between top and bottom, 0.1 m of room either side.
            var g = Sky.tideGeometry([[0, 1.5], [3600, 1.5]], 300, 200, 12)
            compare(g.lo, 1.4)
            compare(g.hi, 1.6)
            fuzzyCompare(g.y(1.5), (g.top + g.bottom) / 2, 1e-9)
            // Fewer than 9 fonts high: one line of turn text.
            compare(Sky.tideGeometry([[0, 0], [3600, 1]], 300, 107, 12).lines, 1)
            compare(Sky.tideGeometry([[0, 0], [3600, 1]], 300, 108, 12).lines, 2)
            verify(Sky.tideGeometry([[0, 0]], 300, 200, 12) === null)
            verify(Sky.tideGeometry([[0, 0], [1, 1]], 3, 200, 12) === null)
        }

        // A curve over a local midnight: more room on top, a thin line at the midnight with the
        // day's name beside it; a midnight exactly at the curve's end gets none.
        function test_midnight() {
            var m = new Date(2026, 11, 28, 0, 0, 0).getTime() / 1000
            var tile = make({ width: 420, height: 260, shape: "curve", at: m - 3600,
                              curve: [[m - 7200, 0.2], [m, 0.4], [m + 7200, 0.2]], dayName: function (u) { return "Mon" } })
            var g = Sky.tideGeometry(tile.curve, tile.art.width, tile.art.height, tile.labelFont)
            compare(g.midnights, [m])
            compare(g.top, g.font + 4 + 2 * (g.font + 2) + 4)
            tryVerify(function () { return near(artPixel(tile, Math.round(g.x(m)), g.top - 4), "#d5dbe0", 8) }, 3000)
            compare(Sky.midnights(m - 7200, m).length, 0)
            compare(Sky.midnights(m, m + 7200).length, 0)
        }

        // A palette change repaints the curve in the new palette's colours.
        function test_paletteRepaints() {
            Theme.styles = testChartStyles
            try {
                var t0 = 1798300800
                var tile = make({ width: 420, height: 260, shape: "curve", at: t0 + 1800,
                                  curve: [[t0, 0], [t0 + 3600, 1], [t0 + 7200, 0]] })
                var g = Sky.tideGeometry(tile.curve, tile.art.width, tile.art.height, tile.labelFont)
                var px = g.x(t0 + 5400), py = g.bottom - 3
                tryVerify(function () { return near(artPixel(tile, px, py), "#cfe3f0", 3) }, 3000)
                var key = tile.art.key
                tile.palette = "night"
                verify(tile.art.key !== key)
                var water = Theme.at("#cfe3f0", "night", false)
                verify(water !== "#cfe3f0")
                tryVerify(function () { return near(artPixel(tile, px, py), water, 3) }, 3000)
            } finally {
                Theme.styles = null
            }
        }

        // The depth with tide at another time is worked out from one answer's tide and the
        // depth read with the tide it is compared with: later soundings between answers do not
        // move it, so it cannot drift from its answer.
        function test_depthWithTide() {
            var now = Annapolis.tide
            var memory = TideDepth.remember(null, now, 3.20)
            compare(memory.tide, now.height_m)
            compare(memory.depth, 3.20)
            // The sounder reads a little more as the tide rises; the pair stands until the next answer.
            compare(TideDepth.remember(memory, now, 3.26), memory)
            // Six hours on, the predictor's tide at that time from the same station.
            var later = now.at + 6 * 3600
            var then = { at: later, height_m: Sky.heightAt(Annapolis.predicted.heights, later) }
            var d = TideDepth.depthThen(memory, then)
            fuzzyCompare(d.value, 3.20 + then.height_m - now.height_m, 1e-9)
            compare(d.at, later)
            compare(d.kind, "depth")
            // No answer for the time shown yet, or nothing remembered: no value.
            compare(TideDepth.depthThen(memory, now), null)
            compare(TideDepth.depthThen(null, then), null)
            compare(TideDepth.remember(null, now, NaN), null)
            compare(TideDepth.remember(memory, { at: later }, 3.3), memory)
            // A new answer at now pairs again.
            var next = { at: now.at + 60, height_m: 0.08 }
            compare(TideDepth.remember(memory, next, 3.26).depth, 3.26)
        }
    }
}
