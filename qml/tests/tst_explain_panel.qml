import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/Explain.js" as Explain

// The explanation panel and the watched ships over a scripted core: where they stand, what
// they say, and the commands their buttons send.
TestCase {
    id: test
    name: "ExplainPanel"
    when: windowShown

    ScriptedFeed { id: feed }

    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20], bounds: [-77, 38, -76, 39] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return String(day) }
        function boatIcon(fill, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function markerIcon(kind, fill, ink, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function windScale(palette) { return ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"] }
        function symbol(chartset, key, palette) { return key === "LIGHTS11" ? { url: Qt.resolvedUrl("maplibre/red.png"), x: 0, y: 0, width: 8, height: 8 } : ({}) }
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
        }
    }

    readonly property var spot: [38.95, -76.45]
    property var doc: ({})
    property int answers: 0
    // Sections are kept between calls: each call changes only those it names.
    function state(parts) {
        var d = doc
        for (var k in parts) {
            d[k] = parts[k]
            // The bridge takes an answer by its number: every new one gets a new number.
            if ((k === "explain" || k === "tide" || k === "current") && parts[k] && parts[k].seq)
                d[k] = Object.assign({}, parts[k], { seq: ++answers })
        }
        if (!d.settings) d.settings = { ready: true, values: {} }
        doc = d
        feed.setState(JSON.stringify(d))
        feed.poll()
    }
    function sent(cmd) {
        return feed.commands().map(function (c) { return JSON.parse(c) }).filter(function (c) { return c.cmd === cmd })
    }
    function open(props) {
        doc = {}
        state({})
        var w = createTemporaryObject(mainComponent, test, props || {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        return w
    }
    function answer(extra) {
        var a = { seq: 1, lat: spot[0], lon: spot[1], position: "38°57.000′ N  076°27.000′ W", entries: [], note: "Nothing charted here." }
        for (var k in extra) a[k] = extra[k]
        return a
    }
    // Opens the spot as a tap does and lets the core answer it.
    function openSpot(w, extra) {
        w.tapAt = spot
        state({ explain: answer(extra) })
        tryCompare(w.explainPanelItem, "visible", true)
    }
    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children || []
        for (var i = 0; i < kids.length; ++i) {
            var f = find(kids[i], name)
            if (f) return f
        }
        return null
    }
    function findAll(item, name, out) {
        out = out || []
        if (!item) return out
        if (item.objectName === name) out.push(item)
        var kids = item.children || []
        for (var i = 0; i < kids.length; ++i) findAll(kids[i], name, out)
        return out
    }
    function texts(item, out) {
        out = out || []
        if (!item) return out
        if (item.text !== undefined && item.textFormat !== undefined && item.visible) out.push(item)
        var kids = item.children || []
        for (var i = 0; i < kids.length; ++i) texts(kids[i], out)
        return out
    }
    function shownTexts(item) {
        return texts(item).filter(function (t) { return shownOnScreen(t) }).map(function (t) { return t.text })
    }
    function shownOnScreen(item) {
        for (var a = item; a; a = a.parent) if (!a.visible) return false
        return true
    }
    function buttonTexts(w) {
        var flow = find(w.explainPanelItem, "explainButtons")
        var out = []
        for (var i = 0; i < flow.children.length; ++i) {
            var b = flow.children[i]
            if (b.visible && b.text !== undefined) out.push(b.text)
        }
        return out
    }
    // Positioners lay out on the next frame: clicks and places wait for it.
    function settle(item) { waitForRendering(item, 2000) }
    function click(item) { settle(item); mouseClick(item, item.width / 2, item.height / 2) }

    // ---- placement

    function test_placement_data() {
        var wide = { x: 88, y: 0, width: 1192, height: 800 }
        return [
            { tag: "landscape chart page 1200x800", chart: { x: 0, y: 0, width: 1200, height: 800 }, stage: { x: 0, y: 0, width: 1200, height: 800 },
              page: true, list: -1, key: -1, side: true, width: 400, x: 12, y: 12, limit: 776 },
            { tag: "dashboard tile 600x400 runs along the bottom", chart: { x: 100, y: 50, width: 600, height: 400 }, stage: wide,
              page: false, list: -1, key: -1, side: false, width: 576, x: 112, limit: 240 },
            { tag: "tall tile 300 wide reaches past it", chart: { x: 300, y: 0, width: 300, height: 600 }, stage: wide,
              page: false, list: -1, key: -1, side: false, width: 320, x: 312, limit: 300 },
            { tag: "tall tile near the stage's right edge is pushed left", chart: { x: 960, y: 0, width: 300, height: 600 }, stage: wide,
              page: false, list: -1, key: -1, side: false, width: 320, x: 88 + 1192 - 320 - 12, limit: 300 },
            { tag: "tile 300 tall on a 700 stage", chart: { x: 100, y: 0, width: 500, height: 300 }, stage: { x: 0, y: 0, width: 1200, height: 700 },
              page: false, list: -1, key: -1, side: false, width: 476, x: 112, limit: 240 },
            { tag: "below the watched ships", chart: { x: 88, y: 0, width: 1192, height: 800 }, stage: wide,
              page: true, list: 94, key: -1, side: true, width: 400, x: 100, y: 12 + 102, limit: 800 - 24 - 102 },
            { tag: "above the wind key", chart: { x: 88, y: 0, width: 1192, height: 800 }, stage: wide,
              page: true, list: -1, key: 700, side: true, width: 400, x: 100, y: 12, limit: 800 - 24 - (800 - 700 + 8 - 12) }
        ]
    }
    function test_placement(row) {
        var p = Explain.placement(row.chart, row.stage, row.page, row.list, row.key, 5000)
        compare(p.side, row.side)
        compare(p.width, row.width)
        compare(p.x, row.x)
        compare(p.limit, row.limit)
        compare(p.height, row.limit)
        if (row.y !== undefined) compare(p.y, row.y)
        if (!row.side) compare(p.y, Math.max(row.stage.y + 12, row.chart.y + row.chart.height - p.height - 12))
        // Short content makes a short panel.
        compare(Explain.placement(row.chart, row.stage, row.page, row.list, row.key, 100).height, 100)
    }

    // ---- visibility and the header

    function test_panelShowsOnlyTheAnswerForTheSpot() {
        var w = open()
        var panel = w.explainPanelItem
        compare(panel.visible, false)
        w.tapAt = spot
        compare(panel.visible, false)                    // no answer yet
        state({ explain: answer({ lat: spot[0] + 1e-3 }) })
        compare(panel.visible, false)                    // an earlier tap's answer
        state({ explain: answer({ lat: spot[0] + 4e-10 }) })
        compare(panel.visible, true)
        // Landscape chart page 1192 x 800: at the chart's top left, 400 wide.
        compare(panel.side, true)
        compare(panel.width, 400)
        compare(panel.x, w.chartArea.x + 12)
        compare(panel.y, w.chartArea.y + 12)
        verify(panel.height <= w.chartArea.height - 24)
        compare(find(panel, "explainPosition").text, "38°57.000′ N  076°27.000′ W")
        // No boat: no distance line; a distance of 0 still shows.
        compare(find(panel, "explainFromBoat").visible, false)
        state({ tap_from_boat: { distance_m: 0, bearing_deg: 5 } })
        compare(find(panel, "explainFromBoat").visible, true)
        compare(find(panel, "explainFromBoat").text, "0.00 nm · 005° T from the boat")
        // The cards along the top start right of the panel.
        compare(w.topLane.x, panel.x + panel.width + 12)
        // The close button clears the spot and its answers.
        var clears = sent("wind_clear").length
        click(find(panel, "closeButton"))
        compare(w.tapAt, null)
        compare(panel.visible, false)
        compare(sent("wind_clear").length, clears + 1)
        compare(w.topLane.x, w.chartArea.x)
    }

    function test_hiddenOffTheChart_data() {
        return [{ tag: "another page", page: "settings" }, { tag: "benchmark", bench: true }]
    }
    function test_hiddenOffTheChart(row) {
        var w = open(row.bench ? { bench: true } : {})
        w.tapAt = spot
        state({ explain: answer({}) })
        if (row.page) {
            compare(w.explainPanelItem.visible, true)
            w.page = row.page
            compare(w.tapAt, null)
        }
        compare(w.explainPanelItem.visible, false)
    }

    // The panel and the wind key share the chart's left edge: at the side the panel ends 8 px
    // above the key, along the bottom the key ends 8 px above the panel.
    function test_windKeyAndPanel() {
        var w = open()
        state({ settings: { ready: true, values: { "map.wind": true } } })
        tryCompare(w.windKey, "visible", true)
        var many = []
        for (var i = 0; i < 12; ++i) many.push({ title: "Depth area " + i, lines: ["A line that is long enough to wrap in the panel at least once or twice."], callout: [] })
        openSpot(w, { entries: many })
        var panel = w.explainPanelItem
        settle(panel)
        compare(panel.side, true)
        compare(panel.y + panel.height, w.windKey.y - 8)
        w.width = 700; w.height = 1000
        tryCompare(w.chartArea, "width", 700)
        settle(panel)
        compare(panel.side, false)
        compare(panel.width, 676)
        compare(panel.height, w.chartArea.height / 2)
        compare(panel.y + panel.height, w.chartArea.y + w.chartArea.height - 12)
        compare(w.windKey.y + w.windKey.height, panel.y - 8)
    }

    // A closed panel leaves nothing behind that takes taps: the chart under its place answers.
    function test_noInvisibleLayer() {
        var w = open({ startView: "38.95,-76.45,12" })
        openSpot(w, {})
        var panel = w.explainPanelItem
        var under = Qt.point(panel.x + panel.width / 2, panel.y + panel.height - 8)
        var before = sent("explain_at").length
        // A tap on the panel, then one on the chart beside it: only the second asks the core.
        mouseClick(w.contentItem, under.x, under.y)
        mouseClick(w.contentItem, panel.x + panel.width + 200, under.y)
        tryCompare(sent("explain_at"), "length", before + 1)
        var beside = w.chartView.screenToLatLon(panel.x + panel.width + 200 - w.chartView.x, under.y - w.chartView.y)
        compare(sent("explain_at").pop().lat, beside[0])
        // Closed, the panel's place is the chart's again.
        w.tapAt = null
        compare(panel.visible, false)
        mouseClick(w.contentItem, under.x, under.y)
        tryCompare(sent("explain_at"), "length", before + 2)
    }

    // ---- the action block

    function test_buttons_data() {
        return [
            { tag: "no route", wps: [], selected: -1, following: false, buttons: ["Start a route here", "Drop marker"] },
            { tag: "a route, elsewhere", wps: [[38, -76]], selected: -1, following: false, buttons: ["Add route point", "Drop marker"] },
            { tag: "on the selected point", wps: [[38, -76], [38.95, -76.45]], selected: 1, following: false, buttons: ["Delete"] },
            { tag: "following, elsewhere", wps: [[38, -76]], selected: -1, following: true, buttons: ["Drop marker"] },
            { tag: "following, on the point", wps: [[38, -76], [38.95, -76.45]], selected: 1, following: true, buttons: [] },
            { tag: "chart without the route", wps: [[38, -76]], selected: -1, following: false, noRoute: true, buttons: ["Drop marker"] }
        ]
    }
    function test_buttons(row) {
        var w = open()
        state({ route: { waypoints: row.wps, following: row.following } })
        if (row.noRoute) w.chartView.showRoute = false
        openSpot(w, {})
        w.selectedWp = row.selected
        compare(buttonTexts(w), row.buttons)
        compare(find(w.explainPanelItem, "explainActions").children[0].children[0].visible, row.selected >= 0)
        if (row.selected >= 0)
            compare(find(w.explainPanelItem, "explainActions").children[0].children[0].text, "Route point 2 of 2")
    }

    function test_buttonCommands() {
        var w = open()
        state({ route: { waypoints: [], following: false } })
        openSpot(w, {})
        click(find(w.explainPanelItem, "routeButton"))
        var add = sent("route_add").pop()
        compare([add.lat, add.lon], spot)
        compare(w.selectedWp, 0)
        compare(w.tapAt, null)

        state({ route: { waypoints: [[38, -76], spot], following: false } })
        openSpot(w, {})
        w.selectedWp = 1
        click(find(w.explainPanelItem, "deleteButton"))
        compare(sent("route_delete").pop().index, 1)
        compare(w.selectedWp, -1)
        compare(w.tapAt, null)

        // Dropping a marker opens the marker dialog for the spot and keeps the panel.
        openSpot(w, {})
        click(find(w.explainPanelItem, "dropMarkerButton"))
        compare(w.markerSpot, spot)
        compare(w.explainPanelItem.visible, true)
    }

    function test_pointBoxes_data() {
        return [
            { tag: "no boat", timeline: false, fromBoat: {}, sog: 0, big: ["—", "—", "—"], small: ["distance", "bearing", "time"] },
            { tag: "boat too slow", timeline: false, fromBoat: { distance_m: 1852, bearing_deg: 90 }, sog: 0.2,
              big: ["1.0 nm", "090° T", "—"], small: ["distance", "bearing", "time"] },
            { tag: "boat at 6 kn", timeline: false, fromBoat: { distance_m: 1852, bearing_deg: 90 }, sog: 6,
              big: ["1.0 nm", "090° T", "10 min"], small: ["distance", "bearing", "ETA"] },
            { tag: "timeline open with an arrival", timeline: true, fromBoat: { distance_m: 1852, bearing_deg: 90 }, sog: 6,
              big: [null, "2.0 nm", "1 h 05"], small: ["arrive", "along the trip", "after leaving"] }
        ]
    }
    function test_pointBoxes(row) {
        var w = open()
        var leave = Math.round(Date.now() / 1000) + 600
        state({ route: { waypoints: [[38, -76], spot], following: false }, tap_from_boat: row.fromBoat,
                vessel: { position: { value: { lat: 38.9, lon: -76.4 } }, sog_knots: { value: row.sog } },
                route_plan: { arrivals: [leave, leave + 3900], along_m: [0, 3704], leave_unix: leave } })
        openSpot(w, {})
        w.selectedWp = 1
        if (row.timeline) w.chartView.timelineOpen = true
        tryCompare(w, "timeBarOpen", row.timeline)
        var boxes = findAll(w.explainPanelItem, "pointBox")
        compare(boxes.length, 3)
        for (var i = 0; i < 3; ++i) {
            if (row.big[i] !== null) compare(boxes[i].big, row.big[i])
            verify(boxes[i].small.indexOf(row.small[i]) === 0, boxes[i].small)
        }
        if (row.timeline) compare(boxes[0].big, w.dayAndTime(leave + 3900))
    }

    // ---- boat, marker and track

    function test_boatSection_data() {
        return [
            { tag: "moving on course", stale: false, recording: false, cog: 45, lines: ["Your boat", "Speed 5.0 kn, course 045° T", "Position from GPS on USB"],
              buttons: ["Drop marker", "Record track"] },
            { tag: "while recording", stale: false, recording: true, cog: 45, lines: ["Speed 5.0 kn, course 045° T"], buttons: ["Drop marker"] },
            { tag: "no heading or course", stale: false, recording: false, cog: null, lines: ["Speed 5.0 kn"], buttons: ["Drop marker", "Record track"] },
            { tag: "stale", stale: true, recording: false, cog: 45, lines: ["Position lost: this is the last one known."], gone: ["Speed 5.0 kn, course 045° T"],
              buttons: [] }
        ]
    }
    function test_boatSection(row) {
        var w = open()
        state({ vessel: Object.assign(harnessVessel(38.9, -76.4, row.cog, 5, row.stale)),
                position_source: "GPS on USB", position_signal: { level: "good", satellites: 9 },
                track_recording: row.recording ? { start_unix: 1000, points: 3 } : {} })
        w.tapAt = spot
        w.boatTapped = true
        state({ explain: answer({}) })
        var section = find(w.explainPanelItem, "boatSection")
        tryCompare(section, "visible", true)
        var shown = shownTexts(section)
        row.lines.forEach(function (l) { verify(shown.indexOf(l) >= 0, l + " in " + JSON.stringify(shown)) })
        ;(row.gone || []).forEach(function (l) { verify(shown.indexOf(l) < 0, l) })
        verify(shown.indexOf("38°54.000′ N  076°24.000′ W") >= 0)
        var buttons = findAll(section, "").filter(function (b) { return b.primary !== undefined && shownOnScreen(b) }).map(function (b) { return b.text })
        compare(buttons, row.buttons)
        if (row.buttons.length === 2) {
            var starts = sent("track_start").length
            click(findAll(section, "").filter(function (b) { return b.text === "Record track" && b.primary !== undefined })[0])
            compare(sent("track_start").length, starts + 1)
            compare(w.tapAt, null)
        }
        // Without a position the section goes even with the boat tapped.
        if (!row.stale) {
            w.tapAt = spot; w.boatTapped = true
            state({ vessel: {} })
            compare(section.visible, false)
        }
    }
    function harnessVessel(lat, lon, cog, sog, stale) {
        var v = { position: { value: { lat: lat, lon: lon }, stale: !!stale }, sog_knots: { value: sog } }
        if (cog !== null) { v.cog_true_deg = { value: cog }; v.orientation = { deg: cog, source: "cog", uncertain: false } }
        return v
    }

    function test_markerSection_data() {
        var today = Math.round(Date.now() / 1000) - 60
        return [
            { tag: "no name, fish", marker: { name: "", icon: "fish", at_unix: today }, title: "Fish", details: "Dropped " },
            { tag: "own name, crab pots", marker: { name: "Dad's pots", icon: "crab_pot", at_unix: today }, title: "Dad's pots", details: "Crab pots. Dropped " },
            { tag: "name equal to its kind", marker: { name: "Rock", icon: "rock", at_unix: today }, title: "Rock", details: "Dropped " },
            { tag: "an earlier day carries the date", marker: { name: "", icon: "marker", at_unix: 1700000000 }, title: "Marker",
              details: "Dropped " + Qt.formatDate(new Date(1700000000000), "MMM d") + " " }
        ]
    }
    function test_markerSection(row) {
        var w = open()
        var m = Object.assign({ lat: 38.951, lon: -76.451, shown: true }, row.marker)
        state({ markers: [m] })
        w.tapAt = spot
        w.tappedMarker = 0
        state({ explain: answer({}) })
        var section = find(w.explainPanelItem, "markerSection")
        tryCompare(section, "visible", true)
        var shown = shownTexts(section)
        compare(shown[0], row.title)
        verify(shown[1].indexOf(row.details) === 0, shown[1])
        verify(shown[1].indexOf(" at 38°57.060′ N  076°27.060′ W") > 0, shown[1])
    }

    // The marker is held by where and when it was dropped: a list that changed between the tap
    // and the button never sends another marker's index.
    function test_markerCommandsFollowTheMarker() {
        var w = open()
        var a = { id: 11, lat: 38.951, lon: -76.451, at_unix: 1700000000, icon: "fish", name: "A", shown: true }
        var b = { id: 12, lat: 38.952, lon: -76.452, at_unix: 1700000100, icon: "rock", name: "B", shown: true }
        state({ markers: [a, b] })
        w.tapAt = spot
        w.tappedMarker = 1
        state({ explain: answer({}) })
        var section = find(w.explainPanelItem, "markerSection")
        tryCompare(section, "visible", true)
        // Another marker goes in front of it (an import, the Storage page) before the tap lands.
        state({ markers: [a, { id: 13, lat: 1, lon: 1, at_unix: 5, icon: "marker", name: "", shown: true }, b] })
        compare(shownTexts(section)[0], "B")
        var buttons = findAll(section, "").filter(function (x) { return x.primary !== undefined })
        click(buttons[0])
        compare(sent("marker_show").pop(), { cmd: "marker_show", index: 2, shown: false, id: 12 })
        compare(w.tapAt, null)

        w.tapAt = spot
        w.tappedMarker = 2
        state({ explain: answer({}) })
        tryCompare(section, "visible", true)
        // Gone meanwhile: the section goes and nothing is deleted.
        state({ markers: [a] })
        compare(section.visible, false)
        var deletes = sent("marker_delete").length
        click(buttons[1])
        compare(sent("marker_delete").length, deletes)

        state({ markers: [a, b] })
        w.tapAt = spot
        w.tappedMarker = 1
        state({ explain: answer({ seq: 9 }) })
        tryCompare(section, "visible", true)
        click(buttons[1])
        compare(sent("marker_delete").pop().index, 1)
    }

    function test_trackSection_data() {
        return [
            { tag: "whole", track: { id: "t1", name: "Sunday sail", length_m: 3704, start_unix: 1700000000, end_unix: 1700005400, shown: true },
              summary: "Track · 2.0 nm · 1 h 30 · " },
            { tag: "no end", track: { id: "t1", name: "Sunday sail", length_m: 3704, start_unix: 1700000000, shown: true },
              summary: "Track · 2.0 nm · " + Qt.formatDate(new Date(1700000000000), "MMM d") }
        ]
    }
    function test_trackSection(row) {
        var w = open()
        state({ tracks: [{ id: "t0", name: "Other", length_m: 1, shown: true }, row.track] })
        w.tapAt = spot
        w.tappedTrack = "t1"
        state({ explain: answer({}) })
        var section = find(w.explainPanelItem, "trackSection")
        tryCompare(section, "visible", true)
        var shown = shownTexts(section)
        compare(shown[0], "Sunday sail")
        verify(shown[1].indexOf(row.summary) === 0, shown[1])
        compare(shown[2], "Clearing it takes it off the chart. It stays in Storage.")
        click(findAll(section, "").filter(function (x) { return x.primary !== undefined })[0])
        compare(sent("track_show").pop(), { cmd: "track_show", id: "t1", on: false })
        compare(w.tapAt, null)
    }

    // Boat, marker and track all under one tap: in that order, 14 px apart, above the rest.
    function test_sectionOrder() {
        var w = open()
        state({ vessel: harnessVessel(38.9, -76.4, 45, 5, false), markers: [{ lat: 1, lon: 1, at_unix: 1, icon: "fish", name: "", shown: true }],
                tracks: [{ id: "t1", name: "T", length_m: 10 }] })
        w.tapAt = spot
        w.boatTapped = true; w.tappedMarker = 0; w.tappedTrack = "t1"
        state({ explain: answer({ entries: [{ title: "Depth area", name: null, lines: [], callout: [], swatch: null, icon: null, warning: false }] }) })
        var p = w.explainPanelItem
        tryCompare(p, "visible", true)
        var boat = find(p, "boatSection"), marker = find(p, "markerSection"), track = find(p, "trackSection")
        var entry = find(p, "chartEntry")
        settle(p)
        compare(boat.y, 0)
        compare(marker.y, boat.y + boat.height + 14)
        compare(track.y, marker.y + marker.height + 14)
        compare(entry.y, track.y + track.height + 14)
    }

    // ---- ships, current and tide

    function test_shipSections() {
        var w = open()
        state({ ships: [{ mmsi: 1, name: "FAR", position: { lat: 1, lon: 1 } }, { mmsi: 2, name: "NEAR", position: { lat: 1, lon: 1 } }] })
        w.tapAt = spot
        w.tappedShips = [2, 1]
        state({ explain: answer({}) })
        tryCompare(w.explainPanelItem, "visible", true)
        var sections = findAll(w.explainPanelItem, "shipSection")
        compare(sections.length, 2)
        compare(sections[0].ship.name, "NEAR")
        // A new report changes the section in place; a ship that left the list hides its own.
        state({ ships: [{ mmsi: 2, name: "NEAR", sog_knots: 3, position: { lat: 1, lon: 1 } }] })
        var again = findAll(w.explainPanelItem, "shipSection")
        verify(again[0] === sections[0])
        compare(again[0].visible, true)
        compare(again[1].visible, false)
        verify(again[1].y === 0 || !again[1].visible)
    }

    function test_currentCard_data() {
        return [
            { tag: "no speed", c: { kn: null, slack_kn: 0.2 }, now: "—", running: false },
            { tag: "slack", c: { kn: 0.1, slack_kn: 0.2 }, now: "Slack", running: false },
            { tag: "flood", c: { kn: 1.46, slack_kn: 0.2, flood_deg: 45, ebb_deg: 225 }, now: "1.5 kn, toward 045° T", running: true },
            { tag: "ebb, estimated", c: { kn: -0.8, slack_kn: 0.2, flood_deg: 45, ebb_deg: 225, estimated: true }, now: "About 0.8 kn, toward 225° T",
              running: true, note: true },
            { tag: "at a depth", c: { kn: 1, slack_kn: 0.2, flood_deg: 10, depth: "4.6 m" }, now: "1.0 kn, toward 010° T", running: true, depth: "Current 4.6 m below the surface" }
        ]
    }
    function test_currentCard(row) {
        var w = open()
        w.tapAt = spot
        var c = Object.assign({ seq: 3, lat: spot[0], lon: spot[1], name: "Severn River <i>entrance</i>", at: 1700000000, next: null, curve: [], events: [] }, row.c)
        state({ explain: answer({}), current: c })
        var card = find(w.explainPanelItem, "currentCard")
        tryCompare(card, "visible", true)
        var shown = shownTexts(card)
        compare(shown[0], "Severn River <i>entrance</i>")
        compare(shown[1], row.depth || "Current near the surface")
        compare(find(card, "currentNow").text, row.now)
        compare(String(find(card, "currentNow").color), row.running ? String(w.currentInk) : "#1b1f24")
        compare(shown.indexOf("NOAA gives only the times and strengths in the circles; the curve between them is a guess.") >= 0, !!row.note)
        // The current card opens the timeline.
        tryCompare(w, "timeBarOpen", true)
        // Another spot's current is not shown.
        state({ current: Object.assign({}, c, { lat: spot[0] + 0.01 }) })
        compare(card.visible, false)
    }

    function test_tideCard() {
        var w = open()
        w.tapAt = spot
        var now = Math.round(Date.now() / 1000)
        var t = { seq: 5, lat: spot[0], lon: spot[1], readings: ["Depth here now: 3.4 m"], clearances: [], dangers: [],
                  stations: [{ id: "a", name: "Annapolis", distance_m: 1852 }, { id: "b", name: "Sandy Point", distance_m: 9260 }],
                  chosen: "a", follows: null, height_m: 0.42, next: { unix: now + 3600, height_m: 0.5, high: true }, curve: [], turns: [] }
        state({ explain: answer({}), tide: t })
        var card = find(w.explainPanelItem, "tideCard")
        tryCompare(card, "visible", true)
        var shown = shownTexts(card).filter(function (t) { return t !== "▲" && t !== "▼" })
        compare(shown.slice(0, 3), ["Depth here now: 3.4 m", "Tide here: Annapolis, 1.0 nm", "0.4 m, rising"])
        compare(shown[3], "High 0.5 m at " + w.dayAndTime(now + 3600))
        compare(find(card, "tideHeight").font.bold, false)
        compare(findAll(card, "tideStationRow").filter(shownOnScreen).length, 0)
        // Opened: the curve, the note and the station rows, the one in use dark.
        click(find(card, "tideSummary"))
        compare(w.tideOpen, true)
        var rows = findAll(card, "tideStationRow")
        compare(rows.length, 2)
        compare(String(rows[0].color), "#1e2a33")
        click(rows[1])
        compare(w.tideStationChosen, "b")
        var asked = sent("tide_at").pop()
        compare(asked.station, "b")
        // The mark moves with the answer; the rows keep their order.
        state({ tide: Object.assign({}, t, { chosen: "b" }) })
        rows = findAll(card, "tideStationRow")
        compare(rows[0].children[0].text, "Annapolis, 1.0 nm")
        compare(String(rows[1].color), "#1e2a33")
        // On a station itself: the height is the bold headline; no height, no turn.
        state({ tide: Object.assign({}, t, { readings: [], height_m: null, next: null }) })
        compare(find(card, "tideHeight").text, "—")
        compare(find(card, "tideHeight").font.bold, true)
        // A chosen station that is not offered: no card.
        state({ tide: Object.assign({}, t, { chosen: "zz" }) })
        compare(card.visible, false)
        w.tideOpen = false
    }

    // ---- wind and chart entries

    function test_windCard_data() {
        return [
            { tag: "HRRR with gusts", w: { kn: 12, from_deg: 45, gust_kn: 18, model: "HRRR", resolution: "3 km" },
              heading: "Wind forecast (HRRR, 3 km)", from: "from 45° true", gusts: "gusts 18.0 kn" },
            { tag: "no model, no resolution", w: { kn: 12, from_deg: 359.6, gust_kn: null }, heading: "Wind forecast (GFS)", from: "from 0° true" },
            { tag: "gust of 0", w: { kn: 3, from_deg: 180, gust_kn: 0, model: "GFS", resolution: "25 km" }, heading: "Wind forecast (GFS, 25 km)", from: "from 180° true" },
            { tag: "on arrival", w: { kn: 3, from_deg: 180, model: "GFS", resolution: "25 km" }, arrival: true, from: "from 180° true" },
            { tag: "route point without an arrival", w: { kn: 3, from_deg: 180, model: "GFS", resolution: "25 km" }, arrival: false, routePoint: true,
              heading: "Wind forecast (GFS, 25 km)", from: "from 180° true" }
        ]
    }
    function test_windCard(row) {
        var w = open()
        var arr = Math.round(Date.now() / 1000) + 7200
        if (row.arrival !== undefined)
            state({ route: { waypoints: [spot], following: false }, route_plan: { arrivals: [row.arrival ? arr : null], along_m: [0] } })
        w.tapAt = spot
        if (row.arrival !== undefined) w.selectedWp = 0
        var answerW = Object.assign({ lat: spot[0], lon: spot[1], made_unix: Math.round(Date.now() / 1000) - 5 * 3600 }, row.w)
        // The previous tap's wind is not shown.
        state({ explain: answer({}), wind: Object.assign({}, answerW, { lat: 10 }) })
        var card = find(w.explainPanelItem, "windCard")
        compare(card.visible, false)
        state({ wind: answerW })
        tryCompare(card, "visible", true)
        compare(find(card, "windHeading").text, row.arrival ? "Wind forecast (GFS, 25 km) on arrival, " + w.dayAndTime(arr) : row.heading)
        compare(find(card, "windFrom").text, row.from)
        compare(find(card, "windGusts").visible, !!row.gusts)
        if (row.gusts) compare(find(card, "windGusts").text, row.gusts)
        compare(find(card, "windArrow").rotation, row.w.from_deg + 180)
        verify(shownTexts(card).indexOf("NOAA forecast made 5 hours ago.") >= 0)
    }

    function test_tideInEntries_data() {
        var entry = { title: "Bridge", lines: ["Width of the opening: 12.1 m.", "Keep to the middle."],
                      callout: ["Clearance under it: 3 m at average high tide (MHW).", "Too low for your mast (12 m)."] }
        var rock = { title: "Underwater rock", lines: ["Depth over it: 0.6 m.", "Keep clear."], callout: [] }
        return [
            { tag: "no tide", entry: entry, tide: null, callout: entry.callout, lines: entry.lines },
            { tag: "clearance after the headline", entry: entry, tide: { clearances: [{ what: "Bridge", charted: "3 m", text: "Now 2.6 m under it." }], dangers: [] },
              callout: ["Clearance under it: 3 m at average high tide (MHW).", "Now 2.6 m under it.", "Too low for your mast (12 m)."], lines: entry.lines },
            { tag: "another entry's clearance", entry: entry, tide: { clearances: [{ what: "Cable", charted: "3 m", text: "x" }], dangers: [] },
              callout: entry.callout, lines: entry.lines },
            { tag: "a figure not in this entry", entry: entry, tide: { clearances: [{ what: "Bridge", charted: "9 m", text: "x" }], dangers: [] },
              callout: entry.callout, lines: entry.lines },
            { tag: "no callout but a clearance", entry: { title: "Bridge", lines: ["Clearance 5 m."], callout: [] },
              tide: { clearances: [{ what: "Bridge", charted: "5 m", text: "Now 4.5 m under it." }], dangers: [] },
              callout: ["Now 4.5 m under it."], lines: ["Clearance 5 m."] },
            { tag: "danger after its line", entry: rock, tide: { clearances: [], dangers: [{ what: "Underwater rock", charted: "0.6 m", text: "Now 1.0 m over it." }] },
              callout: [], lines: ["Depth over it: 0.6 m.", "Now 1.0 m over it.", "Keep clear."] },
            { tag: "danger figure across lines goes first", entry: { title: "Underwater rock", lines: ["Depth 0.6", "m here."], callout: [] },
              tide: { clearances: [], dangers: [{ what: "Underwater rock", charted: "0.6 m", text: "Now 1.0 m." }] },
              callout: [], lines: ["Now 1.0 m.", "Depth 0.6", "m here."] }
        ]
    }
    function test_tideInEntries(row) {
        compare(Explain.calloutLines(row.entry, row.tide), row.callout)
        compare(Explain.entryLines(row.entry, row.tide), row.lines)
    }

    function test_entriesAndNote() {
        var w = open()
        openSpot(w, { entries: [], note: "" })
        compare(find(w.explainPanelItem, "explainNote").visible, false)
        state({ explain: answer({ entries: [], note: "No chart covers this spot." }) })
        compare(find(w.explainPanelItem, "explainNote").visible, true)
        compare(find(w.explainPanelItem, "explainNote").text, "No chart covers this spot.")
        var e = [{ title: "Rock that dries", name: null, lines: ["Covered at high tide."], callout: [], warning: true,
                   swatch: { shape: "area", fill: "#112233", fill_opacity: 0.5, line: null, width: 1, dash: [], opacity: 1, wave: false }, icon: "NOSUCH" },
                 { title: "Red starboard-side beacon", name: "Light 6", lines: ["Light: flashes red every 4 seconds (Fl R 4s)."], callout: [],
                   warning: false, swatch: null, icon: "LIGHTS11" },
                 { title: "Bridge", name: null, lines: [], callout: ["Clearance 3 m."], warning: true, swatch: null, icon: null }]
        state({ explain: answer({ entries: e, note: "Ignored with entries." }) })
        compare(find(w.explainPanelItem, "explainNote").visible, false)
        var rows = findAll(w.explainPanelItem, "chartEntry")
        compare(rows.length, 3)
        // Title red for a danger; the name in curly quotes; the symbol, else the swatch, else nothing.
        compare(String(find(rows[0], "entryTitle").color), "#b42318")
        compare(String(find(rows[1], "entryTitle").color), "#1b1f24")
        compare(find(rows[1], "entryName").text, "“Light 6”")
        compare(find(rows[0], "entryName").visible, false)
        compare(rows[0].hasSymbol, false)
        compare(find(rows[0], "swatchCanvas").visible, true)
        compare(rows[1].hasSymbol, true)
        compare(find(rows[1], "swatchCanvas").visible, false)
        compare(find(rows[2], "swatchCanvas").visible, false)
        compare(find(rows[2], "calloutBox").visible, true)
        compare(String(find(rows[2], "calloutBox").color), "#fdecea")
        compare(find(rows[1], "calloutBox").visible, false)
        // The texts keep their place beside the empty box.
        compare(find(rows[2], "entryTitle").parent.x, 56)
    }

    // Names and words from outside are shown as they stand, never as markup.
    function test_outsideTextIsPlain() {
        var w = open()
        var markup = "<b>bold</b> &amp; <img src=x>"
        state({ vessel: harnessVessel(38.9, -76.4, 45, 5, false), position_source: markup,
                markers: [{ lat: 1, lon: 1, at_unix: 1, icon: "fish", name: markup, shown: true }],
                tracks: [{ id: "t1", name: markup, length_m: 10 }],
                ships: [{ mmsi: 7, name: markup, kind: markup, position: { lat: 1, lon: 1 } }],
                current: { seq: 1, lat: spot[0], lon: spot[1], name: markup, kn: 1, slack_kn: 0.1, flood_deg: 1, curve: [], events: [] },
                tide: { seq: 1, lat: spot[0], lon: spot[1], readings: [markup], stations: [{ id: "a", name: markup, distance_m: 1 }, { id: "b", name: markup, distance_m: 2 }],
                        chosen: "a", curve: [], turns: [] },
                wind: { lat: spot[0], lon: spot[1], kn: 5, from_deg: 1, model: markup, made_unix: 1 } })
        w.tideOpen = true
        w.setWatching(7, true)
        w.openWatch = 7
        w.tapAt = spot
        w.boatTapped = true; w.tappedMarker = 0; w.tappedTrack = "t1"; w.tappedShips = [7]
        state({ explain: answer({ position: markup, entries: [{ title: markup, name: markup, lines: [markup], callout: [markup], warning: false }] }) })
        tryCompare(w.explainPanelItem, "visible", true)
        var showing = texts(w.explainPanelItem).concat(texts(w.watchListItem)).filter(function (t) { return String(t.text).indexOf("<b>") >= 0 })
        verify(showing.length >= 15, showing.length)
        showing.forEach(function (t) { compare(t.textFormat, Text.PlainText, t.text) })
        w.tideOpen = false
    }

    // ---- watched ships

    function test_watchFigure_data() {
        return [
            { tag: "closest approach", s: { cpa_m: 926, tcpa_s: 600, distance_m: 5000 }, figure: "0.50 nm in 10 min" },
            { tag: "lost", s: { lost: true, age_s: 7500, cpa_m: 926 }, figure: "not heard for 2 h 05" },
            { tag: "distance only", s: { cpa_m: null, distance_m: 3704 }, figure: "2.0 nm away" },
            { tag: "nothing known", s: {}, figure: "" }
        ]
    }
    function test_watchFigure(row) {
        var w = open()
        compare(w.watchListItem.figure(row.s), row.figure)
    }

    function test_watchList() {
        var w = open({ startView: "38.95,-76.45,12" })
        var list = w.watchListItem
        compare(list.visible, false)
        state({ ships: [{ mmsi: 1, name: "", kind: "", cpa_m: 926, tcpa_s: 600, position: { lat: 38.95, lon: -76.45 } },
                        { mmsi: 2, name: "ALARMED", alarm: "close", distance_m: 100, position: { lat: 10, lon: 10 } },
                        { mmsi: 3, name: "GRAY", lost: true, age_s: 60, position: { lat: 38.95, lon: -76.45 } }] })
        w.setWatching(2, true); w.setWatching(1, true); w.setWatching(3, true)
        tryCompare(list, "visible", true)
        // Landscape: 400 wide at the chart's top left; rows in the order first watched.
        compare(list.x, w.chartArea.x + 12)
        compare(list.y, w.chartArea.y + 12)
        compare(list.width, 400)
        var rows = findAll(list, "watchRow")
        compare(rows.map(function (r) { return r.mmsi }), [2, 1, 3])
        compare(find(rows[1], "watchName").text, "Unknown ship")
        compare(String(rows[0].color), "#fdecea")
        compare(String(rows[2].color), "#eef1f3")
        compare(String(rows[1].color), "#eaf4ec")
        settle(list)
        compare(rows[1].y, rows[0].height + 6)
        // A tap opens one row, and another closes it; the chart moves only for a ship out of view.
        w.chartView.following = false
        click(find(rows[1], "watchName"))
        compare(w.openWatch, 1)
        compare(find(rows[1], "watchSection").visible, true)
        compare(find(rows[1], "watchSection").titled, false)
        compare(w.chartView.map.coordinate[0], 38.95)
        click(find(rows[0], "watchName"))
        compare(w.openWatch, 2)
        compare(find(rows[1], "watchSection").visible, false)
        verify(Math.abs(w.chartView.map.coordinate[0] - 38.95) > 1)
        click(find(rows[0], "watchName"))
        compare(w.openWatch, 0)
        // The rows are not rebuilt by reports.
        state({ ships: doc.ships.map(function (s) { return Object.assign({}, s, { age_s: 5 }) }) })
        verify(findAll(list, "watchRow")[0] === rows[0])
        // Unticking the open row's ship takes its row away.
        w.openWatch = 1
        w.setWatching(1, false)
        compare(w.openWatch, 0)
        compare(findAll(list, "watchRow").length, 2)
        // The ships layer off hides the list; on again, it is back.
        state({ settings: { ready: true, values: { "map.ais": false } } })
        compare(list.visible, false)
        state({ settings: { ready: true, values: {} } })
        compare(list.visible, true)
        // With the panel open, it sits below the list.
        openSpot(w, {})
        compare(w.explainPanelItem.y, list.y + list.height + 8)
        // Portrait: the width of the chart less 24.
        w.width = 700; w.height = 1000
        tryCompare(w.chartArea, "width", 700)
        compare(list.width, 676)
    }
}
