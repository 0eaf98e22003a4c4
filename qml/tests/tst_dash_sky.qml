import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H
import "data/AnnapolisSky.js" as Annapolis
import "../js/SkyTiles.js" as Sky
import "../js/SkyZones.js" as Z

// The time, sky and tide tiles on the real Dashboard page over a scripted core whose answers
// are the core's own for a boat off Annapolis: what each tile shows, what it asks and under
// which view, the depth with tide, the boat's clock and the Time zone picker.
TestCase {
    id: test
    name: "DashSky"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: "", contours: [], bounds: [] } }
        function repaint(url, palette) { return url }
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

    readonly property var sky: Annapolis.sky
    readonly property var tideAnswer: Annapolis.tide
    readonly property var currentAnswer: ({
        name: "Tolly Point", estimated: false, kn: -1.2, slack_kn: 0.2, flood_deg: 355, ebb_deg: 190,
        at: Annapolis.tide.at, next: { unix: Annapolis.tide.at + 5400, kind: "slack", kn: 0 }
    })
    readonly property var allTiles: [
        { id: "t1", type: "clock", x: 0, y: 0, w: 3, h: 2, shape: "boat" },
        { id: "t2", type: "sun", x: 3, y: 0, w: 4, h: 3, shape: "civil", zone: "boat" },
        { id: "t3", type: "sunpath", x: 7, y: 0, w: 5, h: 3, zone: "boat" },
        { id: "t4", type: "daylight", x: 12, y: 0, w: 6, h: 2, zone: "boat" },
        { id: "t5", type: "moon", x: 18, y: 0, w: 4, h: 3, zone: "boat" },
        { id: "t6", type: "tide", x: 0, y: 3, w: 9, h: 4, shape: "curve" },
        { id: "t7", type: "tidetimes", x: 9, y: 3, w: 4, h: 4 },
        { id: "t8", type: "current", x: 13, y: 3, w: 4, h: 3 },
        { id: "t9", type: "tidedepth", x: 17, y: 3, w: 3, h: 2 },
        { id: "t10", type: "timeline", x: 0, y: 8, w: 12, h: 2 },
        { id: "t11", type: "clock", x: 20, y: 3, w: 3, h: 2, shape: "utc" }
    ]
    property var values: ({})
    property var sections: ({})
    function state() {
        var doc = { settings: { ready: true, values: values } }
        for (var k in sections) doc[k] = sections[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function setSections(change) {
        var s = Object.assign({}, sections)
        for (var k in change) { if (change[k] === null) delete s[k]; else s[k] = change[k] }
        sections = s
        state()
    }
    function board(tiles) {
        return [{ id: "d1", name: "Sky", layouts: [{ cols: 31, rows: 21, tiles: tiles }] }]
    }
    function depthValue(m) { return [{ path: "environment.depth.belowTransducer", name: "Depth", kind: "depth", value: m }] }
    function open(tiles, withSky) {
        feed.clearCommands()
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "dashboards.list": board(tiles || allTiles),
                   "dashboards.shown": "d1", "units.time": "24h" }
        sections = withSky === false ? {} : {
            vessel: H.vessel(sky.lat, sky.lon), sky: sky, boat_values: depthValue(3.0),
            chart_tide: { tidetile_d1_t6: tideAnswer, tidetimes_d1_t7: tideAnswer },
            current_views: { current_d1_t8: currentAnswer }
        }
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        tryCompare(w.dashboardPage.tileRepeater, "count", (tiles || allTiles).length)
        return w
    }
    function tileOf(page, tid) {
        var r = page.tileRepeater
        for (var i = 0; i < r.count; i++) if (r.itemAt(i).tid === tid) return r.itemAt(i).item
        return null
    }
    // A time of this device's zone as the tide tiles write it: its zone named while the boat's
    // (New York) keeps another time.
    function devTime(w, unix) {
        var own = -new Date(unix * 1000).getTimezoneOffset() * 60
        var boat = w.dashboardPage.core.zoneOffset("America/New_York", unix * 1000).offset_s
        return w.timeOfDay(unix) + (Math.round(own / 60) === Math.round(boat / 60) ? "" : " " + Z.utcText(own))
    }
    function asks(cmd, view) { return feed.sent(cmd).filter(function (c) { return c.view === view }) }
    function textsOf(item) {
        var out = []
        function walk(it) {
            if (!it || !it.visible) return
            if (it.text !== undefined && typeof it.text === "string" && it.text !== "") out.push(it.text)
            for (var i = 0; i < it.children.length; i++) walk(it.children[i])
        }
        walk(item)
        return out
    }
    function tap(item, x, y) {
        var t = touchEvent(item)
        t.press(0, item, x, y).commit()
        t.release(0, item, x, y).commit()
    }

    // Every hosted type is its tile, not the "not built yet" note, and shows the core's sky and
    // tide as the answers give them: the boat's day off Annapolis in New York time.
    function test_hostedTexts() {
        var w = open()
        var p = w.dashboardPage
        allTiles.forEach(function (t) {
            var item = tileOf(p, t.id)
            verify(item, t.id)
            verify(textsOf(item).indexOf("This tile is not built yet.") < 0, t.type)
            verify(item.type === undefined || item.type !== t.type, t.type + " is still the unbuilt tile")
        })
        var sun = tileOf(p, "t2")
        compare([sun.riseText, sun.setText, sun.dawnText, sun.duskText], ["07:23", "16:50", "06:53", "17:20"])
        compare(sun.daylightText, "Daylight 9 h 27 min")
        compare(sun.nextText, "Sunrise in 3 h 9 min")
        compare(sun.zoneText, "Boat time UTC\u22125")
        compare([sun.note, sun.name], ["", "Sun"])
        // The host's own members leave the tile's alone: its icons keep their size.
        verify(typeof sun.s === "number" && sun.s > 10, String(sun.s))

        var path = tileOf(p, "t3")
        compare([path.riseText, path.setText, path.nowText], ["07:23", "16:50", "Sun below the horizon"])
        verify(/^Highest 2[0-9]° at 12:0[0-9]$/.test(path.highText), path.highText)
        compare(path.samples[0].t, p.dayIn("boat", sky.at)[0])
        compare(path.samples[path.samples.length - 1].t, p.dayIn("boat", sky.at)[1])
        compare(path.now, sky.at)

        var dn = tileOf(p, "t4")
        compare(dn.dayEnd - dn.dayStart, 86400)
        compare(dn.hourTexts, ["00", "06", "12", "18", "24"])
        compare(dn.stretches[0].light, "night")
        compare(dn.next.text, "Sunrise in 3 h 9 min")
        // The daylight stretch runs from sunrise to sunset as the core's events put them.
        var day = dn.stretches.filter(function (s) { return s.light === "day" })[0]
        verify(Math.abs(day.from - p.skyTimeIn("sunrise", "boat")) < 120, String(day.from))
        verify(Math.abs(day.to - p.skyTimeIn("sunset", "boat")) < 120, String(day.to))

        var moon = tileOf(p, "t5")
        compare([moon.has, moon.phaseText, moon.riseText, moon.setText], [true, "Waning gibbous", "21:25", "10:13"])
        compare(moon.nextText, "New moon Thu 7")
        compare(moon.zoneText, "Boat time UTC\u22125")

        var tide = tileOf(p, "t6")
        compare(tide.heightText, "0.1 m")
        compare([tide.hasTrend, tide.rising], [true, true])
        compare(tide.nextText, "High " + devTime(w, tideAnswer.next.unix) + " \u00b7 0.2 m")
        compare(tide.stationText, "Annapolis (US Naval Academy) \u00b7 1.9 nm")
        compare(tide.curve.length, tideAnswer.curve.length)
        compare(tide.at, tideAnswer.at)
        // The highs and lows agree with the station predictor's, to the minute.
        compare(tide.turns.length, Annapolis.predicted.events.length)
        for (var i = 0; i < tide.turns.length; i++) {
            var e = Annapolis.predicted.events[i]
            compare(tide.turns[i].high, e[2])
            verify(Math.abs(tide.turns[i].unix - e[0]) < 60)
            compare(tide.turns[i].label, (e[2] ? "H " : "L ") + w.timeOfDay(e[0]))
            compare(tide.turns[i].height, w.tideHeightText(e[1]).replace(/^-0\.0 /, "0.0 "))
        }

        var times = tileOf(p, "t7")
        compare(times.has, true)
        var ahead = Annapolis.predicted.events.filter(function (e) { return e[0] >= tideAnswer.at - 1 })
        compare(times.turns.map(function (t) { return t.timeText }), ahead.map(function (e) { return devTime(w, e[0]) }))
        compare(times.turns.map(function (t) { return t.high }), ahead.map(function (e) { return e[2] }))

        var cur = tileOf(p, "t8")
        compare([cur.has, cur.speedText, cur.towardText], [true, "1.2 kn", "toward 190° T"])
        compare(cur.nextText, "Slack at " + devTime(w, currentAnswer.next.unix))
        compare(cur.placeText, "Tolly Point")

        var depth = tileOf(p, "t9")
        compare([depth.shown.text, depth.name], ["3.0", "Depth with tide"])

        var clock = tileOf(p, "t11")
        compare([clock.zoneName, clock.zoneOffset, clock.offsetText], ["", 0, "UTC"])
        verify(tileOf(p, "t10").bar.closable === false)

        // Slack below the answer's slack speed: no direction.
        var slack = JSON.parse(JSON.stringify(currentAnswer))
        slack.kn = 0.15
        setSections({ current_views: { current_d1_t8: slack } })
        tryCompare(cur, "speedText", "Slack")
        compare([cur.towardText, isNaN(cur.towardDeg)], ["", true])
    }

    // Without a position every sky tile waits; the tide, tide times and current tiles say so
    // and ask nothing; a "boat" zone falls back to this device's time.
    function test_noPosition() {
        var w = open(allTiles, false)
        var p = w.dashboardPage
        ;["t2", "t3", "t4", "t7", "t8"].forEach(function (id) { compare(tileOf(p, id).note, "Waiting for the boat's position", id) })
        compare(tileOf(p, "t6").note, "Waiting for the boat's position")
        compare(tileOf(p, "t5").has, false)
        compare(tileOf(p, "t1").zoneName, "No GPS: this device's")
        verify(tileOf(p, "t1").ownZone)
        wait(50)
        compare(feed.sent("tide_chart").length + feed.sent("current_view").length, 0)
        compare(p.zoneLine("boat", 0), "This device's time (no GPS)")
    }

    // Each answering tile asks under a view of its own; the tide tile's span follows its curve's
    // width; the timeline moving asks again within 250 ms; a removed tile closes only its view.
    function test_asking() {
        var w = open()
        var p = w.dashboardPage
        tryVerify(function () { return asks("tide_chart", "tidetile_d1_t6").length > 0 })
        var tide = tileOf(p, "t6")
        // Once its size settles, about 3 hours a centimetre of curve.
        var want = Math.max(6, Math.min(72, Math.round(tide.curveWidth / p.pxPerMm / 10 * 3)))
        verify(want > 12)
        tryVerify(function () { return asks("tide_chart", "tidetile_d1_t6").pop().after_h === want }, 2000)
        var a = asks("tide_chart", "tidetile_d1_t6").pop()
        compare([a.detail, a.before_h, a.after_h, a.lat, a.lon], [true, 0, want, sky.lat, sky.lon])
        compare(a.station, undefined)
        tryVerify(function () { return asks("tide_chart", "tidetimes_d1_t7").length > 0 })
        a = asks("tide_chart", "tidetimes_d1_t7").pop()
        compare([a.detail, a.before_h, a.after_h], [true, 0, 48])
        tryVerify(function () { return asks("tide_chart", "tidedepth_d1_t9").length > 0 })
        compare(asks("tide_chart", "tidedepth_d1_t9").pop().detail, undefined)
        tryVerify(function () { return asks("current_view", "current_d1_t8").length > 0 })
        a = asks("current_view", "current_d1_t8").pop()
        compare(a.reach_m, 18520)
        verify(Math.abs(a.to - a.from - 27 * 3600) < 1)

        // The timeline moved three times in a row: one ask, after 250 ms.
        var before = asks("tide_chart", "tidetile_d1_t6").length
        w.setTimeOffset(600); w.setTimeOffset(1200); w.setTimeOffset(1800)
        tryVerify(function () { return asks("tide_chart", "tidetile_d1_t6").length === before + 1 }, 2000)
        wait(400)
        compare(asks("tide_chart", "tidetile_d1_t6").length, before + 1)
        w.setTimeOffset(0)

        // The number look asks 6 h back and 12 ahead, once the change settles.
        feed.clearCommands()
        var list = JSON.parse(JSON.stringify(allTiles))
        list[5].shape = "number"
        values = Object.assign({}, values, { "dashboards.list": board(list) })
        state()
        tryVerify(function () { var l = asks("tide_chart", "tidetile_d1_t6"); return l.length > 0 && l[l.length - 1].after_h === 12 }, 3000)
        compare(asks("tide_chart", "tidetile_d1_t6").pop().before_h, 6)

        // A second tide tile asks under its own view; removing it closes that view alone.
        list.push({ id: "t12", type: "tide", x: 24, y: 3, w: 4, h: 3 })
        values = Object.assign({}, values, { "dashboards.list": board(list) })
        state()
        tryVerify(function () { return asks("tide_chart", "tidetile_d1_t12").length > 0 })
        feed.clearCommands()
        list.pop()
        values = Object.assign({}, values, { "dashboards.list": board(list) })
        state()
        tryVerify(function () { return feed.sent("view_close").length > 0 })
        compare(feed.sent("view_close").map(function (c) { return c.view }), ["tidetile_d1_t12"])
    }

    // The now dot of the tide curve lies on the curve at the answer's time, the height there
    // read from the curve even where the answer's own height differs by its rounding.
    function test_tideNowDotOnCurve() {
        var odd = JSON.parse(JSON.stringify(tideAnswer))
        odd.height_m = 0.14
        var w = open([{ id: "t6", type: "tide", x: 0, y: 3, w: 16, h: 9, shape: "curve" }])
        var p = w.dashboardPage
        setSections({ chart_tide: { tidetile_d1_t6: odd } })
        var tide = tileOf(p, "t6")
        tryCompare(tide, "heightText", "0.1 m")
        var art = tide.art
        var g = Sky.tideGeometry(tide.curve, art.width, art.height, tide.labelFont)
        var x = art.x + g.x(tide.at), y = art.y + g.y(Sky.heightAt(tide.curve, tide.at))
        var wrong = art.y + g.y(odd.height_m)
        verify(Math.abs(wrong - y) > 8, "the answer's height must be off the curve for this test")
        var img
        // Beside the now line, inside the dot's 5 px radius.
        var on = tide.mapToItem(w.contentItem, x + 3, y), off = tide.mapToItem(w.contentItem, x + 3, wrong)
        tryVerify(function () { img = grabImage(w.contentItem); return orange(img.pixel(Math.round(on.x), Math.round(on.y))) }, 3000)
        verify(!orange(img.pixel(Math.round(off.x), Math.round(off.y))))
        // A low just below the datum is written 0.0 m, not -0.0 m.
        compare(tide.turns[0].height, "0.0 m")
    }
    function orange(c) { return Math.abs(c.r - 0xea / 255) < 0.12 && Math.abs(c.g - 0x58 / 255) < 0.12 && Math.abs(c.b - 0x0c / 255) < 0.12 }

    // The depth with tide: 3.0 m with the tide at 1.2 m; the timeline at a time when the tide
    // is 0.4 m shows 2.2 m named by the answer's time. It stays with that answer: the sounder's
    // later readings while the timeline is away do not move it, and until the answer for the
    // shifted time comes it shows "--", not a depth mixed from two instants.
    function test_depthWithTide() {
        var w = open([{ id: "t9", type: "tidedepth", x: 17, y: 3, w: 3, h: 2 }])
        var p = w.dashboardPage
        var t0 = 1798362836
        setSections({ chart_tide: { tidedepth_d1_t9: { height_m: 1.2, at: t0, station: "Annapolis (US Naval Academy)", distance_m: 3608 } } })
        var d = tileOf(p, "t9")
        tryVerify(function () { return d.memory && d.memory.at === t0 && d.memory.depth === 3.0 })
        w.setTimeOffset(7200)
        compare(d.shown.text, "--")
        compare(d.name, "Depth with tide")
        setSections({ boat_values: depthValue(3.6) })
        setSections({ chart_tide: { tidedepth_d1_t9: { height_m: 0.4, at: t0 + 7200, station: "Annapolis (US Naval Academy)", distance_m: 3608 } } })
        tryCompare(d.shown, "text", "2.2")
        compare(d.name, "Depth at " + devTime(w, t0 + 7200))
        // Back at now: the live depth.
        w.setTimeOffset(0)
        tryCompare(d.shown, "text", "3.6")
        compare(d.name, "Depth with tide")
    }

    // A clock set to "boat" shows the boat's zone from the sky, not this device's; with a
    // position and no zone yet, the boat's nautical zone; without a position, this device's.
    function test_boatClock() {
        var w = open([{ id: "t1", type: "clock", x: 0, y: 0, w: 3, h: 2, shape: "boat" }])
        var p = w.dashboardPage
        var clock = tileOf(p, "t1")
        compare(clock.zoneName, "Boat")
        var want = p.core.zoneOffset("America/New_York", clock.at)
        compare(clock.zoneOffset, want.offset_s)
        compare(clock.offsetText, Sky.offsetText(want.offset_s / 60))
        var u = new Date(clock.at + want.offset_s * 1000)
        compare(clock.timeText, Sky.two(u.getUTCHours()) + ":" + Sky.two(u.getUTCMinutes()))
        verify(clock.dateLine.indexOf("Boat UTC\u22125") >= 0, clock.dateLine)

        setSections({ sky: null })
        tryVerify(function () { return !p.hasSky })
        compare(clock.zoneName, "Boat")
        compare(clock.shownOffset, -5 * 3600)

        setSections({ vessel: null })
        tryCompare(clock, "zoneName", "No GPS: this device's")
        verify(clock.ownZone)
    }

    // A named zone's offset is worked out at the clock's own time, every second: the second
    // after 01:59:59 on the night New York's clocks go forward reads 03:00.
    function test_clockAcrossDaylightSaving() {
        var w = open([{ id: "t1", type: "clock", x: 0, y: 0, w: 3, h: 2, shape: "America/New_York" }])
        var clock = tileOf(w.dashboardPage, "t1")
        compare(clock.zoneName, "New York")
        var change = 1772953200
        clock.nowMs = (change - 1) * 1000
        compare([clock.timeText, clock.offsetText], ["01:59", "UTC\u22125"])
        clock.nowMs = change * 1000
        compare([clock.timeText, clock.offsetText], ["03:00", "UTC\u22124"])
        // The timeline moved two hours ahead: that time, and the window's words for the shift.
        w.setTimeOffset(7200)
        compare(clock.timeText, "05:00")
        compare(clock.shiftText, w.offsetText(7200))
        verify(clock.dateLine.indexOf(w.offsetText(7200)) >= 0, clock.dateLine)
        w.setTimeOffset(0)
    }

    // The page's zone functions with the core's own zone data.
    function test_zoneFunctions() {
        var w = open([])
        var p = w.dashboardPage
        compare([p.utcText(0), p.utcText(-28800), p.utcText(19800), p.utcText(20700), p.utcText(-9000)],
                ["UTC", "UTC\u22128", "UTC+5:30", "UTC+5:45", "UTC\u22122:30"])
        compare([p.zoneLine("utc", 0), p.zoneLine("", 0), p.zoneLine("Mars/Olympus", 0)], ["Times in UTC", "", ""])
        compare(p.zoneLine("Europe/Paris", 1704067200), "Paris time UTC+1")
        compare(p.zoneLine("boat", sky.at), "Boat time UTC\u22125")
        compare([p.dayIn("utc", 86399), p.dayIn("utc", 86400)], [[0, 86400], [86400, 172800]])
        compare(p.dayIn("Africa/Lagos", 82800), [82800, 169200])
        compare([p.timeIn("utc", 1700000000), p.timeIn("boat", NaN), p.dayNameIn("utc", 0)], ["22:13", "--", "Thu 1"])
        values = Object.assign({}, values, { "units.time": "12h" })
        state()
        tryCompare(w, "clock12", true)
        compare(p.timeIn("utc", 1700000000), "10:13 PM")
        compare([p.zoneCity("America/Argentina/Buenos_Aires"), p.zoneCity("utc")], ["Buenos Aires", "utc"])
        // Polar day and night: no sunrise nor sunset that day.
        var polar = JSON.parse(JSON.stringify(sky))
        polar.events = polar.events.filter(function (e) { return e.kind !== "sunrise" && e.kind !== "sunset" })
        polar.sun_altitude_deg = 12
        setSections({ sky: polar })
        tryCompare(p, "hasSky", true)
        compare(p.skyTimeIn("sunrise", "boat"), NaN)
    }

    // The Time zone picker: opened for the tile being set up, it lists the system's zones,
    // searches as typed, and a tapped row goes into the draft's field; dismissing changes
    // nothing.
    function test_zonePicker() {
        var w = open([])
        var p = w.dashboardPage
        p.editing = true
        p.tileDraft = { mode: "add", type: "clock", shape: "" }
        p.openZonePicker("shape")
        verify(p.zonePicking && p.dialogOpen)
        var dlg = p.zonePicker
        tryCompare(dlg, "visible", true)
        verify(p.zoneList.indexOf("America/Port_of_Spain") >= 0 && p.zoneList.indexOf("Etc/GMT+5") < 0)
        compare(p.zoneRows.length, p.zoneList.length)
        dlg.search.forceActiveFocus()
        " Port of ".split("").forEach(function (ch) { keyClick(ch) })
        compare(p.zoneSearch, " Port of ")
        verify(p.zoneRows.length > 0)
        verify(p.zoneRows.every(function (n) { return n.toLowerCase().indexOf("port_of") >= 0 }))
        var at = p.zoneRows.indexOf("America/Port_of_Spain")
        verify(at >= 0)
        dlg.list.positionViewAtIndex(at, ListView.Beginning)
        var row
        tryVerify(function () { row = dlg.list.itemAtIndex(at); return row !== null })
        wait(50)
        tap(row, 40, 24)
        tryCompare(p, "zonePicking", false)
        compare(p.tileDraft.shape, "America/Port_of_Spain")

        // The moon's zone, from a fresh search.
        p.tileDraft = { mode: "add", type: "moon", zone: "boat" }
        p.openZonePicker("zone")
        compare(p.zoneSearch, "")
        compare(dlg.search.text, "")
        dlg.search.forceActiveFocus()
        "tokyo".split("").forEach(function (ch) { keyClick(ch) })
        compare(p.zoneRows, ["Asia/Tokyo"])
        tryVerify(function () { row = dlg.list.itemAtIndex(0); return row !== null })
        wait(50)
        tap(row, 40, 24)
        tryCompare(p, "zonePicking", false)
        compare(p.tileDraft.zone, "Asia/Tokyo")
        compare(p.tileDraft.shape, undefined)

        // Dismissed: nothing changes.
        p.openZonePicker("zone")
        dlg.dismissed()
        compare(p.zonePicking, false)
        compare(p.tileDraft.zone, "Asia/Tokyo")
        // A search matching nothing lists nothing.
        p.openZonePicker("")
        compare(p.zonePickKey, "shape")
        p.zoneSearch = "nowhere at all"
        compare(p.zoneRows.length, 0)
        p.zonePicking = false
    }

    // The timeline tile works on the page; it takes no touch while the page is edited, and
    // stops playing then.
    function test_timelineTile() {
        var w = open([{ id: "t10", type: "timeline", x: 0, y: 8, w: 12, h: 2 }])
        var p = w.dashboardPage
        var bar = tileOf(p, "t10").bar
        verify(bar.enabled)
        // Its own buttons take taps on the page, and a tap on it does not bring up the controls.
        var fine = w.timeFine
        tap(bar.fineButton, bar.fineButton.width / 2, bar.fineButton.height / 2)
        tryCompare(w, "timeFine", !fine)
        wait(50)
        compare(p.controlsShown, false)
        bar.playing = true
        p.editing = true
        compare(bar.enabled, false)
        compare(bar.playing, false)
    }
}
