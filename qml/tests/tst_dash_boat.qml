import QtQuick
import QtTest
import Navorin
import NavorinTest

// The boat systems, tools and picture tiles hosted on the real Dashboard page over a scripted
// core: what each shows from the core's state and the boat's values, and that their buttons
// work by touch inside the page while the board still swipes.
TestCase {
    id: test
    name: "DashBoat"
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

    property var values: ({})
    property var boat: []
    property var extra: ({})
    function state() {
        var doc = { settings: { ready: true, values: values }, boat_values: boat }
        for (var k in extra) doc[k] = extra[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function set(change) {
        var e = JSON.parse(JSON.stringify(extra))
        for (var k in change) e[k] = change[k]
        extra = e
        state()
    }
    function setting(change) {
        var v = JSON.parse(JSON.stringify(values))
        for (var k in change) v[k] = change[k]
        values = v
        state()
    }
    function echo() {
        var v = JSON.parse(JSON.stringify(values))
        feed.sent("settings_set").forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
    function lastSent(cmd) { var s = feed.sent(cmd); return s.length ? s[s.length - 1] : null }
    readonly property var here: ({ position: { value: { lat: 38.97, lon: -76.48 }, stale: false }, orientation: { deg: 90, source: "heading" } })

    // The page at 1280x800 showing one dashboard of the given tiles.
    function open(tiles, more) {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "units.temperature": "celsius",
                   "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: tiles }] },
                                       { id: "d2", name: "Two", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] }
        for (var k in (more || {})) values[k] = more[k]
        boat = []
        extra = {}
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        tryCompare(w.dashboardPage.tileRepeater, "count", tiles.length)
        return w
    }
    function tileOf(w, tid) {
        var r = w.dashboardPage.tileRepeater
        for (var i = 0; i < r.count; i++) if (r.itemAt(i).tid === tid) return r.itemAt(i).item
        return null
    }
    function findText(item, text) {
        if (!item || item.visible === false) return null
        if (item.text === text) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = findText(kids[i], text); if (f) return f }
        return null
    }
    function named(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = named(kids[i], name); if (f) return f }
        return null
    }
    // A finger's tap in the middle of an item, through the window as a person's would come.
    function touch(item) {
        for (var it = item.parent; it; it = it.parent) waitForItemPolished(it)
        verify(item.visible && item.width > 0, "tappable " + item)
        var t = touchEvent(item)
        t.press(0, item, item.width / 2, item.height / 2).commit()
        t.release(0, item, item.width / 2, item.height / 2).commit()
    }
    function delegates(w) { return named(w.dashboardPage, "boatDelegates") }

    // ---- the anchor watch
    function test_anchorTexts_data() {
        var a = function (m) {
            var r = { lat: 38.97, lon: -76.48, radius_m: 30, distance_m: 12.4, bearing_deg: 200, alarm: null, silenced: false, trail: [] }
            for (var k in m) r[k] = m[k]
            return r
        }
        return [
            { tag: "not anchored", anchor: null, status: "Not anchored", line: "Alarm beyond 30 m" },
            { tag: "not anchored, own radius", anchor: null, more: { "anchor.radius": 45 }, status: "Not anchored", line: "Alarm beyond 45 m" },
            { tag: "anchored", anchor: a({}), status: "12 m from the anchor", line: "Alarm beyond 30 m" },
            { tag: "in feet", anchor: a({}), more: { "units.depth": "feet" }, status: "41 ft from the anchor", line: "Alarm beyond 100 ft" },
            { tag: "dragging", anchor: a({ alarm: "dragging", distance_m: 45.6 }), status: "Dragging: 46 m from the anchor", line: "Alarm beyond 30 m" },
            { tag: "dragging, distance unknown", anchor: a({ alarm: "dragging", distance_m: null }), status: "Dragging: distance unknown", line: "Alarm beyond 30 m" },
            { tag: "no position", anchor: a({ alarm: "no_position", distance_m: null }), status: "No position: the anchor isn't being watched", line: "Alarm beyond 30 m" },
            { tag: "silenced", anchor: a({ alarm: "dragging", distance_m: 40, silenced: true }), status: "Dragging: 40 m from the anchor", line: "Silenced · Alarm beyond 30 m" },
            { tag: "sound off", anchor: a({ alarm: "dragging", distance_m: 40 }), more: { "alarms.sound": false }, status: "Dragging: 40 m from the anchor", line: "Alarm sound is off · Alarm beyond 30 m" },
            { tag: "timeline moved", anchor: a({}), shifted: true, status: "Waiting for a position", line: "Alarm beyond 30 m" }
        ]
    }
    function test_anchorTexts(row) {
        var w = open([{ id: "a", type: "anchor", x: 0, y: 0, w: 5, h: 5 }], row.more)
        set({ vessel: here, alarm: { anchor: row.anchor } })
        if (row.shifted) w.timeOffset = 7200
        var t = tileOf(w, "a")
        tryCompare(t, "statusText", row.status)
        compare(t.distanceText, row.line)
        compare(t.name, "Anchor alarm")
        compare(t.danger, row.anchor !== null && row.anchor.alarm !== null)
        compare(t.boatAt === null, !!row.shifted, "no boat while the timeline shows another time")
        verify(findText(t, row.status))
    }
    function test_anchorSoundFaultIsTaken() {
        var w = open([{ id: "a", type: "anchor", x: 0, y: 0, w: 5, h: 5 }])
        var t = tileOf(w, "a")
        compare(t.soundOn, true)
        compare(t.soundFault, feed.bridge.alarmSoundFault)
        setting({ "alarms.sound": false })
        tryCompare(t, "soundOn", false)
    }
    // Drop by touch, raise after the question, and nudge the anchor one metre to the right.
    function test_anchorByTouch() {
        var w = open([{ id: "a", type: "anchor", x: 0, y: 0, w: 6, h: 6 }])
        var p = w.dashboardPage, t = tileOf(w, "a")
        set({ vessel: here, alarm: { anchor: null } })
        var drop = named(t, "dropButton")
        tryCompare(drop, "enabled", true)
        touch(drop)
        compare(feed.sent("anchor_drop").length, 1)
        compare(feed.sent("anchor_drop")[0].lat, undefined, "dropped where the boat is")
        set({ alarm: { anchor: { lat: 38.9702, lon: -76.48, radius_m: 30, distance_m: 22.2, bearing_deg: 0, alarm: null, silenced: false, trail: [] } } })
        tryCompare(t, "anchored", true)
        touch(named(t, "raiseButton"))
                compare(p.raiseAsked, true)
        compare(p.dialogOpen, true, "the tiles take no finger under the question")
        touch(named(named(p, "raiseDialog"), "raiseButton"))
        compare(feed.sent("anchor_raise").length, 1)
        compare(p.raiseAsked, false)
        // The anchor mark opens the deck view; Right moves it a step across the line of sight.
        touch(named(t, "anchorTarget"))
        verify(p.anchorAdjusting !== null)
        var view = named(p, "anchorAdjustView")
        tryVerify(function () { return view.visible && view.width > 0 })
        fuzzyCompare(view.from[0], 0, 0.05)
        fuzzyCompare(view.from[1], 22.2, 0.1)
        touch(findText(view, "Right"))
        fuzzyCompare(view.at[0], 1, 0.05)
        fuzzyCompare(view.at[1], 22.2, 0.1)
        touch(named(p, "anchorAdjustSave"))
        var m = lastSent("anchor_move")
        verify(m)
        fuzzyCompare(m.lat, 38.9702, 1e-7)
        fuzzyCompare((m.lon + 76.48) * 6371008.8 * Math.PI / 180 * Math.cos(38.9702 * Math.PI / 180), 1, 0.01)
        compare(p.anchorAdjusting, null)
        // Typing a position drops the anchor there.
        set({ alarm: { anchor: null } })
        tryCompare(t, "anchored", false)
        touch(named(t, "typeButton"))
        compare(p.anchorTyping, true)
        // The fields start at the boat's position, written as the chart writes positions.
        var typing = named(p, "anchorTypingDialog")
        touch(findText(typing, "Drop anchor"))
        compare(p.anchorTyping, false)
        var typed = lastSent("anchor_drop")
        fuzzyCompare(typed.lat, 38.97, 1e-5)
        fuzzyCompare(typed.lon, -76.48, 1e-5)
        touch(named(t, "typeButton"))
        compare(p.anchorTyping, true)
        p.editing = true
        compare(p.anchorTyping, true, "the anchor's dialogs close only on their own buttons")
    }

    // ---- engine, battery and this plotter
    function v(path, kind, value, stale) { return { path: path, name: path, kind: kind, value: value, stale: !!stale } }
    function test_engine_data() {
        return [
            { tag: "turning at 4/s, no state", values: [["revolutions", "rpm", 4]], stopped: true, texts: ["240 rpm", "--"] },
            { tag: "turning at 5/s, no state", values: [["revolutions", "rpm", 5]], stopped: false, texts: ["300 rpm", "--"] },
            { tag: "state says stopped", values: [["state", "text", "stopped"], ["revolutions", "rpm", 20]], stopped: true, texts: ["1200 rpm", "--"] },
            { tag: "nothing sent", values: [], stopped: false, texts: ["--", "--"] },
            { tag: "cold engine below the scale", values: [["state", "text", "started"], ["temperature", "temperature", 283.15]], stopped: false, texts: ["--", "10.0 °C"] }
        ]
    }
    function test_engine(row) {
        var w = open([{ id: "e", type: "engine", x: 0, y: 0, w: 6, h: 3, paths: ["revolutions", "temperature"] }])
        boat = row.values.map(function (r) { return v("propulsion.main." + r[0], r[1], r[2]) })
        state()
        var t = tileOf(w, "e")
        tryCompare(t, "stopped", row.stopped)
        compare(t.rows.map(function (r) { return r.text }), row.texts)
        compare(t.rows.map(function (r) { return r.label }), ["RPM", "Temp"])
        t.rows.forEach(function (r) { verify(r.fraction === -1 || (r.fraction >= 0 && r.fraction <= 1), "no bar of a negative width") })
        compare(t.name, "Engine")
    }
    function test_battery_data() {
        return [
            { tag: "-0.03 A", amps: -0.03, left: 40000, line: "0.0 A · about 11 h left" },
            { tag: "-6.5 A", amps: -6.5, left: 40000, line: "\u22126.5 A · about 11 h left" },
            { tag: "+18 A", amps: 18, left: 40000, line: "+18.0 A · charging" },
            { tag: "+0.08 A", amps: 0.08, left: 40000, line: "+0.1 A · about 11 h left" },
            { tag: "no time left", amps: -2, left: null, line: "\u22122.0 A" },
            { tag: "no current", amps: null, left: 40000, line: "" }
        ]
    }
    function test_battery(row) {
        var w = open([{ id: "b", type: "battery", x: 0, y: 0, w: 4, h: 4 }])
        var p = "electrical.batteries.house."
        boat = [v(p + "voltage", "voltage", 12.61), v(p + "capacity.stateOfCharge", "percent", 0.22), v(p + "temperature", "temperature", 298.15)]
        if (row.amps !== null) boat.push(v(p + "current", "current", row.amps))
        if (row.left !== null) boat.push(v(p + "capacity.timeRemaining", "hours", row.left))
        state()
        var t = tileOf(w, "b")
        tryCompare(t, "voltText", "12.61 V")
        compare(t.currentText, row.line)
        compare(t.chargeText, "22%")
        compare(t.tempText, "Temperature 25.0 °C")
        compare(t.low, true, "below the usual 50 %")
        compare(t.name, "House battery")
    }
    function test_batteryLimitAndNames() {
        var w = open([{ id: "b", type: "battery", x: 0, y: 0, w: 4, h: 4, source: "1" },
                      { id: "e", type: "engine", x: 5, y: 0, w: 6, h: 3, source: "port", paths: ["revolutions"] }],
                     { "dashboards.remembered": JSON.stringify({ "electrical.batteries.1.capacity.stateOfCharge": { side: "", level: 25 } }) })
        boat = [v("electrical.batteries.1.capacity.stateOfCharge", "percent", 0.05)]
        state()
        var b = tileOf(w, "b"), e = tileOf(w, "e")
        tryCompare(b, "chargeText", "5%")
        compare(b.low, false, "no highlight remembered: never low")
        compare(b.voltText, "--")
        compare([b.name, e.name], ["Battery 2", "Port engine"])
        boat = boat.concat([v("electrical.batteries.1.name", "text", "Service"), v("propulsion.port.label", "text", "Yanmar")])
        state()
        tryCompare(b, "name", "Service battery")
        compare(e.name, "Yanmar")
    }
    function test_plotter_data() {
        return [{ tag: "60 °C", c: 60, heat: 0 }, { tag: "75 °C", c: 75, heat: 1 }, { tag: "85 °C", c: 85, heat: 2 }]
    }
    function test_plotter(row) {
        var w = open([{ id: "p", type: "plotter", x: 0, y: 0, w: 6, h: 4 }])
        var p = "environment.plotter."
        boat = [v(p + "cpu.utilisation", "percent", 1.4), v(p + "memory.utilisation", "percent", 0.5, true),
                v(p + "cpu.temperature", "temperature", row.c + 273.15), v(p + "power", "text", "Under-voltage")]
        state()
        var t = tileOf(w, "p")
        tryCompare(t, "heat", row.heat)
        compare([t.cpu, t.memory, t.storage], [1, 0.5, -1])
        compare(t.tempText, row.c + ".0 °C")
        compare(t.power, "Under-voltage")
        compare(t.stale, true)
        compare(t.name, "This plotter")
    }

    // ---- the timer, the arrival time and following the route
    function test_timerTexts_data() {
        return [
            { tag: "at rest", timer: { running: false, done: false, length_s: 300, left_s: 300 }, label: "Timer", first: "Start", left: "5:00" },
            { tag: "stopped part way", timer: { running: false, done: false, length_s: 300, left_s: 61 }, label: "Timer", first: "Start", left: "1:01", reset: true },
            { tag: "done", timer: { running: false, done: true, silenced: false, length_s: 300, left_s: 0 }, label: "Time's up", first: "", left: "0:00" },
            { tag: "no timer yet", timer: null, label: "Timer", first: "Start", left: "5:00" }
        ]
    }
    function test_timerTexts(row) {
        var w = open([{ id: "t", type: "timer", x: 0, y: 0, w: 4, h: 4 }])
        set({ timer: row.timer })
        var t = tileOf(w, "t")
        tryCompare(t, "leftS", row.timer ? row.timer.left_s : 300)
        compare(t.clockText(t.leftS), row.left)
        verify(findText(t, row.left))
        verify(findText(t, row.label))
        if (row.first !== "") verify(findText(t, row.first))
        compare(findText(t, "Reset") !== null, !!row.reset)
    }
    function test_timerByTouch() {
        var w = open([{ id: "t", type: "timer", x: 0, y: 0, w: 4, h: 4 }])
        var p = w.dashboardPage, t = tileOf(w, "t")
        set({ timer: { running: false, done: false, length_s: 300, left_s: 300 } })
        touch(named(t, "firstButton"))
        compare(feed.sent("timer_start").length, 1)
        set({ timer: { running: true, done: false, length_s: 300, left_s: 300, ends_unix: Date.now() / 1000 + 300 } })
        tryCompare(t, "running", true)
        touch(named(t, "firstButton"))
        compare(feed.sent("timer_pause").length, 1)
        set({ timer: { running: false, done: true, silenced: false, length_s: 300, left_s: 0 } })
        tryCompare(t, "done", true)
        touch(named(t, "silenceButton"))
        compare(feed.sent("alarms_silence").length, 1)
        compare(p.editing, false)
    }
    // The saved length goes back into a timer at rest after a restart, never into a running one.
    function test_timerSavedLength_data() {
        return [
            { tag: "at rest with 300", timer: { running: false, done: false, length_s: 300, left_s: 300 }, set: 600 },
            { tag: "at rest, the dashboards arriving after the start", late: true, timer: { running: false, done: false, length_s: 300, left_s: 300 }, set: 600 },
            { tag: "running", timer: { running: true, done: false, length_s: 300, left_s: 300, ends_unix: Date.now() / 1000 + 100 }, set: null },
            { tag: "stopped part way", timer: { running: false, done: false, length_s: 300, left_s: 120 }, set: null },
            { tag: "already 600", timer: { running: false, done: false, length_s: 600, left_s: 600 }, set: null }
        ]
    }
    function test_timerSavedLength(row) {
        var list = [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [{ id: "t", type: "timer", x: 0, y: 0, w: 4, h: 4, seconds: 600 }] }] }]
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        if (!row.late) values["dashboards.list"] = list
        boat = []
        extra = { timer: row.timer }
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        if (row.late) {
            // The built-in dashboards first, as before a real core's first state; then the saved ones.
            tryVerify(function () { return w.dashboardPage.tileRepeater.count > 0 })
            var v = JSON.parse(JSON.stringify(values)); v["dashboards.list"] = list; values = v
            state()
        }
        tryCompare(w.dashboardPage.tileRepeater, "count", 1)
        tryVerify(function () { return tileOf(w, "t") !== null })
        var s = feed.sent("timer_set")
        compare(s.length, row.set === null ? 0 : 1)
        if (row.set !== null) compare(s[0].seconds, row.set)
    }
    function test_eta_data() {
        var wp = [[38.9, -76.4], [38.95, -76.45], [39, -76.5], [39.1, -76.5]]
        return [
            { tag: "no route", route: {}, has: false, note: "No route on the chart", name: "Arrival" },
            { tag: "one waypoint", route: { waypoints: [wp[0]], plan_s: 3600 }, has: false, note: "No route on the chart", name: "Arrival" },
            { tag: "planning", route: { waypoints: wp, following: false, plan_s: 5400 }, has: true, time: "1 h 30", line: "whole route, cruising speed", name: "Arrival" },
            { tag: "no cruising speed", route: { waypoints: wp, following: false }, has: false, note: "No cruising speed set", name: "Arrival" },
            { tag: "next, not following", shape: "next", route: { waypoints: wp, following: false, plan_s: 5400 }, has: false, note: "Follow the route to see when you'll be there", name: "Next route point" },
            { tag: "next, following", shape: "next", route: { waypoints: wp, following: true, next: 2, next_eta_s: 1200, to_next: { distance_m: 3704 } }, has: true, line: "in 20 min · 2.0 nm", name: "Next route point (3)" },
            { tag: "end, following", route: { waypoints: wp, following: true, next: 2, final_eta_s: 4000, remaining_m: 9260 }, has: true, line: "in 1 h 07 · 5.0 nm", name: "Arrival" },
            { tag: "following, not moving", route: { waypoints: wp, following: true, next: 1 }, has: false, note: "Waiting for the boat to move", name: "Arrival" }
        ]
    }
    function test_eta(row) {
        var w = open([{ id: "e", type: "eta", x: 0, y: 0, w: 4, h: 3, shape: row.shape || "final" }])
        set({ route: row.route })
        var t = tileOf(w, "e")
        tryCompare(t, "name", row.name)
        compare(t.has, row.has)
        if (!row.has) { compare(t.note, row.note); compare(t.timeText, "--"); return }
        compare(t.lineText, row.line)
        if (row.time) compare(t.timeText, row.time)
        else {
            // The time of day the boat gets there, by the window's clock words.
            var go = row.route.next_eta_s !== undefined ? row.route.next_eta_s : row.route.final_eta_s
            compare(t.timeText, w.timeOfDay(t.nowS + go))
        }
    }
    function test_followByTouch() {
        var w = open([{ id: "f", type: "follow", x: 0, y: 0, w: 3, h: 2 }])
        var p = w.dashboardPage, t = tileOf(w, "f")
        compare(t.hasRoute, false)
        touch(named(t, "button"))
        compare(feed.sent("route_follow").length, 0, "no route: the button does nothing")
        set({ route: { waypoints: [[38.9, -76.4], [39, -76.5]], following: false } })
        tryCompare(t, "hasRoute", true)
        touch(named(t, "button"))
        compare(lastSent("route_follow").on, true)
        compare(p.controlsShown, false, "a tap on the button does not also show the controls")
        set({ route: { waypoints: [[38.9, -76.4], [39, -76.5]], following: true } })
        tryCompare(t, "following", true)
        touch(named(t, "button"))
        compare(lastSent("route_follow").on, false)
    }

    // ---- welcome, text, picture and a type from a newer version
    function test_welcomeByTouch() {
        var w = open([{ id: "w", type: "welcome", x: 0, y: 0, w: 7, h: 5 }, { id: "n", type: "number", x: 8, y: 0, w: 3, h: 2 }])
        var p = w.dashboardPage, t = tileOf(w, "w")
        compare([t.radius, t.border.width], [0, 1], "square corners whatever the style")
        touch(named(t, "editButton"))
        compare(p.lockHint, true, "the padlock is shown marked")
        compare(p.controlsShown, true)
        tryCompare(p.controls, "opacity", 1)
        touch(p.lockButton)
        compare(p.editing, true)
        verify(findText(t, "Editing your dashboard"))
        compare(named(t, "editButton").visible, false)
    }
    // The board still swipes and pokes from a tile with buttons of its own.
    function test_boardSwipesAndPokesOverTiles() {
        var w = open([{ id: "w", type: "welcome", x: 0, y: 0, w: 14, h: 12 }, { id: "t", type: "timer", x: 15, y: 0, w: 8, h: 8 }])
        var p = w.dashboardPage, t = tileOf(w, "t")
        var face = named(t, "label")
        touch(face)
        compare(p.controlsShown, true, "a tap on the tile's face shows the controls")
        compare(feed.sent("timer_start").length, 0)
        p.controlsShown = false
        // Page coordinates, taken once: the board, and every tile on it, slides with the finger.
        var wt = tileOf(w, "w")
        var at = wt.mapToItem(p, 300, 40)
        var d = touchEvent(p)
        d.press(0, p, at.x, at.y).commit()
        for (var i = 1; i <= 10; i++) { d.move(0, p, at.x - 30 * i, at.y).commit(); wait(5) }
        d.release(0, p, at.x - 300, at.y).commit()
        tryVerify(function () { return p.dash.id === "d2" })
        compare(p.lockHint, false)
    }
    function test_textTile_data() {
        return [
            { tag: "boxed, centred", tile: { text: "Fenders in", label: "Crew" }, align: "center", boxed: true, border: 1, name: "Crew" },
            { tag: "no box, left", tile: { text: "Fenders in", shape: "left", box: false, size: 30 }, align: "left", boxed: false, border: 0, name: "", size: 30 },
            { tag: "odd look", tile: { text: "x", shape: "middle" }, align: "center", boxed: true, border: 1, name: "" }
        ]
    }
    function test_textTile(row) {
        var tile = { id: "x", type: "text", x: 0, y: 0, w: 4, h: 2 }
        for (var k in row.tile) tile[k] = row.tile[k]
        var w = open([tile])
        var t = tileOf(w, "x")
        compare([t.message, t.name, t.align, t.boxed, t.border.width, t.textSize], [row.tile.text, row.name, row.align, row.boxed, row.border, row.size || 0])
    }
    function test_imageAndUnknown() {
        var hex = "3f9a0c1d2e4b5a69.jpg"
        var w = open([{ id: "i", type: "image", x: 0, y: 0, w: 4, h: 4, picture: hex, frame: [2, 0.25, 1.5], label: "Our boat" },
                      { id: "j", type: "image", x: 5, y: 0, w: 4, h: 4, picture: "/home/me/boat.jpg", frame: "bad" },
                      { id: "u", type: "radar", x: 10, y: 0, w: 4, h: 4 }])
        set({ pictures_dir: "/data/pictures" })
        var i = tileOf(w, "i"), j = tileOf(w, "j"), u = tileOf(w, "u")
        tryCompare(i, "source", "file:///data/pictures/" + hex)
        compare([i.zoom, i.px, i.py, i.caption], [2, 0.25, 1, "Our boat"])
        compare(String(j.source), "", "a path that is not a kept picture shows nothing")
        compare([j.zoom, j.px, j.py], [0, 0.5, 0.5])
        verify(findText(u, "Needs a newer version of the app"))
    }
    // The chooser by touch: the list, a picture tapped, the core's report, the tile's new picture;
    // the same file a second time still reports (the request number differs).
    function test_pictureChooserRoundTrip() {
        var w = open([{ id: "i", type: "image", x: 0, y: 0, w: 4, h: 4 }])
        var p = w.dashboardPage, d = delegates(w), picker = null
        var path = "/media/usb1/boat.jpg"
        var listing = { places: [{ id: "usb1", kind: "usb", label: "SPARE" }], open: "usb1", path: "/media/usb1", folder: "", folders: [],
                        files: [{ name: "boat.jpg", path: path, size_bytes: 10, modified_unix: 1 }], busy: false, error: null }
        set({ pictures_dir: "/data/pictures", places: {}, picture_added: {} })
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'chosen' }", test)
        for (var round = 1; round <= 2; round++) {
            d.pickPictureFor("i")
            // The chooser is made when it is first asked for.
            picker = p.picturePicker
            if (round === 1) spy.target = picker
            compare(picker.listOpen, true)
            compare(p.dialogOpen, true, "no tile takes a finger under the list")
            compare(lastSent("places_watch").on, true)
            set({ places: listing })
            var cell = null
            tryVerify(function () { cell = findChild(picker, "picture_boat.jpg"); return cell !== null && cell.visible })
            touch(cell)
            compare(picker.listOpen, false)
            var asked = lastSent("picture_add")
            compare(asked.path, path)
            compare(asked.request, round)
            set({ places: {}, picture_added: { from: path, name: "00000000000000aa.jpg", request: round } })
            tryCompare(spy, "count", round)
        }
        echo()
        tryCompare(tileOf(w, "i"), "source", "file:///data/pictures/00000000000000aa.jpg")
    }
}
