import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/DirArt.js" as DirArt

// The value and navigation tiles as the Dashboard page hosts them, over a scripted core: what
// each one shows for a few values and units, headings that never read 360°, bars pinned at
// their ends, stale values greyed, the graph's history and the timeline, and a palette change
// that repaints every drawing.
TestCase {
    id: test
    name: "DashValues"
    when: windowShown

    ScriptedFeed { id: feed }
    Component { id: spyComponent; SignalSpy {} }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: "", contours: [], bounds: [] } }
        function repaint(url, palette) { return url }
        // Every palette gives the day's colours: only the palette's name can make a drawing repaint.
        function colour(day, palette, keep) { return String(day) }
        function vividColour(day, palette) { return String(day) }
        function boatIcon(fill, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function markerIcon(kind, fill, ink, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function windScale(palette) { return ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"] }
    }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: styles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "dashboard"
        }
    }

    readonly property var board: [{ id: "v", name: "Values", layouts: [{ cols: 31, rows: 21, tiles: [
        { id: "gauge", type: "number", path: "navigation.speedOverGround", shape: "half", minmax: "both", x: 0, y: 0, w: 6, h: 6 },
        { id: "graph", type: "number", path: "environment.depth.belowTransducer", shape: "graph", every: 1, x: 6, y: 0, w: 8, h: 6 },
        { id: "wind", type: "wind", source: "true", shape: "dial", x: 14, y: 0, w: 6, h: 6 },
        { id: "compass", type: "wind", shape: "compass", x: 20, y: 0, w: 9, h: 9 },
        { id: "dir", type: "direction", path: "navigation.headingTrue", also: "navigation.courseOverGroundTrue", shape: "big", x: 0, y: 6, w: 6, h: 6 },
        { id: "bars", type: "bars", paths: ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel"], shape: "horizontal", x: 6, y: 6, w: 8, h: 6 },
        { id: "pos", type: "position", shape: "dm", x: 14, y: 6, w: 6, h: 4 },
        { id: "dial", type: "number", path: "environment.wind.speedApparent", shape: "dial", scale: { lo: 0, hi: 10.28888 }, x: 0, y: 12, w: 6, h: 6 }
    ] }] }]

    property var values: ({})
    property var boat: []
    property var vessel: null
    property var route: null
    property var sky: null
    function state() {
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, vessel: vessel, route: route, sky: sky }))
        feed.poll()
    }
    function push(change) {
        var v = JSON.parse(JSON.stringify(values))
        for (var k in change) v[k] = change[k]
        values = v
        state()
    }
    function open() {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "dashboards.list": board }
        boat = []
        vessel = null
        route = null
        sky = null
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        tryCompare(w.dashboardPage.tileRepeater, "count", 8)
        return w
    }
    function tile(p, tid) {
        var r = p.tileRepeater
        for (var i = 0; i < r.count; i++) if (r.itemAt(i).tid === tid) return r.itemAt(i).item
        return null
    }
    readonly property var shorts: ({ "navigation.courseOverGroundTrue": "COG" })
    function value(path, kind, x, stale) { return { path: path, name: path, "short": shorts[path] || "", kind: kind, value: x, stale: !!stale } }
    function rad(deg) { return deg * Math.PI / 180 }

    // Every hosted type gets its own component, none the unbuilt tile.
    function test_eachTypeIsHosted() {
        var p = open().dashboardPage
        var kinds = { gauge: "needle", graph: "plot", wind: "area", compass: "card", dir: "area", bars: "area", pos: "latLine", dial: "needle" }
        for (var tid in kinds) {
            var t = tile(p, tid)
            verify(t, tid)
            verify(t[kinds[tid]] !== undefined, tid + " is not its own tile")
        }
    }

    function test_valuesShown_data() {
        return [
            // The compass card writes 359.7 as 360°, the direction tile as 000°.
            { tag: "knots, heading just short of north", speed: "knots",
              boat: [value("navigation.speedOverGround", "speed", 5),
                     value("navigation.headingTrue", "bearing", rad(359.7)),
                     value("navigation.courseOverGroundTrue", "bearing", rad(10.2)),
                     value("environment.wind.angleApparent", "angle", rad(-30)),
                     value("environment.wind.speedApparent", "speed", 6),
                     value("tanks.fuel.0.currentLevel", "percent", 1.3),
                     value("tanks.freshWater.0.currentLevel", "percent", -0.2)],
              gauge: ["9.7", "kn"], needle: 180 + 180 * 5 / (10 * 1852 / 3600), heading: "360°", byCourse: false,
              following: true, dir: "000°", also: 10.2, windOther: "apparent 11.7 kn · 30°", dialText: "11.7",
              bars: [["130%", 1], ["-20%", 0]], lat: "47°36.000′ N", lon: "122°24.000′ W" },
            { tag: "km/h, beyond the scale, course for heading", speed: "kmh",
              boat: [value("navigation.speedOverGround", "speed", 10),
                     value("navigation.courseOverGroundTrue", "bearing", rad(359.8)),
                     value("environment.wind.speedApparent", "speed", 30),
                     value("tanks.fuel.0.currentLevel", "percent", 0.5)],
              gauge: ["36.0", "km/h"], needle: 360, heading: "360°", byCourse: true,
              following: false, dir: "--", also: 359.8, windOther: "apparent 108.0 km/h", dialText: "108.0",
              bars: [["50%", 0.5], ["--", 0]], lat: "--", lon: "--" }
        ]
    }
    function test_valuesShown(row) {
        var w = open()
        var p = w.dashboardPage
        push({ "units.speed": row.speed })
        boat = row.boat
        vessel = row.lat === "--" ? null : { position: { value: { lat: 47.6, lon: -122.4 }, stale: false } }
        route = { following: row.following, next: 2, to_next: { bearing_deg: 45 } }
        state()
        var g = tile(p, "gauge")
        tryCompare(g, "valueText", row.gauge[0])
        compare(g.unit, row.gauge[1])
        fuzzyCompare(g.needleDeg, row.needle, 0.01)
        tryCompare(g.needle, "rotation", g.needleDeg)
        // A needle beyond the scale pins at its end; the number still says the value.
        var d = tile(p, "dial")
        compare(d.number.text, row.dialText)
        fuzzyCompare(d.needleDeg, row.dialText === "108.0" ? 135 + 270 : 135 + 270 * 6 / 10.28888, 0.01)

        var c = tile(p, "compass")
        compare(c.digits.text, row.heading)
        compare(c.headingIsCourse, row.byCourse)
        compare(c.cogText.visible, row.byCourse)
        // The route point headed for, numbered from one, only while the route is followed.
        tryCompare(c, "routeNumber", row.following ? 3 : 0)
        compare(isNaN(c.routeBearing), !row.following)
        var dir = tile(p, "dir")
        compare(DirArt.dirText(dir.direction, dir.magnetic), row.dir)
        fuzzyCompare(dir.also, row.also, 1e-9)
        compare(dir.alsoLabel, "COG")

        var wind = tile(p, "wind")
        compare(wind.name, "True wind")
        verify(isNaN(wind.angle))
        compare(wind.speedText, "--")
        compare(wind.otherText, row.windOther)

        var b = tile(p, "bars")
        for (var i = 0; i < row.bars.length; i++) {
            var bar = b.barAt(i)
            compare(bar.number.text, row.bars[i][0])
            verify(bar.fill.width >= 0)
            fuzzyCompare(bar.fill.width, row.bars[i][1] * bar.track.width, 0.5)
        }
        var pos = tile(p, "pos")
        compare([pos.latLine.text, pos.lonLine.text], [row.lat, row.lon])
    }

    // A stale value greys its tile and says so; it never reads as a live number.
    function test_staleIsShown() {
        var p = open().dashboardPage
        boat = [value("navigation.speedOverGround", "speed", 5, true),
                value("navigation.headingTrue", "bearing", rad(90), true),
                value("environment.wind.angleApparent", "angle", rad(40), true),
                value("environment.wind.speedApparent", "speed", 6, true),
                value("environment.wind.angleTrueWater", "angle", rad(50), true),
                value("environment.wind.speedTrue", "speed", 5, true),
                value("environment.depth.belowTransducer", "depth", 4, true),
                value("tanks.fuel.0.currentLevel", "percent", 0.5, true)]
        vessel = { position: { value: { lat: 47.6, lon: -122.4 }, stale: true } }
        state()
        var g = tile(p, "gauge")
        tryCompare(g, "stale", true)
        compare(g.rangeLine.text, "Not updating")
        verify(!Qt.colorEqual(g.number.color, g.c("#1b1f24")), "a stale number is grey")
        compare(tile(p, "dial").stale, true)
        compare(tile(p, "graph").stale, true)
        compare(tile(p, "graph").nowLabel.text, "Not updating")
        compare(tile(p, "wind").stale, true)
        compare(tile(p, "compass").stale, true)
        compare(tile(p, "dir").stale, true)
        compare(tile(p, "pos").stale, true)
        var bar = tile(p, "bars").barAt(0)
        verify(Qt.colorEqual(bar.fill.color, tile(p, "bars").c("#9aa3ab")), "a stale bar is grey")
        // Fresh again: no longer grey.
        boat = boat.map(function (v) { var c = JSON.parse(JSON.stringify(v)); c.stale = false; return c })
        vessel = { position: { value: { lat: 47.6, lon: -122.4 }, stale: false } }
        state()
        tryCompare(g, "stale", false)
        compare(tile(p, "compass").stale, false)
        compare(tile(p, "pos").stale, false)
        // Without a heading the card turns by the course: a stale course greys it too, rather
        // than showing its last good number as live.
        boat = [value("navigation.courseOverGroundTrue", "bearing", rad(120), true)]
        state()
        tryCompare(tile(p, "compass"), "headingIsCourse", true)
        compare(tile(p, "compass").digits.text, "120°")
        compare(tile(p, "compass").stale, true)
    }

    // Hidden behind the chart, the page follows none of the polls (its tiles' bindings would run
    // ten times a second for nobody), and its graphs still sample the core's values; shown
    // again, every tile has the newest value before the next frame is drawn.
    function test_hiddenPageTakesTheNewestValuesWhenShown() {
        var w = open()
        var p = w.dashboardPage
        var now = 100000
        p.clockMs = function () { return now }
        boat = [value("navigation.speedOverGround", "speed", 5), value("environment.depth.belowTransducer", "depth", 3)]
        vessel = { position: { value: { lat: 47.6, lon: -122.4 }, stale: false } }
        state()
        var g = tile(p, "gauge"), pos = tile(p, "pos")
        tryCompare(g, "valueText", "9.7")
        compare(pos.latLine.text, "47°36.000′ N")

        w.page = "chart"
        verify(!p.shown)
        var taken = createTemporaryObject(spyComponent, test, { target: p, signalName: "coreValuesChanged" })
        var skyTaken = createTemporaryObject(spyComponent, test, { target: p, signalName: "skyChanged" })
        for (var i = 1; i <= 3; i++) {
            boat = [value("navigation.speedOverGround", "speed", 5 + i), value("environment.depth.belowTransducer", "depth", 3 + i)]
            vessel = { position: { value: { lat: 47.6 + i / 60, lon: -122.4 }, stale: false } }
            sky = { at: 1000 * i }
            state()
            p.sampleHistory()
            now += 1000
        }
        compare(feed.bridge.boatValues[0].value, 8, "the polls reached the core's list")
        compare(taken.count, 0, "a hidden page took the polls' values")
        compare(skyTaken.count, 0, "a hidden page took the polls' sky")
        compare(tile(p, "graph").points.slice(-3), [4, 5, 6])

        w.page = "dashboard"
        // No wait: the values are there in the same turn of the event loop, before any frame.
        compare(g.valueText, "15.6")
        compare(pos.latLine.text, "47°39.000′ N")
        compare(tile(p, "graph").shown.text, "6.0")
        compare(p.sky.at, 3000)
    }

    // The graph draws the page's samples; moved back, it shows the sample of that time, and a
    // stale value is a gap, not its last good number.
    function test_graphHistory() {
        var w = open()
        var p = w.dashboardPage
        var now = 100000
        p.clockMs = function () { return now }
        var depths = [3, 3.5, 4, 4.5]
        depths.forEach(function (x) {
            boat = [value("environment.depth.belowTransducer", "depth", x)]
            state()
            p.sampleHistory()
            now += 1000
        })
        boat = [value("environment.depth.belowTransducer", "depth", 5, true)]
        state()
        p.sampleHistory()
        var gr = tile(p, "graph")
        compare(gr.points.length, 5)
        compare(gr.points.slice(0, 4), depths)
        verify(isNaN(gr.points[4]), "a stale value is sampled as a gap")
        compare(gr.shown.text, "5.0")
        compare(gr.stale, true)
        w.timeOffset = -2
        tryCompare(gr, "shiftS", -2)
        compare(gr.shown.text, "4.0")
        compare(gr.stale, false)
        w.timeOffset = 60
        tryCompare(gr.shown, "text", "--")
    }

    // A percentage as a ring says its level inside the ring, also when a bar becomes a ring.
    function test_ringSaysItsLevel() {
        var p = open().dashboardPage
        var list = [{ id: "r", name: "Ring", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "fuel", type: "percent", path: "tanks.fuel.0.currentLevel", shape: "bar", x: 0, y: 0, w: 6, h: 6 }] }] }]
        push({ "dashboards.list": list })
        tryCompare(p.tileRepeater, "count", 1)
        boat = [value("tanks.fuel.0.currentLevel", "percent", 0.5)]
        state()
        tryCompare(tile(p, "fuel"), "shownText", "50")
        list[0].layouts[0].tiles[0].shape = "ring"
        push({ "dashboards.list": list })
        tryCompare(tile(p, "fuel"), "hasRing", true)
        var ring = findChild(tile(p, "fuel"), "ringText")
        tryCompare(ring, "text", "50%")
        verify(ring.visible)
        boat = [value("tanks.fuel.0.currentLevel", "percent", 0.25)]
        state()
        tryCompare(ring, "text", "25%")
    }

    // The number takes the largest size at which it and its unit fit, measured as a text
    // measure of its own measures them, the same text shown again included.
    TextMetrics { id: numberAt100; font.pixelSize: 100; font.bold: true }
    TextMetrics { id: unitMeasure; font.pixelSize: 100 }
    function test_numberFitsItsRoom() {
        var p = open().dashboardPage
        var list = [{ id: "n", name: "Numbers", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "depth", type: "number", path: "environment.depth.belowTransducer", x: 0, y: 0, w: 4, h: 3 }] }] }]
        push({ "dashboards.list": list })
        tryCompare(p.tileRepeater, "count", 1)
        var texts = []
        ;[3.2, 1234.5, 3.2, 88.8].forEach(function (x) {
            boat = [value("environment.depth.belowTransducer", "depth", x)]
            state()
            var t = tile(p, "depth")
            verify(t.shownText !== "--")
            numberAt100.text = t.shownText
            unitMeasure.text = t.shownUnit
            var across = (numberAt100.advanceWidth + t.unitShare * unitMeasure.advanceWidth) / 100
            compare(t.across, across, t.shownText)
            compare(t.numberSize, Math.floor(Math.max(14, Math.min(t.roomH / 1.2, 180, (t.roomW - 6) / Math.max(0.5, across)))))
            texts.push(t.shownText)
        })
        compare(texts[0], texts[2])
        verify(texts[1] !== texts[0])
    }

    // Night and dusk repaint every drawing, even where the colours given do not differ.
    function test_paletteRepaints() {
        var w = open()
        var p = w.dashboardPage
        boat = [value("navigation.headingTrue", "bearing", rad(45)), value("environment.wind.angleApparent", "angle", rad(40))]
        state()
        var wind = tile(p, "wind"), dir = tile(p, "dir")
        tryVerify(function () { return wind.area.paints > 0 && dir.area.paints > 0 })
        wait(50)
        var before = [wind.area.paints, dir.area.paints]
        push({ "display.palette": "night" })
        tryCompare(w, "palette", "night")
        tryVerify(function () { return wind.area.paints > before[0] && dir.area.paints > before[1] })
        compare([wind.palette, dir.palette, tile(p, "gauge").palette, tile(p, "compass").palette, tile(p, "bars").palette], ["night", "night", "night", "night", "night"])
        // A dark dashboard by day is drawn in dusk.
        push({ "display.palette": "day" })
        tryCompare(w, "palette", "day")
        before = [wind.area.paints, dir.area.paints]
        var dark = JSON.parse(JSON.stringify(board))
        dark[0].style = { colors: "dark" }
        push({ "dashboards.list": dark })
        tryCompare(wind, "palette", "dusk")
        tryVerify(function () { return wind.area.paints > before[0] && dir.area.paints > before[1] })
        compare(tile(p, "graph").palette, "dusk")
        compare(tile(p, "pos").palette, "dusk")
    }
}
