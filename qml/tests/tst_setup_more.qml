import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/DashLayout.js" as L

// The fixed tiles' questions and the chart tile's setup over a stand-in page; then, in the real
// window over a scripted core, typing and raising the anchor, nudging it (against GeodSolve),
// the dashboard's name, hiding and new dashboards, resetting lowest and highest, the move view.
TestCase {
    id: test
    name: "SetupMore"
    when: windowShown
    width: 900
    height: 900
    visible: true

    // ---- a stand-in page: a draft and the few members the questions use
    Component {
        id: standInPage
        Item {
            id: sp
            width: 600; height: 900
            property var tileDraft: null
            property bool zonePicking: false
            property var anchorU: ({ factor: 1, symbol: "m", step: 0.5, decimals: 1 })
            property var writes: []
            property int cancels: 0
            property var refuse: ""
            function setDraft(key, value) {
                if (!tileDraft) return
                var d = Object.assign({}, tileDraft); d[key] = value; tileDraft = d
                writes = writes.concat([[key, value]])
            }
            function cancelDraft() { cancels++; tileDraft = null }
            function saveDraft() { if (refuse) return refuse; tileDraft = null }
            // for the chart setup
            property var window: ({ shipsLayerOn: true, tidesLayerOn: false, currentsLayerOn: false, windLayerOn: false,
                                    routeColour: "#1d4ed8", arrowInk: "", boatIcon: "", fileUrl: function (p) { return p } })
            property string configuring: ""
            property bool choosingValue: false
            property var tiles: []
            property var view: null
            function chartBoxOf(id) { return view ? { chart: view } : null }
            function changeTile(id, change) {
                tiles = tiles.map(function (t) { if (t.id !== id) return t; var c = Object.assign({}, t); for (var k in change) c[k] = change[k]; return c })
            }
        }
    }
    Component { id: questionsComponent; FixedQuestions {} }
    Component { id: noteComponent; SetupNote {} }
    Component { id: mockComponent; ChartMock {} }
    Component { id: chartSetupComponent; ChartSetup {} }

    function named(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = named(kids[i], name); if (f) return f }
        return null
    }
    function shownText(item, text) {
        if (!item || item.visible === false) return null
        if (item.text === text) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = shownText(kids[i], text); if (f) return f }
        return null
    }
    function shows(item) {
        for (var p = item; p; p = p.parent) if (!p.visible) return false
        return true
    }
    function questionsFor(draft, unit) {
        var p = createTemporaryObject(standInPage, test, { tileDraft: draft })
        if (unit) p.anchorU = unit
        var q = questionsComponent.createObject(p, { page: p, width: 560 })
        return { page: p, q: q }
    }

    // What the zone rows show for a draft: the choice filled and the zone line.
    function test_zoneRows_data() {
        return [
            { tag: "clock in Paris", draft: { type: "clock", shape: "Europe/Paris" }, row: "clockZone", chosen: "pick", line: "clockZoneLine", text: "Paris (Europe/Paris)" },
            { tag: "sun in Paris", draft: { type: "sun", zone: "Europe/Paris" }, row: "timesZone", chosen: "pick", line: "timesZoneLine", text: "Paris (Europe/Paris)" },
            { tag: "clock, this device", draft: { type: "clock", shape: "" }, row: "clockZone", chosen: "none", line: "clockZoneLine", text: null },
            { tag: "clock, no zone key", draft: { type: "clock" }, row: "clockZone", chosen: "none", line: "clockZoneLine", text: null },
            { tag: "clock, boat", draft: { type: "clock", shape: "boat" }, row: "clockZone", chosen: "boat", line: "clockZoneLine",
              text: "From the GPS: the zone where the boat is, ashore or at sea, daylight saving included." },
            { tag: "clock, UTC", draft: { type: "clock", shape: "utc" }, row: "clockZone", chosen: "utc", line: "clockZoneLine",
              text: "Coordinated Universal Time, as weather and radio use." },
            { tag: "clock, underscores", draft: { type: "clock", shape: "America/Port_of_Spain" }, row: "clockZone", chosen: "pick", line: "clockZoneLine",
              text: "Port of Spain (America/Port of Spain)" },
            { tag: "moon, no zone: the boat's", draft: { type: "moon" }, row: "timesZone", chosen: "boat", line: "timesZoneLine", text: null },
            { tag: "daylight, empty zone: this device", draft: { type: "daylight", zone: "" }, row: "timesZone", chosen: "none", line: "timesZoneLine", text: null },
            { tag: "sunpath, UTC: no line", draft: { type: "sunpath", zone: "utc" }, row: "timesZone", chosen: "utc", line: "timesZoneLine", text: null }
        ]
    }
    function test_zoneRows(row) {
        var s = questionsFor(row.draft)
        var choice = named(s.q, row.row)
        verify(shows(choice))
        ;["none", "boat", "utc", "pick"].forEach(function (id) {
            compare(named(choice, row.row + "_" + id).filled, id === row.chosen, id)
        })
        var line = named(s.q, row.line)
        compare(shows(line), row.text !== null)
        if (row.text !== null) compare(line.text, row.text)
        // The clock's line wraps; the sun and moon tiles' does not.
        if (row.text !== null) compare(line.wrapMode === Text.NoWrap, row.row === "timesZone")
    }

    // Picks write one key each; "Choose a zone" hands over to the picker and leaves the draft.
    function test_picksWriteTheDraft() {
        var s = questionsFor({ type: "clock", shape: "boat" })
        mouseClick(named(s.q, "clockZone_utc"))
        compare(s.page.tileDraft.shape, "utc")
        mouseClick(named(s.q, "clockZone_pick"))
        verify(s.page.zonePicking)
        compare(s.page.tileDraft.shape, "utc")
        compare(s.page.writes.length, 1)

        var sun = questionsFor({ type: "sun" })
        verify(shows(named(sun.q, "sunLight")))
        verify(named(sun.q, "sunLight_none").filled)
        mouseClick(named(sun.q, "sunLight_nautical"))
        mouseClick(named(sun.q, "timesZone_none"))
        compare([sun.page.tileDraft.shape, sun.page.tileDraft.zone], ["nautical", ""])
        verify(!shows(named(sun.q, "clockZone")))
        verify(!shows(named(sun.q, "windShape")))

        var pos = questionsFor({ type: "position" })
        verify(named(named(pos.q, "positionShape"), "choice_dm").on)
        mouseClick(named(named(pos.q, "positionShape"), "choice_dd"))
        compare(pos.page.tileDraft.shape, "dd")
        compare(named(pos.q, "positionPaths").lines, ["navigation.position"])
        var tide = questionsFor({ type: "tide" })
        verify(named(named(tide.q, "tideShape"), "choice_number").on)
        mouseClick(named(named(tide.q, "tideShape"), "choice_curve"))
        compare(tide.page.tileDraft.shape, "curve")
    }

    // The wind: "Wind" hides for the compass and keeps the source; the paths follow the look.
    function test_windQuestions() {
        var s = questionsFor({ type: "wind", source: "true" })
        verify(named(named(s.q, "windShape"), "choice_dial").on)
        verify(named(s.q, "windSource_true").filled)
        compare(named(s.q, "windPaths").lines, ["environment.wind.angleTrueWater (or angleTrueGround)", "environment.wind.speedTrue",
                                                 "environment.wind.angleApparent", "environment.wind.speedApparent"])
        mouseClick(named(named(s.q, "windShape"), "choice_compass"))
        compare(s.page.tileDraft.shape, "compass")
        verify(!shows(named(s.q, "windSource")))
        compare(s.page.tileDraft.source, "true")
        compare(named(s.q, "windPaths").lines, ["environment.wind.angleApparent", "environment.wind.speedApparent",
                                                 "environment.wind.angleTrueWater (or angleTrueGround)", "environment.wind.speedTrue",
                                                 "navigation.headingTrue", "navigation.courseOverGroundTrue"])
        mouseClick(named(named(s.q, "windShape"), "choice_half"))
        verify(shows(named(s.q, "windSource")))
        verify(named(s.q, "windSource_true").filled)
        mouseClick(named(s.q, "windSource_both"))
        compare(named(s.q, "windPaths").lines[0], "environment.wind.angleApparent")
    }

    // The anchor's distance in the unit depths are shown in, and the chart switch.
    function test_anchorQuestions_data() {
        return [
            { tag: "metres, beyond the range", unit: { factor: 1, symbol: "m" }, low: 5, high: 300, step: 1, typed: "400", kept: 100 },
            { tag: "metres", unit: { factor: 1, symbol: "m" }, low: 5, high: 300, step: 1, typed: "45", kept: 45 },
            { tag: "feet", unit: { factor: 3.28084, symbol: "ft" }, low: 20, high: 1000, step: 5, typed: "300", kept: 300 }
        ]
    }
    function test_anchorQuestions(row) {
        var s = questionsFor({ type: "anchor", distance: 100 }, row.unit)
        var level = named(s.q, "anchorDistance")
        compare([level.low, level.high, level.step, level.unit], [row.low, row.high, row.step, row.unit.symbol])
        var box = level
        box.input.forceActiveFocus()
        box.input.selectAll()
        keyClick(Qt.Key_Backspace)
        for (var i = 0; i < row.typed.length; i++) keyClick(row.typed.charAt(i))
        keyClick(Qt.Key_Return)
        compare(s.page.tileDraft.distance, row.kept)
        // Off while the draft's chart is not true; a tap writes the opposite.
        var sw = named(s.q, "anchorChart")
        verify(!sw.on)
        mouseClick(sw)
        compare(s.page.tileDraft.chart, true)
        verify(sw.on)
        mouseClick(sw)
        compare(s.page.tileDraft.chart, false)
        compare(named(s.q, "positionPaths").lines, ["navigation.position", "navigation.headingTrue"])
    }

    // The closing note by type (refused saves and Cancel are the setup dialog's, tested with it).
    function test_noteByType() {
        var p = createTemporaryObject(standInPage, test, { tileDraft: { type: "number" } })
        var e = noteComponent.createObject(p, { page: p, width: 560 })
        verify(!e.visible)
        p.tileDraft = { type: "engine" }
        verify(e.visible)
        compare(e.text, "Green is normal, red is danger: the value turns red there. It doesn't sound an alarm.")
        p.tileDraft = { type: "anchor" }
        verify(e.text.indexOf("for 3 seconds") > 0)
    }

    // ---- the chart mock
    function test_mockHeights_data() {
        return [{ tag: "400", w: 400, h: 330 }, { tag: "500", w: 500, h: 360 }, { tag: "600", w: 600, h: 380 }, { tag: "300", w: 300, h: 330 }, { tag: "900", w: 900, h: 380 }]
    }
    function test_mockHeights(row) {
        var m = createTemporaryObject(mockComponent, test, { width: row.w })
        compare(m.picture.height, row.h)
        compare(m.height, row.h + 8)
    }
    function test_mockParts() {
        var m = createTemporaryObject(mockComponent, test, { width: 500, parts: { speed: false, zoom_buttons: null, route_bar: 0 } })
        var got = []
        m.toggled.connect(function (k) { got.push(k) })
        verify(!m.isOn("speed"))
        verify(m.isOn("zoom_buttons") && m.isOn("route_bar") && m.isOn("route"))
        var speed = named(m, "part_speed")
        compare(speed.children[0].opacity, 0.25)
        compare(named(m, "part_zoom_buttons").children[0].opacity, 1)
        mouseClick(speed)
        compare(got, ["speed"])
        // A tap on the boat toggles the route; on the island or open sea far off, nothing.
        mouseClick(m.picture, 0.3 * 500, 0.72 * 360)
        compare(got, ["speed", "route"])
        mouseClick(m.picture, 0.6 * 500, 0.33 * 360)
        mouseClick(m.picture, 0.75 * 500, 0.9 * 360)
        compare(got.length, 2)
        // The route grays, the boat does not.
        m.parts = { route: false }
        compare(named(m, "mockRoute").opacity, 0.25)
        // The badge of the route takes its own tap.
        var badge = named(m, "badge_route")
        mouseClick(badge)
        compare(got[got.length - 1], "route")
        // The details bar on a narrow picture: never wider than W - 170, never nearer than 44.
        m.width = 260
        var bar = named(m, "part_route_bar")
        verify(bar.width <= 260 - 170)
        verify(bar.x >= 44)
    }
    function test_mockBlockedTimeline() {
        var m = createTemporaryObject(mockComponent, test, { width: 500, timelineBlocked: "Chart is too short." })
        var got = []
        m.toggled.connect(function (k) { got.push(k) })
        var tl = named(m, "part_timeline_button")
        compare(tl.children[0].opacity, 0.25)
        verify(!named(tl, "badge_timeline_button").visible)
        mouseClick(tl)
        compare(got, [])
        m.timelineBlocked = ""
        compare(tl.children[0].opacity, 1)
        verify(named(tl, "badge_timeline_button").visible)
        mouseClick(tl)
        compare(got, ["timeline_button"])
        // Without the Layers button the timeline button stands at the edge.
        var layers = named(m, "part_layers_button")
        compare(tl.x, layers.x - 40 - 40)
        m.layersShown = false
        verify(!layers.visible)
        compare(tl.x, 500 - 10 - 40)
    }

    // ---- the chart tile's setup: every tap written at once into the tile
    function test_chartSetup() {
        var p = createTemporaryObject(standInPage, test, { tiles: [{ id: "c1", type: "chart", x: 0, y: 0, w: 8, h: 6 }, { id: "n1", type: "number" }] })
        var card = chartSetupComponent.createObject(p, { page: p })
        verify(!card.visible)
        p.configuring = "c1"
        verify(card.visible)
        var mock = card.mock
        partsOn(mock, true)
        verify(named(card, "layersSync").on)
        verify(!mock.layersShown)
        mock.toggled("speed")
        compare(p.tiles[0].speed, false)
        mock.toggled("speed")
        compare(p.tiles[0].speed, true)
        // Own layers start from the main chart's: ships only.
        // The card lays out on the next frame.
        tryVerify(function () { return card.card.height > mock.height })
        mouseClick(named(card, "layersSync"))
        compare(p.tiles[0].layers, { ais: true, tides: false, currents: false, wind: false })
        verify(mock.layersShown)
        verify(named(card, "ownLayer_ais").on && !named(card, "ownLayer_wind").on)
        tryVerify(function () { var r = named(card, "ownLayer_wind"); return r.mapToItem(card.card, 0, r.height).y < card.card.height })
        p.changeTile("c1", { layers: { ais: true, tides: false, currents: false, wind: false, wind_style: "barbs" } })
        mouseClick(named(card, "ownLayer_wind"))
        compare(p.tiles[0].layers, { ais: true, tides: false, currents: false, wind: true, wind_style: "barbs" })
        // Back in step: null, and the own choices are gone.
        mouseClick(named(card, "layersSync"))
        compare(p.tiles[0].layers, null)
        verify(!mock.layersShown)
        // An empty object counts as own layers, every row off; a row switched on writes true alone.
        p.changeTile("c1", { layers: {} })
        verify(!named(card, "layersSync").on)
        verify(!named(card, "ownLayer_tides").on)
        mouseClick(named(card, "ownLayer_tides"))
        compare(p.tiles[0].layers.tides, true)
        // A tile that is not a chart: the title and ✕ alone. No such tile: no card.
        p.configuring = "n1"
        verify(card.visible)
        verify(!shows(mock))
        p.configuring = "gone"
        verify(!card.visible)
        p.configuring = "c1"
        p.choosingValue = true
        verify(!card.visible)
        p.choosingValue = false
        card.dismissed()
        compare(p.configuring, "")
    }
    function partsOn(mock, on) {
        ["route", "route_bar", "speed", "timeline_button", "layers_button", "zoom_buttons", "follow_buttons"].forEach(function (k) {
            compare(mock.parts[k], on, k)
        })
    }
    function test_chartTimelineRoom_data() {
        return [
            { tag: "300x400", w: 300, h: 400, why: "Chart is too narrow." },
            { tag: "500x300", w: 500, h: 300, why: "Chart is too short." },
            { tag: "300x300", w: 300, h: 300, why: "Chart is too short." },
            { tag: "340x324", w: 340, h: 324, why: "" }
        ]
    }
    function test_chartTimelineRoom(row) {
        var p = createTemporaryObject(standInPage, test, { tiles: [{ id: "c1", type: "chart", timeline_button: false }], configuring: "c1" })
        var card = chartSetupComponent.createObject(p, { page: p })
        compare(card.timelineBlocked, "")
        p.view = { timelineHeight: 84, roomHeight: row.h, timelineRoom: row.w >= 340 && row.h >= 240 + 84 }
        compare(card.timelineBlocked, row.why)
        compare(card.mock.timelineBlocked, row.why)
        compare(p.tiles[0].timeline_button, false)
    }

    // ---- the real window over a scripted core
    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "dashboard"
        }
    }
    property var values: ({})
    property var extra: ({})
    function push(change) {
        var v = JSON.parse(JSON.stringify(values))
        for (var k in change) v[k] = change[k]
        values = v
        state()
    }
    function state() {
        var s = { settings: { ready: true, values: values }, boat_values: [] }
        for (var k in extra) s[k] = extra[k]
        feed.setState(JSON.stringify(s))
        feed.poll()
    }
    function echo() {
        var s = feed.sent("settings_set")
        var v = JSON.parse(JSON.stringify(values))
        s.forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
    function open(size, more) {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        extra = more || {}
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: size || "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        return w
    }
    function shot(w, name) {
        if (!shotsDir) return
        var done = false
        w.contentItem.grabToImage(function (r) { r.saveToFile(shotsDir + "/" + name + ".png"); done = true })
        tryVerify(function () { return done })
    }
    function bothPalettes(w, name) {
        shot(w, name + "-day")
        push({ "display.palette": "night" })
        tryCompare(Theme, "palette", "night")
        wait(50)
        shot(w, name + "-night")
        push({ "display.palette": "day" })
        tryCompare(Theme, "palette", "day")
    }
    function typeInto(input, text) {
        input.forceActiveFocus()
        input.selectAll()
        for (var i = 0; i < text.length; i++) keyClick(text.charAt(i))
    }

    // Typed positions: what is dropped, and what is refused with which message.
    function test_anchorTyping_data() {
        return [
            { tag: "dm with N", lat: "47 41.107 N", lon: "122°30.049'W", want: [47 + 41.107 / 60, -(122 + 30.049 / 60)] },
            { tag: "marks", lat: "47°41.107′ N", lon: "-122.5", want: [47 + 41.107 / 60, -122.5] },
            { tag: "N first, dms", lat: "N 47 41 06.4", lon: "180", want: [47 + 41 / 60 + 6.4 / 3600, 180] },
            { tag: "comma, small n", lat: "47,6851", lon: "122 30.049 w", want: [47.6851, -(122 + 30.049 / 60)] },
            { tag: "poles", lat: "-90", lon: "-180", want: [-90, -180] },
            { tag: "minus with N", lat: "-33 N", lon: "0", want: [-33, 0] },
            { tag: "91", lat: "91", lon: "0", error: "lat" },
            { tag: "180.0001", lat: "47", lon: "180.0001", error: "lon" },
            { tag: "minutes 60", lat: "47 60", lon: "0", error: "lat" },
            { tag: "fraction first", lat: "47.5 30", lon: "0", error: "lat" },
            { tag: "trailing point", lat: "47.", lon: "0", error: "lat" },
            { tag: "four numbers", lat: "4 7 1 2", lon: "0", error: "lat" },
            { tag: "letter between", lat: "47 N 41", lon: "0", error: "lat" },
            { tag: "two letters", lat: "N 47 S", lon: "0", error: "lat" },
            { tag: "E in latitude", lat: "47 41.107 E", lon: "0", error: "lat" },
            { tag: "S and minus", lat: "S -33", lon: "0", error: "lat" },
            { tag: "both bad: latitude's message", lat: "x", lon: "y", error: "lat" },
            { tag: "empty", lat: "", lon: "", error: "lat" }
        ]
    }
    function test_anchorTyping(row) {
        var w = open("1280x800", { vessel: { position: { value: { lat: 47.6818667, lon: -122.41002 } } } })
        var p = w.dashboardPage
        tryVerify(function () { return p.core.hasPosition })
        p.openAnchorTyping()
        verify(p.anchorTyping)
        var d = p.anchorDialogs
        compare(d.latInput.text, "47°40.912′ N")
        compare(d.lonInput.text, "122°24.601′ W")
        verify(d.latInput.activeFocus)
        compare(d.latInput.selectedText, d.latInput.text)
        // What the boxes start with reads back to the boat's position.
        verify(Math.abs(L.parseCoord(d.latInput.text, true) - 47.6818667) < 1e-5)
        d.latInput.text = row.lat
        d.lonInput.text = row.lon
        mouseClick(named(p.anchorDialogs, "anchorDropButton"))
        var sent = feed.sent("anchor_drop")
        if (row.error) {
            compare(sent.length, 0)
            verify(p.anchorTyping)
            compare(p.anchorTypeError, row.error === "lat" ? "That latitude isn't one: e.g. 47 41.107 N, or 47.6851."
                                                          : "That longitude isn't one: e.g. 122 30.049 W, or -122.5008.")
            compare([d.latInput.text, d.lonInput.text], [row.lat, row.lon])
            // An edit by the user clears the message at once.
            d.lonInput.forceActiveFocus()
            keyClick("1")
            compare(p.anchorTypeError, "")
        } else {
            compare(sent.length, 1)
            verify(Math.abs(sent[0].lat - row.want[0]) < 1e-9, String(sent[0].lat))
            verify(Math.abs(sent[0].lon - row.want[1]) < 1e-9, String(sent[0].lon))
            verify(!p.anchorTyping)
        }
    }
    function test_anchorTypingKeysAndRaise() {
        var w = open("1280x800")
        var p = w.dashboardPage
        p.openAnchorTyping()
        var d = p.anchorDialogs
        compare([d.latInput.text, d.lonInput.text], ["", ""])
        mouseClick(named(d, "anchorDropButton"))
        compare(p.anchorTypeError, "That latitude isn't one: e.g. 47 41.107 N, or 47.6851.")
        typeInto(d.latInput, "47 41.107 N")
        compare(p.anchorTypeError, "")
        keyClick(Qt.Key_Return)
        verify(d.lonInput.activeFocus)
        for (var c of "122 30.049 W") keyClick(c)
        compare(d.lonInput.doneText, "Drop")
        compare(d.latInput.doneText, "Next")
        keyClick(Qt.Key_Return)
        compare(feed.sent("anchor_drop").length, 1)
        verify(!p.anchorTyping)
        p.openAnchorTyping()
        d.latInput.text = "47 N 41"
        mouseClick(named(d, "anchorDropButton"))
        bothPalettes(w, "setup-anchor-typing")
        p.anchorTyping = false
        // Not among the dialogs the page closes by itself.
        p.openAnchorTyping()
        p.editing = true
        verify(p.anchorTyping)
        p.anchorTyping = false
        p.editing = false
        // Raising: Cancel sends nothing; Raise anchor sends the raise.
        p.raiseAsked = true
        verify(p.dialogOpen)
        mouseClick(shownText(w.contentItem, "Cancel"))
        verify(!p.raiseAsked)
        compare(feed.sent("anchor_raise").length, 0)
        p.raiseAsked = true
        bothPalettes(w, "setup-raise")
        mouseClick(named(d, "raiseButton"))
        compare([feed.sent("anchor_raise").length, p.raiseAsked], [1, false])
    }

    // With no anchor down, the alarm section changes with the ships in alarm: the closed anchor
    // dialogs' state is not written again at each change (each write ran their bindings), and
    // an anchor raised while its dialog is open still closes it.
    function test_alarmChangesLeaveClosedAnchorDialogs() {
        var w = open("1280x800")
        var p = w.dashboardPage
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'anchorAdjustingChanged' }", test)
        spy.target = p
        for (var i = 0; i < 4; i++) {
            extra = { alarm: { ships: i % 2 ? [7] : [], sounding: i % 2 === 1, anchor: null } }
            state()
        }
        compare(spy.count, 0)
        extra = { alarm: { ships: [], sounding: false, anchor: { lat: 47.685, lon: -122.5, radius_m: 30, trail: [] } } }
        state()
        p.openAnchorAdjust()
        verify(p.anchorAdjusting !== null)
        p.raiseAsked = true
        extra = { alarm: { ships: [], sounding: false, anchor: null } }
        state()
        compare([p.anchorAdjusting, p.raiseAsked], [null, false])
    }

    // Chord between two positions on the plotter's sphere, in metres.
    function apart(a, b) {
        function u(p) { var f = p[0] * Math.PI / 180, l = p[1] * Math.PI / 180; return [Math.cos(f) * Math.cos(l), Math.cos(f) * Math.sin(l), Math.sin(f)] }
        var x = u(a), y = u(b)
        return Math.hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]) * 6371008.8
    }
    // One tap each, checked against GeographicLib's direct geodesic on the plotter's sphere:
    //   echo "lat lon azimuth metres" | GeodSolve -e 6371008.8 0 -p 12
    // (5 ft is 1.524 m; the azimuth is the sight plus the button's direction).
    function test_nudgeAgainstGeodSolve_data() {
        return [
            { tag: "Farther, metres", at: [47.685, -122.5], sight: 0, dir: 0, feet: false, want: [47.685008993203638, -122.5] },
            { tag: "Right, feet", at: [47.685, -122.5], sight: 0, dir: 90, feet: true, want: [47.684999999998197, -122.499979641239392] },
            { tag: "Left of a sight of 290, feet", at: [47.685, -122.5], sight: 290, dir: 270, feet: true, want: [47.684987120908815, -122.500006963104497] },
            { tag: "over the north pole", at: [89.99999, 10], sight: 0, dir: 0, feet: true, want: [89.999996294357658, -170] },
            { tag: "beside the north pole", at: [89.9999, 45], sight: 0, dir: 90, feet: false, want: [89.999899596425806, 50.138901793467255] },
            { tag: "beside the south pole", at: [-89.99995, 0], sight: 0, dir: 270, feet: false, want: [-89.999949197660371, -10.196429898690889] },
            { tag: "from the pole itself", at: [90, 30], sight: 0, dir: 180, feet: false, want: [89.999991006796364, 30] },
            { tag: "Right from the pole itself", at: [90, 30], sight: 0, dir: 90, feet: true, want: [89.999986294357655, 120] },
            { tag: "east across 180", at: [0.5, 179.999995], sight: 0, dir: 90, feet: true, want: [0.499999999999986, -179.999991293835762] },
            { tag: "west across 180", at: [-36.8, -179.999999], sight: 180, dir: 90, feet: false, want: [-36.799999999999471, 179.999989768763214] },
            { tag: "Closer across 180", at: [-36.8, -179.999999], sight: 45, dir: 180, feet: true, want: [-36.800009691352031, 179.999988896872509] }
        ]
    }
    function test_nudgeAgainstGeodSolve(row) {
        var w = open("1280x800", {
            vessel: { position: { value: { lat: row.at[0], lon: row.at[1] } } },
            alarm: { anchor: { lat: row.at[0], lon: row.at[1], bearing_deg: row.sight, distance_m: 20, radius_m: 30 } }
        })
        var p = w.dashboardPage
        if (row.feet) push({ "units.depth": "feet" })
        tryCompare(p, "anchorFeet", row.feet)
        tryVerify(function () { return p.core.alarm && p.core.alarm.anchor })
        p.openAnchorAdjust()
        verify(p.anchorAdjusting)
        compare(p.anchorAdjusting.sight, row.sight)
        p.nudgeAnchor(row.dir)
        mouseClick(named(p.anchorDialogs, "anchorAdjustSave"))
        var sent = feed.sent("anchor_move")
        compare(sent.length, 1)
        var got = [sent[0].lat, sent[0].lon]
        verify(Math.abs(got[0]) <= 90 && Math.abs(got[1]) <= 180, JSON.stringify(got))
        var off = apart(got, row.want)
        verify(off < 0.001, JSON.stringify(got) + " is " + off + " m from " + JSON.stringify(row.want))
        compare(p.anchorAdjusting, null)
    }

    // The readouts, the step and the sight's fallbacks.
    function test_nudgeTexts() {
        var anchor = { lat: 47.685, lon: -122.5, bearing_deg: 0, distance_m: 20, radius_m: 30 }
        // The boat 20 m south of the anchor, looking north at it.
        var w = open("1280x800", { vessel: { position: { value: { lat: 47.685 - 20 / 111195.08, lon: -122.5 } }, orientation: { deg: 200, source: "compass" } },
                                   alarm: { anchor: anchor } })
        var p = w.dashboardPage
        tryVerify(function () { return p.core.alarm && p.core.alarm.anchor })
        p.openAnchorAdjust()
        var d = p.anchorDialogs
        compare(named(d, "anchorMovedText").text, "Not moved")
        compare(named(d, "anchorDistanceText").text, "20 m from the boat")
        compare(named(d, "anchorStepText").text, "Each tap adjusts the coordinates by 1 m.")
        p.nudgeAnchor(0)
        compare(named(d, "anchorMovedText").text, "1 m farther of where it was")
        compare(named(d, "anchorDistanceText").text, "21 m from the boat")
        compare(p.anchorMovedText, "1 m farther of where it was")
        fuzzyCompare(p.anchorSeenNow[1] - p.anchorSeenFrom[1], 1, 1e-6)
        fuzzyCompare(p.anchorSeenNow[0], 0, 1e-6)
        p.nudgeAnchor(0); p.nudgeAnchor(270)
        compare(named(d, "anchorMovedText").text, "2 m farther and 1 m left of where it was")
        compare(named(d, "anchorPositionText").text, L.positionText(p.anchorAdjusting.lat, true, "dm") + "   " + L.positionText(p.anchorAdjusting.lon, false, "dm"))
        bothPalettes(w, "setup-anchor-adjust")
        // Cancel sends nothing; opening again starts from the core's anchor.
        mouseClick(named(d, "anchorAdjustCancel"))
        compare(feed.sent("anchor_move").length, 0)
        p.openAnchorAdjust()
        compare(named(d, "anchorMovedText").text, "Not moved")
        // The deck view's own button asks for a step.
        var view = named(d, "anchorAdjustView")
        view.nudge(90)
        compare(named(d, "anchorMovedText").text, "1 m right of where it was")
        p.nudgeAnchor(270)
        compare(named(d, "anchorMovedText").text, "Not moved")
        // Save sends the same position again when not moved.
        mouseClick(named(d, "anchorAdjustSave"))
        compare(feed.sent("anchor_move").length, 1)
        verify(apart([feed.sent("anchor_move")[0].lat, feed.sent("anchor_move")[0].lon], [anchor.lat, anchor.lon]) < 1e-6)
        // Feet: 5 ft a tap.
        push({ "units.depth": "fathoms" })
        tryVerify(function () { return p.anchorFeet })
        p.openAnchorAdjust()
        compare(named(d, "anchorStepText").text, "Each tap adjusts the coordinates by 5 ft.")
        fuzzyCompare(p.anchorStepM, 1.524, 1e-4)
        p.nudgeAnchor(90)
        compare(named(d, "anchorMovedText").text, "5 ft right of where it was")
        fuzzyCompare(p.anchorSeenNow[0] - p.anchorSeenFrom[0], 5 / 3.28084, 1e-6)
        p.nudgeAnchor(270); p.nudgeAnchor(180)
        compare(named(d, "anchorMovedText").text, "5 ft closer of where it was")
        p.anchorAdjusting = null
        // The boat within 3 m: the sight is the compass heading, not the anchor's bearing.
        extra = { vessel: extra.vessel, alarm: { anchor: { lat: 47.685, lon: -122.5, bearing_deg: 10, distance_m: 2.5 } } }
        state()
        tryCompare(p.core.alarm.anchor, "distance_m", 2.5)
        p.openAnchorAdjust()
        compare(p.anchorAdjusting.sight, 200)
        p.anchorAdjusting = null
        // No distance, no orientation: north.
        extra = { vessel: { position: extra.vessel.position }, alarm: { anchor: { lat: 47.685, lon: -122.5, bearing_deg: 10 } } }
        state()
        tryCompare(p.core, "orientationSource", "")
        p.openAnchorAdjust()
        compare(p.anchorAdjusting.sight, 0)
        p.anchorAdjusting = null
        // No anchor: nothing opens.
        extra = { alarm: { anchor: null } }
        state()
        tryVerify(function () { return !p.core.alarm.anchor })
        p.openAnchorAdjust()
        compare(p.anchorAdjusting, null)
    }

    // ---- the dashboard's name, hiding it, a new one
    function twoDashes() {
        return [{ id: "d2", name: "Dashboard 2", layouts: [{ cols: 31, rows: 21, tiles: [] }] },
                { id: "d3", name: "Dashboard 3", layouts: [{ cols: 31, rows: 21, tiles: [] }] }]
    }
    function test_rename() {
        var w = open()
        var p = w.dashboardPage
        p.editing = true
        // The unsaved built-in Default: the whole list is saved for the first time, without made.
        compare(p.saved.length, 0)
        p.openRename()
        verify(p.renameOpen)
        var input = p.dialogs.renameInput
        compare(input.text, p.dash.name)
        verify(input.activeFocus)
        compare(input.selectedText, input.text)
        compare(input.doneText, "Save")
        bothPalettes(w, "setup-rename")
        // Only blanks: Save is dimmed and does nothing, nor does Enter.
        input.text = "   "
        var save = named(p.dialogs, "renameSave")
        verify(!save.active)
        mouseClick(save)
        keyClick(Qt.Key_Return)
        verify(p.renameOpen)
        compare(feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" }).length, 0)
        input.text = "  Passage <b>watch</b>  "
        verify(save.active)
        keyClick(Qt.Key_Return)
        verify(!p.renameOpen)
        var lists = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" })
        compare(lists.length, 1)
        var list = lists[0].value
        compare(list.map(function (d) { return d.id }), ["default", "anchoring"])
        compare(list[0].name, "Passage <b>watch</b>")
        verify(list[0].made === undefined)
        echo()
        verify(p.editing)
        // The same name twice is allowed; a pasted long name is cut to 40.
        p.openRename()
        input.text = "x".repeat(60)
        compare(input.text.length, 40)
        p.openRename()
        input.text = "Anchoring"
        mouseClick(save)
        echo()
        compare(p.allDashes.map(function (d) { return d.name }), ["Anchoring", "Anchoring"])
        // A tap outside discards the edit.
        p.openRename()
        input.text = "Lost"
        mouseClick(p, 5, p.height - 5)
        verify(!p.renameOpen)
        compare(p.dash.name, "Anchoring")
    }
    function test_hideAndNew() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": twoDashes().concat([{ id: "d4", name: "Old", hidden: true, layouts: [{ cols: 31, rows: 21, tiles: [] }] }]),
               "dashboards.shown": "d3" })
        tryCompare(p.dash, "id", "d3")
        p.editing = true
        // A new dashboard: the number counts every dashboard, hidden ones too.
        p.newAsked = true
        bothPalettes(w, "setup-new")
        mouseClick(named(p.dialogs, "newEmpty"))
        verify(!p.newAsked)
        echo()
        tryCompare(p.dash, "name", "Dashboard 4")
        compare(p.dash.layouts[0].tiles, [])
        verify(p.editing)
        // Hiding: the question as plain text, then the first other dashboard not hidden, locked.
        p.renameOpen = false
        p.dialogs.openRename()
        p.dialogs.renameInput.text = "<i>Mine</i>"
        p.dialogs.saveRename()
        echo()
        p.removeAsked = true
        var q = named(p.dialogs, "hideQuestion")
        compare(q.text, "Hide \"<i>Mine</i>\"? It's kept, and Unhide in Storage → Dashboards brings it back.")
        compare(q.textFormat, Text.PlainText)
        verify(!named(p.dialogs, "hideButton").filled)
        bothPalettes(w, "setup-hide")
        mouseClick(named(p.dialogs, "hideButton"))
        echo()
        verify(!p.removeAsked)
        verify(!p.editing)
        tryCompare(p.dash, "id", "d2")
        var mine = p.allDashes.filter(function (d) { return d.name === "<i>Mine</i>" })[0]
        compare(mine.hidden, true)
        // Closing the page's dialogs closes all three.
        p.editing = true
        p.renameOpen = true; p.newAsked = true; p.removeAsked = true
        p.editing = false
        compare([p.renameOpen, p.newAsked, p.removeAsked], [false, false, false])
    }
    function test_newWithTilesNamesPastTaken() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": twoDashes() })
        tryCompare(p.allDashes, "length", 2)
        p.editing = true
        p.newAsked = true
        mouseClick(named(p.dialogs, "newWithTiles"))
        echo()
        tryCompare(p.dash, "name", "Dashboard 4")
        verify(p.dash.layouts[0].tiles.some(function (t) { return t.type === "chart" }))
    }

    // ---- resetting lowest and highest (the real core's side is in dashboard_core_test)
    function rangeDash() {
        return [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "t1", type: "number", x: 0, y: 0, w: 4, h: 3, path: "navigation.speedOverGround", minmax: "both" },
            { id: "t2", type: "percent", x: 5, y: 0, w: 4, h: 3, path: "tanks.fuel.0.currentLevel", label: "Fuel", minmax: "low" },
            { id: "t3", type: "number", x: 10, y: 0, w: 4, h: 3, path: "navigation.speedOverGround", minmax: "high" }] }] }]
    }
    function test_reset() {
        var w = open("1280x800", { boat_values: [] })
        var p = w.dashboardPage
        values["dashboards.list"] = rangeDash()
        extra = { boat_values: [{ path: "navigation.speedOverGround", name: "Speed over ground", kind: "speed", value: 3, low: 1, high: 6 }] }
        state()
        tryCompare(p.rangeTiles, "length", 3)
        p.resetting = true
        var strip = p.dialogs.resetStrip
        verify(strip.visible)
        compare(strip.height, 64)
        compare(strip.y + strip.height, p.height - 16)
        bothPalettes(w, "setup-reset-strip")
        // A tile without a label is asked about under its value's name.
        p.askReset("t1")
        compare(p.resetAsk, { path: "navigation.speedOverGround", name: "Speed over ground" })
        compare(named(p.dialogs, "resetQuestion").text, "Reset the min and max of Speed over ground? They start again from now.")
        bothPalettes(w, "setup-reset")
        mouseClick(named(p.dialogs, "resetCancel"))
        compare(feed.sent("value_range_reset").length, 0)
        verify(p.resetting)
        p.askReset("t2")
        compare(p.resetAsk.name, "Fuel")
        mouseClick(named(p.dialogs, "resetButton"))
        compare(feed.sent("value_range_reset").map(function (c) { return c.path }), ["tanks.fuel.0.currentLevel"])
        verify(p.resetting)
        mouseClick(named(p.dialogs, "resetDone"))
        verify(!p.resetting)
        // One tile left with lowest and highest: the mode ends with its reset.
        values["dashboards.list"] = [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [rangeDash()[0].layouts[0].tiles[0]] }] }]
        state()
        tryCompare(p.rangeTiles, "length", 1)
        p.resetting = true
        p.askReset("t1")
        mouseClick(named(p.dialogs, "resetButton"))
        verify(!p.resetting)
        verify(!p.dialogs.resetStrip.visible)
    }

    // ---- the move view
    function bigDash(cols, rows) {
        return [{ id: "big", name: "Big", layouts: [{ cols: cols, rows: rows, tiles: [
            { id: "c", type: "chart", x: 0, y: 0, w: 20, h: 14 },
            { id: "n", type: "number", x: cols - 4, y: rows - 3, w: 4, h: 3, path: "navigation.speedOverGround", label: "Log" }] }] }]
    }
    // Touch points are given in the picture's coordinates: the box itself moves under the finger.
    function dragBox(p, box, dx, dy) {
        var pic = box.parent, t = touchEvent(pic)
        var x = box.x + box.width / 2, y = box.y + box.height / 2
        t.press(0, pic, x, y).commit()
        for (var i = 1; i <= 10; i++) { t.move(0, pic, x + dx * i / 10, y + dy * i / 10).commit(); wait(5) }
        t.release(0, pic, x + dx, y + dy).commit()
    }
    function offsets() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.offsets" })
        return s.length ? JSON.parse(s[s.length - 1].value) : null
    }
    function test_moveView() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": bigDash(50, 30) })
        tryCompare(p, "oversized", true)
        var d = p.moveView
        compare(d.tileRects.count, 0)
        p.viewPicking = true
        verify(d.visible)
        compare(d.tileRects.count, 2)
        tryVerify(function () { return d.box.width > 0 })
        bothPalettes(w, "setup-move-view")
        var cols = p.screenGrid.cols, rows = p.screenGrid.rows
        // Snapped to whole cells: 2.4 across and 0.6 down make two and one.
        dragBox(p, d.box, d.cw * 2.4, d.ch * 0.6)
        compare(JSON.stringify(offsets()), JSON.stringify({ big: [2, 1] }))
        echo()
        compare(p.offset, [2, 1])
        compare([d.cellsX, d.cellsY], [2, 1])
        // Far past the edges: the box stops at the grid's last cells.
        dragBox(p, d.box, d.cw * 25, d.ch * 12)
        compare(JSON.stringify(offsets()), JSON.stringify({ big: [50 - cols, 30 - rows] }))
        echo()
        // Back to the top-left: the entry goes.
        dragBox(p, d.box, -d.cw * 25, -d.ch * 12)
        compare(JSON.stringify(offsets()), "{}")
        echo()
        // Ending less than half a cell from the start saves the same cell again.
        dragBox(p, d.box, d.cw * 4, 0)
        compare(JSON.stringify(offsets()), JSON.stringify({ big: [4, 0] }))
        echo()
        var writes = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.offsets" }).length
        var pic = d.box.parent, t = touchEvent(pic), x0 = d.box.x + 10, y0 = d.box.y + 10
        t.press(0, pic, x0, y0).commit()
        for (var i = 1; i <= 10; i++) { t.move(0, pic, x0 + d.cw * 3 * i / 10, y0).commit(); wait(5) }
        for (i = 1; i <= 10; i++) { t.move(0, pic, x0 + d.cw * 3 - d.cw * 2.7 * i / 10, y0).commit(); wait(5) }
        t.release(0, pic, x0 + d.cw * 0.3, y0).commit()
        compare(feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.offsets" }).length, writes + 1)
        compare(JSON.stringify(offsets()), JSON.stringify({ big: [4, 0] }))
        dragBox(p, d.box, -d.cw * 10, 0)
        echo()
        // Wider than the screen only: the box moves across alone.
        push({ "dashboards.list": bigDash(50, rows) })
        tryCompare(p.grid, "rows", rows)
        dragBox(p, d.box, d.cw * 3, d.ch * 3)
        compare(JSON.stringify(offsets()), JSON.stringify({ big: [3, 0] }))
        mouseClick(shownText(d, "Done"))
        verify(!p.viewPicking)
        compare(d.tileRects.count, 0)
    }
    // The picture is as high as the page leaves under the dialog's words and Done: 300 px less
    // than the page, and never below 120 px; the dashboard here is tall enough that the height
    // is the tighter limit.
    function test_moveViewScale_data() {
        return [{ tag: "800x480", size: "800x480", high: 180 },
                { tag: "900x400, lower than 420", size: "900x400", high: 120 },
                { tag: "1280x800", size: "1280x800", high: 500 }]
    }
    function test_moveViewScale(row) {
        var w = open(row.size)
        var p = w.dashboardPage
        push({ "dashboards.list": bigDash(50, 60) })
        tryCompare(p, "oversized", true)
        p.viewPicking = true
        var d = p.moveView
        var pic = named(d, "moveViewPicture")
        verify(pic.width < d.card.width - 40, "the width is not the tighter limit")
        fuzzyCompare(pic.height, row.high, 1e-6)
        verify(!d.card.scrolls, "the picture and Done fit without scrolling")
    }

    // A chart tile added from the Add dialog opens its setup; the tile holds none of the part keys.
    function test_newChartOpensItsSetup() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] })
        p.editing = true
        p.addAt = { x: 0, y: 0 }
        p.addKind("chart")
        echo()
        tryCompare(p.tiles, "length", 1)
        compare(p.configuring, p.tiles[0].id)
        verify(p.chartSetup.visible)
        verify(p.tiles[0].speed === undefined && p.tiles[0].layers === undefined)
        verify(named(p.chartSetup, "layersSync").on)
        compare(p.chartSetup.mock.layersShown, false)
        p.chartSetup.mock.toggled("speed")
        echo()
        tryCompare(p.tiles[0], "speed", false)
        p.editing = false
        compare(p.configuring, "")
    }

    // The chart tile's own view on the board decides whether its timeline button can be had.
    function test_chartSetupReadsTheTilesChart() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "c1", type: "chart", x: 0, y: 0, w: 7, h: 12 }] }] }] })
        tryCompare(p.tiles, "length", 1)
        p.editing = true
        p.configuring = "c1"
        tryVerify(function () { return p.chartSetup.view !== null })
        var v = p.chartSetup.view
        verify(v.width < 340 && v.roomHeight >= 240 + v.timelineHeight, v.width + "x" + v.roomHeight)
        compare(p.chartSetup.timelineBlocked, "Chart is too narrow.")
    }

    // ---- pictures of the fixed questions and the chart setup in the window
    Component {
        id: fixedCard
        DashDialog {
            id: fc
            property var page
            title: "Tile setup"
            closeX: true
            FixedQuestions { page: fc.page }
            SetupNote { page: fc.page }
        }
    }
    function test_picturesOfTheSetups() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "c1", type: "chart", x: 0, y: 0, w: 18, h: 14, speed: false, layers: { ais: true, wind: true } }] }] }] })
        tryCompare(p.tiles, "length", 1)
        p.editing = true
        p.configuring = "c1"
        verify(p.chartSetup.visible)
        bothPalettes(w, "setup-chart")
        p.configuring = ""
        var drafts = [{ name: "anchor", d: { type: "anchor", path: "anchor", distance: 30, chart: false } },
                      { name: "wind", d: { type: "wind", path: "wind", shape: "dial", source: "true" } },
                      { name: "clock", d: { type: "clock", path: "clock", shape: "Europe/Paris" } },
                      { name: "sun", d: { type: "sun", path: "sun", zone: "boat", shape: "civil" } }]
        drafts.forEach(function (x) {
            p.tileDraft = x.d
            var card = createTemporaryObject(fixedCard, p, { page: p })
            tryVerify(function () { return card.card.height > 200 })
            bothPalettes(w, "setup-fixed-" + x.name)
            card.destroy()
        })
        p.tileDraft = null
    }

    // A look's small picture leaves out the words too small to read there (a dial's figures, its
    // unit) and keeps the rest; drawn larger, the figures come back.
    Component { id: lookPicture; TilePreview { type: "gauge"; shape: "dial" } }
    function test_pictureLeavesOutUnreadableWords() {
        var pic = createTemporaryObject(lookPicture, test, { width: 100, height: 74 })
        tryVerify(function () { return pic.picture.item !== null && shownText(pic.picture.item, "12.6") !== null })
        var figure = shownText(pic.picture.item, "12"), value = shownText(pic.picture.item, "12.6")
        var unit = shownText(pic.picture.item, "V")
        verify(figure && unit)
        verify(figure.font.pixelSize * pic.picture.scale < 6, "the figures are drawn under 6 px here")
        compare(figure.opacity, 0)
        compare(unit.opacity, 0)
        compare(value.opacity, 1, "the value stays")
        pic.width = 400; pic.height = 400
        tryCompare(figure, "opacity", 1)
        compare(unit.opacity, 1)
    }
}
