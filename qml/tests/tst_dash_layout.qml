import QtQuick
import QtTest
import "../js/DashLayout.js" as L
import "../js/DashValues.js" as V

// The dashboard layout library and the values in the user's units, case by case.
TestCase {
    name: "DashLayout"

    readonly property real dpi96: 96 / 25.4
    function g(cols, rows, cw, ch) { return { cols: cols, rows: rows, cellW: cw, cellH: ch } }
    function lay(tiles) { return { cols: 1, rows: 1, tiles: tiles } }
    function t(id, x, y, w, h, type) { return { id: id, type: type || "number", x: x, y: y, w: w, h: h } }

    function test_grid_data() {
        return [
            { tag: "1018x594 at 96 dpi", w: 1018, h: 594, d: dpi96, cols: 26, rows: 15, cw: 39.153846, ch: 39.6 },
            { tag: "794x1274 upright", w: 794, h: 1274, d: dpi96, cols: 21, rows: 33, cw: 794 / 21, ch: 1274 / 33 },
            { tag: "712x480 page less padding", w: 706, h: 474, d: dpi96, cols: 18, rows: 12, cw: 39.2222, ch: 39.5 },
            { tag: "smaller than a cell", w: 20, h: 10, d: dpi96, cols: 1, rows: 1, cw: 20, ch: 10 },
            { tag: "density below 0.1 px/mm", w: 30, h: 20, d: 0.05, cols: 30, rows: 20, cw: 1, ch: 1 },
            { tag: "1280x800 less the rail", w: 1186, h: 794, d: dpi96, cols: 31, rows: 21, cw: 1186 / 31, ch: 794 / 21 },
            { tag: "800x480 less the rail", w: 706, h: 474, d: dpi96, cols: 18, rows: 12, cw: 706 / 18, ch: 474 / 12 },
            { tag: "480x800 portrait less the rail", w: 474, h: 726, d: dpi96, cols: 12, rows: 19, cw: 474 / 12, ch: 726 / 19 }
        ]
    }
    function test_grid(row) {
        var r = L.grid(row.w, row.h, row.d)
        compare(r.cols, row.cols)
        compare(r.rows, row.rows)
        fuzzyCompare(r.cellW, row.cw, 1e-3)
        fuzzyCompare(r.cellH, row.ch, 1e-3)
    }

    function test_kinds_data() {
        return [
            { tag: "unknown type", got: [L.kind("radar").min, L.kind("radar").size], want: [[1, 1], [2, 2]] },
            { tag: "chart", got: [L.kind("chart").min, L.kind("chart").size], want: [[6, 4], [8, 6]] },
            { tag: "wind strip", got: L.sizeFor("wind", "strip"), want: [8, 3] },
            { tag: "wind dial", got: L.sizeFor("wind", "dial"), want: [4, 4] },
            { tag: "number graph", got: L.sizeFor("number", "graph"), want: [3, 2] },
            { tag: "heading card", got: L.directionShape("navigation.headingMagnetic"), want: "card" },
            { tag: "wind rose", got: L.directionShape("environment.wind.directionTrue"), want: "rose" },
            { tag: "pair", got: L.directionAlso("navigation.courseOverGroundMagnetic"), want: "navigation.headingMagnetic" },
            { tag: "no pair", got: L.directionAlso("environment.wind.directionTrue"), want: "" }
        ]
    }
    function test_kinds(row) { compare(row.got, row.want) }

    // Every kind of the table can be added (the welcome tile aside: a new board's first tile),
    // with a title, and the catalogue offers only kinds of the table: a new kind is one row of
    // the table, one title and one category entry, whatever the count.
    function test_kindsOffered() {
        var offered = {}
        L.ADD_CATEGORIES.forEach(function (c) { c.types.forEach(function (k) { offered[k] = true }) })
        L.TYPES.forEach(function (k) {
            if (k === "welcome") return
            verify(offered[k] === true, k + " is offered in a category")
            verify((L.ADD_TITLES[k] || "") !== "", k + " has a title")
        })
        Object.keys(offered).forEach(function (k) { verify(L.TYPES.indexOf(k) >= 0, k + " is a kind of the table") })
    }

    function test_fullAndStretched() {
        var screen = g(26, 15, 39.15, 39.6)
        var wide = lay([t("a", 26, 0, 4, 2)])
        var full = L.fullGrid(screen, wide)
        compare([full.cols, full.rows, full.cellW], [30, 15, 39.15])
        compare(L.clampOffset([7, 0], full, screen), [4, 0])
        compare(L.clampOffset(["a", null], full, screen), [0, 0])
        var tall = g(26, 15, 39.15, 39.6)
        var deep = L.fullGrid(tall, lay([t("a", 0, 15, 1, 3)]))
        compare(L.clampOffset([-3, 2.6], deep, tall), [0, 3])
        compare(L.clampOffset([2.5, 0.5], L.fullGrid(screen, lay([t("a", 26, 15, 4, 3)])), screen), [3, 1])

        var across = lay([t("a", 0, 0, 20, 15)])
        verify(L.stretches(screen, across))
        var s = L.stretchedGrid(screen, across)
        compare([s.cols, s.rows], [20, 15])
        fuzzyCompare(s.cellW, 39.15 * 26 / 20, 1e-9)
        compare(s.cellH, 39.6)
        var down = L.stretchedGrid(screen, lay([t("a", 0, 0, 30, 10)]))
        compare([down.cols, down.rows, down.cellW], [30, 10, 39.15])
        fuzzyCompare(down.cellH, 39.6 * 1.5, 1e-9)
        verify(!L.stretches(screen, lay([])))
        verify(!L.stretches(screen, null))
    }

    function test_placement() {
        var tiles = [t("a", 0, 0, 3, 2), t("b", 3, 0, 3, 2)]
        verify(!L.overlaps(tiles[0], tiles[1]), "tiles sharing an edge do not overlap")
        verify(!L.free(tiles, 10, 8, 8, 0, 3, 2), "one cell past the right edge")
        verify(!L.free(tiles, 10, 8, 6, 0, 0, 2), "zero width")
        verify(!L.free(tiles, 10, 8, 2, 0, 2, 2), "over a tile")
        verify(L.free(tiles, 10, 8, 2, 0, 2, 2, "a") === false, "still over b")
        verify(L.free(tiles, 10, 8, 1, 1, 2, 1, "a"), "over the ignored tile only")
        // Only the 2x2 block with the tapped cell as its bottom-right corner is free.
        var walls = [t("w1", 0, 0, 2, 1), t("w2", 0, 3, 6, 3), t("w3", 3, 0, 3, 3), t("w4", 0, 1, 1, 2)]
        var p = L.placeNew(walls, 6, 6, "number", "", 2, 2)
        compare([p.x, p.y, p.w, p.h], [1, 1, 2, 2])
        compare(L.placeNew([t("x", 0, 0, 6, 6)], 6, 6, "number", "", 2, 2), null)
        var chart = L.placeNew([], 20, 10, "chart", undefined, 19, 9)
        compare([chart.x, chart.y, chart.w, chart.h], [12, 4, 8, 6])
        verify(L.fits([], 6, 4, "chart", 0, 0))
        verify(!L.fits([], 5, 4, "chart", 0, 0))

        var d = { id: "d1", name: "A", layouts: [lay([]), lay([]), lay([t("a", 0, 0, 1, 1)])] }
        compare(L.layoutOf(d).tiles[0].id, "a")
        var w = L.withTiles(d, 26, 15, [t("x", 24, 0, 4, 2)])
        compare(w.layouts.length, 1)
        compare([w.layouts[0].cols, w.layouts[0].rows], [28, 15])
        compare(d.layouts.length, 3, "the argument is left alone")
        compare(L.placeOf(t("c", 8, 2, 3, 2), 10, 8), "cut")
        compare(L.placeOf(t("o", 10, 0, 3, 2), 10, 8), "out")
        compare(L.placeOf(t("i", 7, 6, 3, 2), 10, 8), "in")
        var s = L.shrunkToFit(t("c", 8, 2, 3, 2), 10, 8)
        compare([s.w, s.h], [2, 2])
    }

    function brief(d) {
        return L.layoutOf(d).tiles.map(function (x) { return [x.type, x.x, x.y, x.w, x.h, x.path || ""].join(" ") })
    }
    function test_default_data() {
        var four = ["environment.depth.belowTransducer", "environment.depth.belowKeel", "environment.wind.speedApparent", "navigation.speedOverGround"]
        var depthWind = ["environment.depth.belowTransducer", "environment.wind.speedApparent"]
        return [
            { tag: "26x15 with four values", cols: 26, rows: 15, paths: four,
              want: ["chart 0 0 18 15 ", "number 18 0 8 3 environment.depth.belowTransducer",
                     "number 18 3 8 3 environment.wind.speedApparent", "welcome 18 6 8 9 "] },
            { tag: "26x15 with nothing", cols: 26, rows: 15, paths: [],
              want: ["chart 0 0 18 15 ", "number 18 0 8 3 navigation.speedOverGround", "welcome 18 3 8 12 "] },
            { tag: "21x33 upright but wide", cols: 21, rows: 33, paths: depthWind,
              want: ["chart 0 0 14 33 ", "number 14 0 7 4 environment.depth.belowTransducer",
                     "number 14 4 7 4 environment.wind.speedApparent", "welcome 14 8 7 25 "] },
            { tag: "8x6", cols: 8, rows: 6, paths: [],
              want: ["chart 0 0 8 4 ", "number 0 4 8 2 navigation.speedOverGround"] },
            { tag: "5x12", cols: 5, rows: 12, paths: depthWind,
              want: ["number 0 0 2 2 environment.depth.belowTransducer", "number 2 0 3 2 environment.wind.speedApparent",
                     "welcome 0 9 5 3 "] },
            { tag: "1x1", cols: 1, rows: 1, paths: [], want: [] }
        ]
    }
    function test_default(row) {
        var d = L.makeDefault(row.cols, row.rows, row.paths, { "environment.depth.belowTransducer": "Depth below transducer" }, {})
        compare(brief(d), row.want)
        compare(d.made, true)
        compare(d.id, "default")
    }
    function test_defaultNames() {
        var d = L.makeDefault(26, 15, ["environment.depth.belowTransducer"], { "environment.depth.belowTransducer": "Depth (sounder)" }, {})
        compare(L.layoutOf(d).tiles[1].name, "Depth (sounder)")
        compare(L.layoutOf(d).tiles[1].short, "DBT")
        var none = L.makeDefault(26, 15, [], {}, {})
        compare(L.layoutOf(none).tiles[1].name, "Speed over ground")
        compare(L.layoutOf(none).tiles[1].short, "SOG")
        compare(L.defaultValues(["environment.wind.speedTrue", "environment.water.temperature"]),
                ["environment.wind.speedTrue", "environment.water.temperature"])
        var a = L.anchoringDashboard()
        compare(L.layoutOf(a).tiles.length, 7)
        compare(L.layoutOf(a).tiles.map(function (x) { return x.type }), ["anchor", "direction", "chart", "tide", "number", "timeline", "sun"])
    }

    function test_words_data() {
        return [
            { tag: "name state of charge", got: L.nameFromPath("electrical.batteries.1.capacity.stateOfCharge"), want: "Capacity state of charge" },
            { tag: "name tank", got: L.nameFromPath("tanks.fuel.0.currentLevel"), want: "Fuel current level" },
            { tag: "name wind", got: L.nameFromPath("environment.wind.speedApparent"), want: "Wind speed apparent" },
            { tag: "name engine", got: L.nameFromPath("propulsion.main.revolutions"), want: "Main revolutions" },
            { tag: "name usual", got: L.nameFromPath("navigation.speedOverGround"), want: "Speed over ground" },
            { tag: "name empty", got: L.nameFromPath(""), want: "" },
            { tag: "group plotter", got: L.groupOf("environment.plotter.cpu"), want: "This plotter" },
            { tag: "group current", got: L.groupOf("environment.current.drift"), want: "Water" },
            { tag: "group water", got: L.groupOf("environment.water.temperature"), want: "Water" },
            { tag: "group weather", got: L.groupOf("environment.outside.pressure"), want: "Weather and cabin" },
            { tag: "group other", got: L.groupOf("design.draft"), want: "Other" },
            { tag: "group no dot", got: L.groupOf("depth"), want: "Other" },
            { tag: "abbr empty", got: L.isAbbreviation("", "Depth"), want: false },
            { tag: "abbr same", got: L.isAbbreviation("Depth", "Depth"), want: false },
            { tag: "abbr SOG", got: L.isAbbreviation("SOG", "Speed over ground"), want: true },
            { tag: "abbr FUEL", got: L.isAbbreviation("FUEL", "Fuel level"), want: false },
            { tag: "abbr HOUSE %", got: L.isAbbreviation("HOUSE %", "House battery charge"), want: false },
            { tag: "abbr TWD M", got: L.isAbbreviation("TWD M", "Wind from (magnetic)"), want: true },
            { tag: "limit above", got: L.limitText({ side: "above", level: 79.6 }), want: "Above 80 %" },
            { tag: "limit none", got: L.limitText(null), want: "No highlight" },
            { tag: "bar Level", got: L.barLabel("Level"), want: "Level" },
            { tag: "bar fuel", got: L.barLabel("Fuel current level"), want: "Fuel" },
            { tag: "bar fresh water", got: L.barLabel("Fresh water level"), want: "Fresh water" },
            { tag: "bar house", got: L.barLabel("House state of charge"), want: "House" },
            { tag: "suggest black water", got: L.suggestLimit("tanks.blackWater.0.currentLevel"), want: { side: "above", level: 80 } },
            { tag: "suggest fuel", got: L.suggestLimit("tanks.fuel.0.currentLevel"), want: { side: "below", level: 25 } },
            { tag: "suggest battery", got: L.suggestLimit("electrical.batteries.house.capacity.stateOfCharge"), want: { side: "below", level: 50 } },
            { tag: "suggest load", got: L.suggestLimit("propulsion.port.engineLoad"), want: { side: "above", level: 90 } },
            { tag: "suggest none", got: L.suggestLimit("environment.depth.belowKeel"), want: null },
            { tag: "tile id gap", got: L.newTileId([{ id: "t1" }, { id: "t2" }, { id: "t4" }]), want: "t3" },
            { tag: "tile id none", got: L.newTileId([]), want: "t1" },
            { tag: "dash id", got: L.newDashId([{ id: "d1" }, { id: "d3" }]), want: "d2" },
            { tag: "free name", got: L.freeName("Sailing", ["Sailing"]), want: "Sailing (2)" },
            { tag: "free name 3", got: L.freeName("Sailing", ["Sailing", "Sailing (2)"]), want: "Sailing (3)" },
            { tag: "free name long", got: L.freeName("x".repeat(40), ["x".repeat(40)]), want: "x".repeat(36) + " (2)" },
            { tag: "free name blank", got: L.freeName("  ", []), want: "Dashboard" }
        ]
    }
    function test_words(row) { compare(row.got, row.want) }

    function test_lists() {
        var four = [{ id: "a" }, { id: "b" }, { id: "c" }, { id: "d" }]
        compare(L.moved(four, "a", -1).map(function (d) { return d.id }), ["a", "b", "c", "d"])
        compare(L.moved(four, "b", 5).map(function (d) { return d.id }), ["a", "c", "d", "b"])
        function many(n) { var o = []; for (var i = 0; i < n; i++) o.push({ id: "x" + i, name: "N" + i }); return o }
        var r = L.withImported(many(18), many(5))
        compare([r.added, r.skipped, r.list.length], [2, 3, 20])
        r = L.withImported(many(20), many(2))
        compare([r.added, r.skipped], [0, 2])
        r = L.withImported([{ id: "anchoring", name: "Anchoring" }],
                           [{ id: "anchoring", name: "Anchoring", hidden: true }, { id: "q", name: "Anchoring" }])
        compare(r.list.map(function (d) { return d.name }), ["Anchoring", "Anchoring (2)", "Anchoring (3)"])
        compare(r.list.map(function (d) { return d.id }), ["anchoring", "d1", "d2"])
        verify(r.list[1].hidden === undefined, "an imported dashboard arrives shown")
        var m = L.madeOn({ layouts: [{ cols: 26, rows: 16, tiles: [1, 2, 3, 4, 5, 6, 7] }] })
        compare([m.cols, m.rows, m.inches, m.tiles], [26, 16, 12, 7])
        compare(L.madeOn({ layouts: [{ cols: 21, rows: 33, tiles: [] }] }).inches, 15)
        compare(L.madeOn({ layouts: [{ cols: 8, rows: 6, tiles: [] }] }).inches, 4)
        compare(L.madeOn({ layouts: [] }), null)
    }

    function test_positions_data() {
        return [
            { tag: "dm", got: L.positionText(47.68187, true, "dm"), want: "47°40.912′ N" },
            { tag: "dms", got: L.positionText(47.68187, true, "dms"), want: "47°40′54.7″ N" },
            { tag: "dd", got: L.positionText(47.68187, true, "dd"), want: "47.68187° N" },
            { tag: "west", got: L.positionText(-122.5, false, "dm"), want: "122°30.000′ W" },
            { tag: "carry", got: L.positionText(-5.99999999, true, "dm"), want: "06°00.000′ S" },
            { tag: "dms lon", got: L.positionText(8.05, false, "dms"), want: "008°03′00.0″ E" },
            { tag: "zero", got: L.positionText(0, true, "dm"), want: "00°00.000′ N" },
            { tag: "NaN", got: L.positionText(NaN, true, "dm"), want: "--" }
        ]
    }
    function test_positions(row) { compare(row.got, row.want) }
    function test_parseCoord_data() {
        return [
            { tag: "dm N", text: "47 41.107 N", lat: true, want: 47.6851167 },
            { tag: "N first", text: "N 47 41.107", lat: true, want: 47.6851167 },
            { tag: "marks W", text: "122°30.049'W", lat: false, want: -122.5008167 },
            { tag: "comma S", text: "S 47,5", lat: true, want: -47.5 },
            { tag: "180", text: "180", lat: false, want: 180 },
            { tag: "letter inside", text: "47 N 41", lat: true, want: NaN },
            { tag: "E for a latitude", text: "47 41.107 E", lat: true, want: NaN },
            { tag: "minus and S", text: "-47 S", lat: true, want: NaN },
            { tag: "60 minutes", text: "47 60", lat: true, want: NaN },
            { tag: "fraction first", text: "47.5 30", lat: true, want: NaN },
            { tag: "91", text: "91", lat: true, want: NaN },
            { tag: "blank", text: "  ", lat: true, want: NaN },
            { tag: "four numbers", text: "47 41 06.4 12", lat: true, want: NaN }
        ]
    }
    function test_parseCoord(row) {
        var v = L.parseCoord(row.text, row.lat)
        if (isNaN(row.want)) verify(isNaN(v), row.text + " gave " + v)
        else fuzzyCompare(v, row.want, 1e-6)
    }
    function test_skyAndAnchor() {
        fuzzyCompare(L.anchorSpan(30, 10), 34.5, 1e-9)
        fuzzyCompare(L.anchorSpan(30, 40), 44, 1e-9)
        compare(L.anchorSpan(0, 0), 1)
        compare(L.moonName(0.98), "New moon")
        compare(L.moonName(0.2), "Waxing crescent")
        compare(L.moonName(-0.25), "Last quarter")
        var s = L.lightStretches([{ t: 0, alt: -20 }, { t: 100, alt: 10 }])
        compare(s.map(function (x) { return x.light }), ["night", "nautical", "civil", "day"])
        fuzzyCompare(s[0].to, 26.667, 1e-3)
        fuzzyCompare(s[1].to, 46.667, 1e-3)
        fuzzyCompare(s[2].to, 63.89, 1e-2)
        compare(s[3].to, 100)
        compare(L.sunPathIn([1, 2, 3], 1000, 60, 900, 1100), [])
        compare(L.hoursText(30300), "8 h 25 min")
        compare(L.hoursText(2700), "45 min")
        compare(L.hoursText(-5), "0 min")
        var up = L.bowUp([10, 0], 90)
        fuzzyCompare(up[0], 0, 1e-9)
        fuzzyCompare(up[1], 10, 1e-9)
    }

    // The graph history counts seconds by the clock it is given, not by its timer's ticks.
    function test_history() {
        var e = [1, 10, 30, 60]
        var h = L.newHistory(e)
        L.sampleHistory(h, 5, 100000, e, 720, false)
        compare(h.rings[1], [5])
        L.sampleHistory(h, 6, 101400, e, 720, false)
        compare(h.rings[1], [5, 6], "1.4 s adds one second")
        L.sampleHistory(h, 7, 101400, e, 720, false)
        compare(h.rings[1].length, 2, "0.4 s adds nothing")
        L.sampleHistory(h, 8, 105000, e, 720, false)
        compare(h.rings[1].slice(2), [8, 8, 8, 8], "a late tick of 4 s holds the value")
        L.sampleHistory(h, 9, 113000, e, 720, false)
        var tail = h.rings[1].slice(6)
        compare(tail.length, 8)
        verify(tail.slice(0, 7).every(isNaN), "a gap of 8 s stays a gap")
        compare(tail[7], 9)
        // A clock that jumps far ahead is capped to the longest ring, not a spin of years.
        var j = L.newHistory(e)
        L.sampleHistory(j, 1, 1000, e, 720, false)
        L.sampleHistory(j, 1, 1000 + 1e12, e, 720, false)
        compare(j.n, 1 + 60 * 720)
        compare(j.rings[1].length, 720)

        var m = L.newHistory([1, 10])
        for (var i = 1; i <= 10; i++) L.sampleHistory(m, i, i * 1000, [1, 10], 720, false)
        compare(m.rings[10], [5.5])
        var a = L.newHistory([1, 2])
        L.sampleHistory(a, 179 * Math.PI / 180, 1000, [1, 2], 720, true)
        L.sampleHistory(a, -179 * Math.PI / 180, 2000, [1, 2], 720, true)
        fuzzyCompare(Math.abs(a.rings[2][0]), Math.PI, 1e-9)
    }

    // ---- values in the user's units
    readonly property var knots: ({ speed: { factor: 1, symbol: "kn" }, depth: { factor: 1, symbol: "m", decimals: 1 },
                                    distance: { factor: 1 / 1852, symbol: "nm" }, fuel: { factor: 0.264172, rate: "gal/h" }, fahrenheit: true })
    function units(change) { var u = JSON.parse(JSON.stringify(knots)); for (var k in change) u[k] = change[k]; return u }
    function vt(kind, value, path, u) { var r = V.valueText({ kind: kind, value: value, path: path || "" }, u || knots); return r.text + "|" + r.unit + (r.side ? "|" + r.side : "") }
    function test_valueText_data() {
        var feet = units({ depth: { factor: 3.28084, symbol: "ft", decimals: 0 } })
        var fathoms = units({ depth: { factor: 1 / 1.8288, symbol: "fm", decimals: 1 } })
        var celsius = units({ fahrenheit: false })
        var kmh = units({ speed: { factor: 1.852, symbol: "km/h" } })
        var mph = units({ speed: { factor: 1.150779, symbol: "mph" } })
        var litres = units({ fuel: { factor: 1, rate: "L/h" } })
        return [
            { tag: "speed kn", got: vt("speed", 2.5), want: "4.9|kn" },
            { tag: "speed km/h", got: vt("speed", 2.5, "", kmh), want: "9.0|km/h" },
            { tag: "speed mph", got: vt("speed", 2.5, "", mph), want: "5.6|mph" },
            { tag: "bearing 6.2", got: vt("bearing", 6.2), want: "355°|" },
            { tag: "bearing 6.28", got: vt("bearing", 6.28), want: "0°|" },
            { tag: "bearing negative", got: vt("bearing", -0.1), want: "354°|" },
            { tag: "bearing magnetic", got: vt("bearing", 1, "navigation.headingMagnetic"), want: "57°|M" },
            { tag: "wind angle port", got: vt("angle", -0.7854, "environment.wind.angleApparent"), want: "45°|P|port" },
            { tag: "wind angle ahead", got: vt("angle", -0.005, "environment.wind.angleApparent"), want: "0°|" },
            { tag: "wind dead astern", got: vt("angle", Math.PI, "environment.wind.angleApparent"), want: "180°|" },
            { tag: "wind dead astern, port", got: vt("angle", -Math.PI, "environment.wind.angleApparent"), want: "180°|" },
            { tag: "wind nearly astern", got: vt("angle", 3.13, "environment.wind.angleApparent"), want: "179°|S|starboard" },
            { tag: "heel 0.1", got: vt("angle", 0.1, "navigation.attitude.roll"), want: "5.7°|" },
            { tag: "heel 0.5", got: vt("angle", 0.5, "navigation.attitude.roll"), want: "29°|" },
            { tag: "heel -0.1", got: vt("angle", -0.1, "navigation.attitude.roll"), want: "-5.7°|" },
            { tag: "depth m", got: vt("depth", 3.2), want: "3.2|m" },
            { tag: "depth ft", got: vt("depth", 3.2, "", feet), want: "10|ft" },
            { tag: "depth fm", got: vt("depth", 3.2, "", fathoms), want: "1.7|fm" },
            { tag: "temperature F", got: vt("temperature", 293.15), want: "68|°F" },
            { tag: "temperature C", got: vt("temperature", 293.15, "", celsius), want: "20.0|°C" },
            { tag: "pressure psi", got: vt("pressure", 200000), want: "29|psi" },
            { tag: "pressure bar", got: vt("pressure", 200000, "", celsius), want: "2.0|bar" },
            { tag: "air inHg", got: vt("air_pressure", 101325), want: "29.92|inHg" },
            { tag: "air hPa", got: vt("air_pressure", 101325, "", celsius), want: "1013|hPa" },
            { tag: "voltage", got: vt("voltage", 12.64), want: "12.64|V" },
            { tag: "voltage 230", got: vt("voltage", 230), want: "230|V" },
            { tag: "rpm", got: vt("rpm", 30), want: "1800|rpm" },
            { tag: "flow gal/h", got: vt("flow", 10 / 3600000), want: "2.6|gal/h" },
            { tag: "flow L/h", got: vt("flow", 10 / 3600000, "", litres), want: "10.0|L/h" },
            { tag: "number pi", got: vt("number", 3.14159), want: "3.14|" },
            { tag: "number 2", got: vt("number", 2), want: "2|" },
            { tag: "null", got: vt("depth", null), want: "--|" },
            { tag: "text", got: vt("text", "Sea Otter"), want: "Sea Otter|" }
        ]
    }
    function test_valueText(row) { compare(row.got, row.want) }
    function test_rangesAndScales() {
        var feet = units({ depth: { factor: 3.28084, symbol: "ft", decimals: 0 } })
        compare(V.rangeLine({ kind: "depth", path: "", value: 1, low: 0.98, high: 2.4 }, "both", feet), ["Min 3 · Max 8 ft", "3 – 8 ft", "3 – 8"])
        compare(V.rangeLine({ kind: "number", path: "", value: 1, low: -1.3, high: -1.0 }, "both", knots), ["Min -1.3 · Max -1", "-1.3 to -1", "-1.3 to -1"])
        compare(V.rangeLine({ kind: "angle", path: "environment.wind.angleApparent", value: 0.3, low: 0.2094, high: 0.6981 }, "both", knots)[0], "Min 12° · Max 40°")
        compare(V.rangeLine({ kind: "depth", path: "", value: 1, low: 1 }, "both", knots), [])
        compare(V.rangeLine({ kind: "depth", path: "", value: 1, low: 1, high: 2 }, "", knots), [])
        var b = V.gaugeStart("electrical.batteries.house.voltage", "voltage", 25.4)
        compare([b.lo, b.hi, b.bands[0].hi], [20, 30, 23.6])
        compare(V.gaugeStart("electrical.batteries.house.voltage", "voltage", NaN).hi, 15)
        fuzzyCompare(V.gaugeStart("environment.wind.speedApparent", "speed", 45 * 1852 / 3600).hi / (1852 / 3600), 56.25, 1e-9)
        var turn = V.gaugeStart("navigation.courseGreatCircle.nextPoint.angle", "angle", NaN)
        compare([turn.lo, turn.hi, turn.bands[0].c, turn.bands[1].c], [-Math.PI / 2, Math.PI / 2, "red", "green"])
        fuzzyCompare(V.shownOf("temperature", 300, knots), 80.33, 1e-9)
        fuzzyCompare(V.siOf("temperature", 80.33, knots), 300, 1e-9)
        var bars = V.barsOf(["tanks.fuel.0.currentLevel"], {}, function () { return {} }, [], false, knots)
        compare(bars, [{ label: "Fuel", fraction: -1, text: "--", side: "", level: 25, stale: false }])
    }

    // ---- the value list
    readonly property var sent: [
        { path: "environment.depth.belowKeel", name: "Depth below keel", short: "DBK", kind: "depth" },
        { path: "environment.rpi.cpu.temperature", name: "CPU temperature", short: "", kind: "temperature" },
        { path: "environment.current.drift", name: "Current drift", short: "", kind: "speed" },
        { path: "navigation.speedOverGround", name: "Speed over ground", short: "SOG", kind: "speed" },
        { path: "tanks.fuel.0.currentLevel", name: "Fuel level", short: "FUEL", kind: "percent" },
        { path: "navigation.headingMagnetic", name: "Heading (magnetic)", short: "HDG M", kind: "bearing" }
    ]
    function paths(rows) { return rows.map(function (r) { return r.path }) }
    function test_valueRows_data() {
        return [
            { tag: "nothing sent: the usual four", values: [], for: "number", search: "", sort: "useful",
              want: ["navigation.speedOverGround", "navigation.courseOverGroundTrue", "environment.depth.belowTransducer", "navigation.headingTrue"] },
            { tag: "percentages only", values: sent, for: "bars", search: "", sort: "useful", want: ["tanks.fuel.0.currentLevel"] },
            { tag: "no percentage sent", values: [], for: "percent", search: "", sort: "useful", want: [] },
            { tag: "directions and the true pair", values: sent, for: "direction", search: "", sort: "useful",
              want: ["navigation.headingMagnetic", "navigation.headingTrue", "navigation.courseOverGroundTrue"] },
            { tag: "search by short name", values: sent, for: "number", search: "sog", sort: "useful", want: ["navigation.speedOverGround"] },
            { tag: "search by path", values: sent, for: "number", search: "belowkeel", sort: "useful", want: ["environment.depth.belowKeel"] },
            { tag: "search in capitals with spaces", values: sent, for: "number", search: " DEPTH ", sort: "useful",
              want: ["environment.depth.belowKeel", "environment.depth.belowTransducer"] },
            { tag: "by group", values: sent, for: "number", search: "", sort: "group",
              want: ["navigation.speedOverGround", "navigation.headingMagnetic", "navigation.courseOverGroundTrue", "navigation.headingTrue",
                     "environment.depth.belowKeel", "environment.depth.belowTransducer", "environment.current.drift",
                     "tanks.fuel.0.currentLevel", "environment.rpi.cpu.temperature"] }
        ]
    }
    function test_valueRows(row) { compare(paths(L.valueRows(row.values, row.for, row.search, row.sort)), row.want) }
    function test_valueCounts() {
        compare(L.valueCountText(L.valueCount("number", [])), "4 values to choose from")
        compare(L.valueCountText(L.valueCount("percent", [])), "None sent yet")
        compare(L.valueCountText(L.valueCount("percent", [sent[4]])), "1 value to choose from")
    }
}
