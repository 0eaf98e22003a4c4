import QtQuick
import QtTest
import Navorin
import "tools_support"
import "../js/MapTools.js" as MT

// The map tools over a chart: when each shows, what a tap does, the ghost boat, the haze,
// the ship marks and the tide chip.
TestCase {
    id: tc
    name: "MapTools"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: windowComponent; FakeWindow {} }
    Component { id: viewComponent; FakeChartView {} }
    Component { id: toolsComponent; ChartTools {} }
    Component { id: buttonComponent; MapButton {} }
    Component { id: markComponent; AddMark {} }

    property var core: ({ shipList: [], ghost: ({}), courseGhost: ({}) })

    Component { id: spyComponent; SignalSpy {} }
    function makeChart(viewProps, windowProps, size) {
        var w = createTemporaryObject(windowComponent, tc, windowProps || {})
        w.core = tc.core
        var props = viewProps || {}
        props.window = w
        props.width = size ? size[0] : 800
        props.height = size ? size[1] : 600
        var v = createTemporaryObject(viewComponent, tc, props)
        var t = createTemporaryObject(toolsComponent, v, { view: v, width: v.width, height: v.height })
        return { w: w, v: v, t: t }
    }

    function kids(item, has) {
        var out = []
        for (var i = 0; i < item.children.length; ++i)
            if (item.children[i][has] !== undefined) out.push(item.children[i])
        return out
    }
    readonly property string iconPath: String(Qt.resolvedUrl("maplibre/green.png")).replace("file://", "")

    function init() {
        tc.core = { shipList: [], ghost: ({}), courseGhost: ({}) }
    }

    function test_zoomStep_data() {
        return [
            { tag: "12.4 +", zoom: 12.4, step: 1, min: 1, want: 13 },
            { tag: "12.6 +", zoom: 12.6, step: 1, min: 1, want: 14 },
            { tag: "12.5 +", zoom: 12.5, step: 1, min: 1, want: 14 },
            { tag: "12.5 -", zoom: 12.5, step: -1, min: 1, want: 12 },
            { tag: "18 +", zoom: 18, step: 1, min: 1, want: 18 },
            { tag: "beyond 18 -", zoom: 19.6, step: -1, min: 1, want: 18 },
            { tag: "beyond 18 +", zoom: 19.6, step: 1, min: 1, want: 18 },
            { tag: "at min -", zoom: 1.32, step: -1, min: 1.32, want: 1.32 },
            { tag: "at min +", zoom: 1.32, step: 1, min: 1.32, want: 2 },
        ]
    }
    function test_zoomStep(d) {
        compare(MT.zoomStep(d.zoom, d.step, d.min), d.want)
    }

    function test_zoomButtonsSetTheZoomAtOnce() {
        var c = makeChart({ minZoom: 1.32 })
        c.v.map.zoomLevel = 12.5
        mouseClick(c.t.zoomButtons.plus)
        compare(c.v.map.zoomLevel, 14)
        mouseClick(c.t.zoomButtons.minus)
        mouseClick(c.t.zoomButtons.minus)
        compare(c.v.map.zoomLevel, 12)
        // On the right edge, 12 in, centred on the height the chart keeps with its timeline open.
        var p = c.t.zoomButtons.mapToItem(c.t, 0, 0)
        compare(p.x + c.t.zoomButtons.width, 800 - 12)
        compare(p.y + c.t.zoomButtons.height / 2, (600 - 84) / 2)
    }

    function test_whichToolsShow_data() {
        return [
            { tag: "chart page", view: {}, win: {}, size: [800, 600], zoom: true, layers: true, clock: true, speed: true },
            { tag: "339 tall", view: {}, win: {}, size: [800, 339], zoom: false, layers: true, clock: true, speed: true },
            { tag: "340 tall", view: {}, win: {}, size: [800, 340], zoom: true, layers: true, clock: true, speed: true },
            { tag: "tile not in use", view: { active: false }, win: {}, size: [400, 400], zoom: true, layers: false, clock: false, speed: false },
            { tag: "benchmark", view: {}, win: { bench: true }, size: [800, 600], zoom: false, layers: false, clock: false, speed: true },
            { tag: "backdrop or charts page", view: { overlaysShown: false, active: false }, win: {}, size: [800, 600], zoom: false, layers: false, clock: false, speed: false },
            { tag: "tile without layers", view: { showLayersButton: false }, win: {}, size: [800, 600], zoom: true, layers: false, clock: true, speed: true },
            { tag: "no timeline", view: { timelineAvailable: false }, win: {}, size: [800, 600], zoom: true, layers: true, clock: false, speed: true },
            { tag: "zoom buttons off", view: { showZoomButtons: false }, win: {}, size: [800, 600], zoom: false, layers: true, clock: true, speed: true },
            { tag: "boat at rest", view: {}, win: { speedShown: false }, size: [800, 600], zoom: true, layers: true, clock: true, speed: false },
            { tag: "speed off", view: { showSpeed: false }, win: {}, size: [800, 600], zoom: true, layers: true, clock: true, speed: false },
        ]
    }
    function test_whichToolsShow(d) {
        var c = makeChart(d.view, d.win, d.size)
        compare(c.t.zoomButtons.visible, d.zoom, "zoom buttons")
        compare(c.t.layersButton.visible, d.layers, "layers button")
        compare(c.t.timeButton.visible, d.clock, "clock button")
        compare(c.t.speedChip.visible, d.speed, "speed chip")
    }

    function test_clockStandsInTheLayersButtonsPlace() {
        var c = makeChart({})
        compare(c.t.layersButton.x + 56, 800 - 12)
        compare(c.t.layersButton.y, 80)
        compare(c.t.timeButton.x + 56, c.t.layersButton.x - 12)
        c.v.showLayersButton = false
        compare(c.t.timeButton.x + 56, 800 - 12)
    }

    function test_layersAndClockButtons() {
        var c = makeChart({})
        mouseClick(c.t.layersButton)
        compare(c.w.layersOpen, true)
        compare(c.t.layersButton.selected, true)
        mouseClick(c.t.layersButton)
        compare(c.w.layersOpen, false)

        mouseClick(c.t.timeButton)
        compare(c.w.calls, ["openTimeBar"])
        c.v.timelineOpen = true
        compare(c.t.timeButton.selected, true)
        mouseClick(c.t.timeButton)
        compare(c.w.calls, ["openTimeBar", "closeTimeBar"])
    }

    function test_speedChip() {
        var c = makeChart({}, { shownSpeed: 6.26, speedU: { factor: 1.852, symbol: "km/h" } })
        compare(c.t.speedChip.number.text, "11.6")
        compare(c.t.speedChip.unitText.text, "km/h")
        compare(c.t.speedChip.x + c.t.speedChip.width, 800 - 12)
        compare(c.t.speedChip.y, 12)
        compare(c.t.speedChip.width, c.t.speedChip.number.width + 6 + c.t.speedChip.unitText.width + 28)
        mouseClick(c.t.speedChip)
        compare(c.w.speedDialogOpen, true)
        // Hidden, the number is not laid out at each new speed; shown again, it has the last one.
        c.w.speedShown = false
        var spy = createTemporaryObject(spyComponent, tc, { target: c.t.speedChip.number, signalName: "textChanged" })
        c.w.shownSpeed = 7.1
        c.w.shownSpeed = 7.3
        compare(spy.count, 0)
        c.w.speedShown = true
        compare(c.t.speedChip.number.text, "13.5")
    }

    function test_followButtons_data() {
        return [
            { tag: "following, north up", view: {}, win: {}, course: true, north: true, sight: false, sel: "north" },
            { tag: "following, course up", view: { courseUp: true }, win: {}, course: true, north: true, sight: false, sel: "course" },
            { tag: "panned away", view: { following: false }, win: {}, course: false, north: false, sight: true, sel: "" },
            { tag: "no or stale position", view: {}, win: { gpsOk: false }, column: false },
            { tag: "benchmark", view: {}, win: { bench: true }, column: false },
            { tag: "backdrop", view: { overlaysShown: false }, win: {}, column: false },
            { tag: "tile without follow buttons, following", view: { showFollowButtons: false }, win: {}, course: false, north: false, sight: false, sel: "" },
            { tag: "tile without follow buttons, panned", view: { showFollowButtons: false, following: false }, win: {}, course: false, north: false, sight: true, sel: "" },
        ]
    }
    function test_followButtons(d) {
        var c = makeChart(d.view, d.win)
        var f = c.t.followButtons
        if (d.column === false) {
            compare(f.visible, false)
            return
        }
        compare(f.visible, true)
        compare(f.courseUpButton.visible, d.course)
        compare(f.northUpButton.visible, d.north)
        compare(f.sightButton.visible, d.sight)
        if (d.course) compare(f.courseUpButton.selected, d.sel === "course")
        if (d.north) compare(f.northUpButton.selected, d.sel === "north")
        compare(f.sightButton.selected, false)
        // Hidden buttons take no room: the lowest visible one stands 24 above the bottom.
        if (d.course || d.north || d.sight)
            compare(f.y + f.height, 600 - 24)
    }

    // A chart's own open strip covers its bottom: the buttons and the tide chip stand above it;
    // a strip the window holds elsewhere takes nothing from this chart.
    function test_toolsKeepAboveTheStrip() {
        var c = makeChart({ viewName: "dash_1_2", timelineOpen: true, labelTideOn: true, chartTide: { height_m: 1, station: "A", at: 0 } })
        compare(c.t.followButtons.mapToItem(c.t, 0, 0).y + c.t.followButtons.height, 600 - 84 - 24)
        compare(c.t.tideChipBox.mapToItem(c.t, 0, 0).y + c.t.tideChipBox.height, 600 - 84 - 24)
        compare(c.t.zoomButtons.mapToItem(c.t, 0, 0).y + c.t.zoomButtons.height / 2, (600 - 84) / 2)
        c.v.viewName = "home"
        c.w.timeBar = c.t
        compare(c.t.followButtons.mapToItem(c.t, 0, 0).y + c.t.followButtons.height, 600 - 24)
    }

    function test_followTaps() {
        var c = makeChart({})
        var f = c.t.followButtons
        mouseClick(f.courseUpButton)
        mouseClick(f.northUpButton)
        compare(c.v.calls, ["setOrientation course_up", "setOrientation north_up"])
        c.v.following = false
        compare(f.sightButton.visible, true)
        mouseClick(f.sightButton)
        compare(c.v.calls[2], "followAgain")
        // Following again: Course up and North up take the sight's place.
        compare(f.sightButton.visible, false)
        compare(f.northUpButton.visible, true)
    }

    // A button takes its press for itself: dragged off before release, nothing happens, and
    // the map below never saw the finger.
    Component {
        id: underComponent
        MouseArea {
            property int presses: 0
            property int moves: 0
            property int wheels: 0
            anchors.fill: parent
            onPressed: ++presses
            onPositionChanged: ++moves
            onWheel: ++wheels
        }
    }
    function test_mapButtonTakesItsTap() {
        var under = createTemporaryObject(underComponent, tc)
        var b = createTemporaryObject(buttonComponent, tc, { x: 100, y: 100 })
        var tapped = 0
        b.tapped.connect(function() { ++tapped })
        mousePress(b, 28, 28)
        mouseMove(b, 120, 28)
        mouseMove(b, 200, 60)
        mouseRelease(b, 200, 60)
        compare(tapped, 0)
        compare(under.presses, 0)
        compare(under.moves, 0)
        // Out and back in before the release still counts.
        mousePress(b, 28, 28)
        mouseMove(b, 120, 28)
        mouseMove(b, 30, 30)
        mouseRelease(b, 30, 30)
        compare(tapped, 1)
        // Nor does the wheel turned over it zoom the map.
        mouseWheel(b, 28, 28, 0, 120)
        compare(under.wheels, 0)
        mouseWheel(under, 300, 300, 0, 120)
        compare(under.wheels, 1)
    }

    function test_mapButtonLooks() {
        var b = createTemporaryObject(buttonComponent, tc)
        compare(b.width, 56)
        compare(b.radius, 28)
        compare(String(b.ink), "#1b1f24")
        compare(Qt.colorEqual(b.color, "#f2ffffff"), true)
        b.selected = true
        compare(String(b.ink), "#ffffff")
        compare(String(b.color), "#1e2a33")
        compare(String(b.border.color), "#1e2a33")
    }

    function test_addMark_data() {
        return [
            { tag: "22", size: 22, line: 2, bar: 12.1 },
            { tag: "11 at the floor", size: 11, line: 1.5, bar: 6.05 },
            { tag: "26", size: 26, line: 26 / 11, bar: 14.3 },
        ]
    }
    function test_addMark(d) {
        var m = createTemporaryObject(markComponent, tc, { size: d.size })
        fuzzyCompare(m.line, d.line, 1e-9)
        var across = m.children[1], down = m.children[2]
        fuzzyCompare(across.width, d.bar, 1e-9)
        fuzzyCompare(across.height, d.line, 1e-9)
        fuzzyCompare(down.height, d.bar, 1e-9)
        compare(String(m.ink), "#1d4ed8")
    }

    // The ghost boat and the haze.
    function test_ghostBoat_data() {
        var route = { lat: 47.61, lon: -122.39, deg: 90, phase: "underway" }
        var course = { lat: 47.62, lon: -122.40, deg: 10, phase: "underway" }
        return [
            { tag: "now", offset: 0, ghost: route, shown: false, haze: false },
            { tag: "+2 h on the route", offset: 7200, ghost: route, shown: true, haze: true, lat: 47.61, label: "" },
            { tag: "arrived", offset: 7200, ghost: { lat: 47.7, lon: -122.3, deg: 0, phase: "arrived" }, shown: true, haze: true, lat: 47.7, label: "Arrived" },
            { tag: "waiting", offset: 1800, ghost: { lat: 47.6, lon: -122.4, deg: 0, phase: "waiting" }, shown: true, haze: true, lat: 47.6, label: "Waiting to leave" },
            { tag: "back along the track", offset: -1800, ghost: route, shown: true, haze: true, lat: 47.61, label: "" },
            { tag: "no ghost", offset: 3600, ghost: {}, shown: false, haze: true },
            { tag: "ship selected", offset: 3600, ghost: route, course: course, selected: [1], shown: true, haze: true, lat: 47.62, label: "" },
        ]
    }
    function test_ghostBoat(d) {
        tc.core = { shipList: [], ghost: d.ghost, courseGhost: d.course || {} }
        var c = makeChart({}, { timeOffset: d.offset, selectedShips: d.selected || [], boatIcon: tc.iconPath })
        compare(c.t.boatGhost.visible, d.shown)
        compare(c.t.timeHaze.visible, d.haze)
        if (!d.shown) return
        var p = c.v.latLonToScreen(d.lat, d.ghost === d.course ? 0 : (d.selected ? d.course.lon : d.ghost.lon))
        fuzzyCompare(c.t.boatGhost.arrow.y + 16, p.y, 1e-6)
        compare(c.t.boatGhost.labelText.text, d.label)
        compare(c.t.boatGhost.arrow.opacity, 0.55)
        compare(String(c.t.boatGhost.arrow.source), "file://" + tc.iconPath)
    }

    function test_ghostKeepsItsTrueCourseOnATurnedMap() {
        tc.core = { shipList: [], ghost: { lat: 47.61, lon: -122.39, deg: 90, phase: "underway" }, courseGhost: {} }
        var c = makeChart({ mapBearing: 30 }, { timeOffset: 600 })
        compare(c.t.boatGhost.arrow.rotation, 60)
        // It follows the camera.
        var before = c.t.boatGhost.arrow.x
        c.v.map.coordinate = [47.6, -122.41]
        compare(c.t.boatGhost.arrow.x !== before, true)
        var p = c.v.latLonToScreen(47.61, -122.39)
        fuzzyCompare(c.t.boatGhost.arrow.x + 16, p.x, 1e-6)
    }

    // Ghost links and brackets.
    function ship(mmsi, extra) {
        var s = { mmsi: mmsi, position: { lat: 47.6 + mmsi / 1000, lon: -122.4 }, ghost: { lat: 47.65, lon: -122.35 }, alarm: null, alarm_in_s: null }
        for (var k in extra) s[k] = extra[k]
        return s
    }
    function test_ghostLinks() {
        tc.core = { shipList: [ship(1), ship(2, { ghost: null }), ship(3, { alarm_in_s: 90 })], ghost: {}, courseGhost: {} }
        var c = makeChart({}, { timeOffset: 600, selectedShips: [1, 2, 3] })
        var links = c.t.ghostLinks
        compare(links.visible, true)
        var items = kids(links, "ship")
        compare(items.length, 3)
        compare(items[0].visible, true)
        compare(items[1].visible, false, "no ghost, no link")
        compare(items[0].danger, false)
        compare(items[2].danger, true, "due to alarm in 90 s")
        compare(String(items[2].data[1].strokeColor), "#b42318")
        compare(String(items[0].data[1].strokeColor), "#1e2a33")
        var p = c.v.latLonToScreen(47.601, -122.4)
        compare(items[0].from.x, p.x)
        compare(items[0].from.y, p.y)

        c.w.timeOffset = 0
        compare(links.visible, false, "at now")
        c.w.timeOffset = -600
        compare(links.visible, false, "in the past")
        c.w.timeOffset = 600
        c.v.shipsLayerOn = false
        compare(links.visible, false, "this chart's ships off")
    }

    function test_brackets() {
        var views = [ship(1), ship(2)]
        var c = makeChart({}, { watchedShips: [1, 2], watchedViews: views })
        var b = c.t.shipBrackets
        var items = kids(b, "lit")
        compare(items.length, 2)
        compare(items[0].width, 56)
        var p = c.v.latLonToScreen(47.601, -122.4)
        compare(items[0].x + 28, p.x)
        compare(items[0].y + 28, p.y)

        c.w.openWatch = 1
        compare(items[0].width, 68)
        tryVerify(function() { return items[0].scale > 1.2 }, 400)
        c.w.openWatch = 2
        compare(items[0].width, 56)
        compare(items[0].scale, 1, "no animation going unlit")
        compare(items[1].width, 68)
        tryVerify(function() { return items[1].scale > 1.2 }, 400)
        // Two pulses, then back to its size.
        tryVerify(function() { return items[1].scale === 1 }, 1500)

        // The window's ships off: every bracket goes.
        c.w.watchedViews = []
        compare(items[0].visible, false)
        compare(items[1].visible, false)
        c.w.watchedViews = views
        compare(items[0].visible, true)
    }

    // The tide chip.
    function test_tideChip_data() {
        var at = Date.UTC(2026, 5, 1, 14, 30) / 1000
        // The chip shows the device's time of day, whatever zone the tests run in.
        var hm = Qt.formatTime(new Date(at * 1000), "hh:mm")
        return [
            { tag: "wide chart", width: 800, tide: { height_m: 1.2, station: "Seattle", at: at }, text: "+1.2 m · Seattle · " + hm },
            { tag: "height 0", width: 800, tide: { height_m: 0, station: "Seattle", at: at }, text: "+0.0 m · Seattle · " + hm },
            { tag: "below datum", width: 800, tide: { height_m: -0.3, station: "Seattle", at: at }, text: "-0.3 m · Seattle · " + hm },
            { tag: "narrow chart", width: 300, tide: { height_m: 1.2, station: "Seattle, Puget Sound (Elliott Bay)", at: at }, text: "+1.2 m at " + hm, room: 140 },
        ]
    }
    function test_tideChip(d) {
        var c = makeChart({ labelTideOn: true, chartTide: d.tide }, {}, [d.width, 600])
        var chip = c.t.tideChipBox
        compare(chip.visible, true)
        compare(chip.tideFigures.text, d.text)
        compare(chip.tideWhat.text, "Purple depths include the tide")
        if (d.room) {
            compare(chip.room, d.room)
            compare(chip.width, 140)
            verify(chip.tideWhat.lineCount > 1, "the sentence wraps")
        }
        compare(chip.y + chip.height, 600 - 24)
        fuzzyCompare(chip.x + chip.width / 2, d.width / 2, 0.5)
    }

    function test_tideChipShows_data() {
        return [
            { tag: "in use", view: { labelTideOn: true }, win: {}, shown: true },
            { tag: "no tide on soundings", view: { labelTideOn: false }, win: {}, shown: false },
            { tag: "tile not in use", view: { labelTideOn: true, active: false }, win: {}, shown: false },
            { tag: "benchmark", view: { labelTideOn: true }, win: { bench: true }, shown: false },
        ]
    }
    function test_tideChipShows(d) {
        d.view.chartTide = { height_m: 1, station: "A", at: 0 }
        var c = makeChart(d.view, d.win)
        compare(c.t.tideChipBox.visible, d.shown)
    }

    // By dusk and night a plain button turns dark with a light ink (converted colours); the
    // add-route-point sign keeps its blue on white, only dimmed (kept colours).
    QtObject {
        id: fakeStyles
        function colour(day, palette, kept) {
            var c = Qt.color(day)
            if (kept) return Qt.rgba(c.r * 0.5, c.g * 0.5, c.b * 0.5, c.a)
            return Qt.rgba(1 - c.r, 1 - c.g, 1 - c.b, c.a)
        }
        function vividColour(day, palette) { return day }
    }
    function test_palette() {
        var b = createTemporaryObject(buttonComponent, tc)
        var m = createTemporaryObject(markComponent, tc)
        Theme.styles = fakeStyles
        Theme.palette = "night"
        try {
            compare(Qt.colorEqual(b.ink, "#e4e0db"), true, "dark ink turned light: " + b.ink)
            compare(Qt.colorEqual(b.color, Qt.rgba(1 - 1, 1 - 1, 1 - 1, 0xf2 / 255)), true, "light face turned dark")
            b.selected = true
            compare(Qt.colorEqual(b.ink, "#000000"), true)
            compare(Qt.colorEqual(m.ink, Qt.rgba(0x1d / 510, 0x4e / 510, 0xd8 / 510, 1)), true, "the route's blue only dimmed: " + m.ink)
            compare(Qt.colorEqual(m.fill, Qt.rgba(0.5, 0.5, 0.5, 1)), true)
            // Another palette than the application's, as a dashboard's tiles ask for it.
            compare(Qt.colorEqual(Theme.at("#ffffff", "day", false), "#ffffff"), true)
            compare(Qt.colorEqual(Theme.at("#ffffff", "dusk", false), "#000000"), true)
        } finally {
            Theme.palette = "day"
            Theme.styles = null
        }
        compare(String(b.ink), "#ffffff")
    }
}
