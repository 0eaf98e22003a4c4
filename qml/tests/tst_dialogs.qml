import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H
import "../js/Dialogs.js" as Dialogs
import "../js/Units.js" as Units

// The window's dialogs over a scripted core: the speed box and its dialog, the marker drop,
// the route settings and its name, showing saved things, and the track chip with the saved
// track: when each shows, what it says, and the commands it sends.
TestCase {
    id: test
    name: "Dialogs"
    when: windowShown

    ScriptedFeed { id: feed }

    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20], bounds: [-77, 38, -76, 39] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return String(day) }
        function boatIcon(fill, outline, name) { return "" }
        function markerIcon(kind, fill, ink, outline, name) { return "" }
        function windScale(palette) { return ["c0", "c1", "c2"] }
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

    readonly property var schema: [
        { key: "boat.cruise_speed", unit: "kn", min: 0.5, max: 60, step: 0.5, "default": 5 },
        { key: "boat.fuel_per_hour", unit: "L/h", min: 0, max: 500, step: 0.5, "default": 0 }
    ]

    Component { id: spyComponent; SignalSpy {} }
    function state(parts, settings) {
        var doc = { settings: { values: settings || {} } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function sent(cmd) { return feed.sent(cmd) }
    function open(props, parts, settings) {
        state(parts || {}, settings)
        feed.clearCommands()
        var w = createTemporaryObject(mainComponent, test, props || {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        feed.clearCommands()
        return w
    }
    // A button that waits (inactive) still reads: whole, its words 4.5:1 on its face (or on
    // the card, for an outlined one), told apart from an active one by its face.
    function readable(button, active, ground) {
        compare(button.active, active)
        compare(button.opacity, 1)
        var face = button.color.a > 0 ? button.color : ground
        var got = Theme.contrast(button.label.color, face)
        verify(got >= 4.5, button.text + ": words " + got.toFixed(2) + ":1 on the face")
    }
    function centre(item) { return item.mapToItem(null, item.width / 2, item.height / 2) }
    function tapItem(w, item) { var p = centre(item); mouseClick(w.contentItem, p.x, p.y) }
    function tapAt(w, x, y) { mouseClick(w.contentItem, x, y) }
    // A tap on the dimmed surround, beside the card.
    function tapBeside(w, veil) { tapAt(w, veil.x + 6, veil.y + 6) }
    function typeInto(field, text) {
        field.forceActiveFocus()
        for (var i = 0; i < text.length; ++i) keyClick(text.charAt(i))
    }
    // Every text item under an item, to check how outside texts are shown.
    function texts(item, out) {
        out = out || []
        if (item.textFormat !== undefined && item.lineCount !== undefined) out.push(item)
        for (var i = 0; i < item.children.length; ++i) texts(item.children[i], out)
        return out
    }

    // ---- speed

    function test_fixSpeed_data() {
        var perSecond = 10 * 1852 / 3600 / 111320   // ten knots northward
        function run(n, dtMs) { var f = []; for (var i = 0; i < n; ++i) f.push([i * dtMs, 38.9 + i * dtMs / 1000 * perSecond, -76.4]); return f }
        return [
            { tag: "no fixes", fixes: [], kn: NaN },
            { tag: "one fix", fixes: [[0, 38.9, -76.4]], kn: NaN },
            { tag: "under 5 s", fixes: run(5, 1000), kn: NaN },
            { tag: "5 s", fixes: run(6, 1000), kn: 10 },
            { tag: "15 s of fixes", fixes: run(16, 1000), kn: 10 },
            { tag: "eastward at 60 N", fixes: [[0, 60, 0], [10000, 60, 10 * 10 * 1852 / 3600 / (111320 * 0.5)]], kn: 10 }
        ]
    }
    function test_fixSpeed(row) {
        var kn = Dialogs.fixSpeed(row.fixes)
        if (isNaN(row.kn)) verify(isNaN(kn), "NaN, got " + kn)
        else fuzzyCompare(kn, row.kn, 1e-6)
    }

    function test_keepFixes() {
        var f = Dialogs.keepFixes([[0, 1, 1], [1000, 2, 2], [5000, 3, 3]], 16000, 4, 4)
        compare(f, [[1000, 2, 2], [5000, 3, 3], [16000, 4, 4]])   // exactly 15 s old stays
        // The window collects every new position, whether or not the box shows.
        var w = open()
        compare(w.recentFixes.length, 0)
        state({ vessel: H.vessel(38.97, -76.47) })
        compare(w.recentFixes.length, 1)
        compare(w.recentFixes[0].slice(1), [38.97, -76.47])
        state({ vessel: H.vessel(38.971, -76.47) })
        compare(w.recentFixes.length, 2)
        state({})   // no position: nothing added, nothing dropped
        compare(w.recentFixes.length, 2)
    }

    // While the instruments give a speed, new fixes are kept without working a speed out of
    // them; the moment that speed goes, the one from the fixes is shown.
    function test_fixSpeedWaitsForTheSogToGo() {
        var now = Date.now(), step = 10 * 10 * 1852 / 3600 / 111320
        var w = open({}, { vessel: H.vessel(38.9, -76.4, 30, 6.2) })
        var spy = createTemporaryObject(spyComponent, test, { target: w, signalName: "fixSpeedChanged" })
        w.recentFixes = [[now - 10000, 38.9, -76.4], [now - 5000, 38.9 + step / 2, -76.4]]
        state({ vessel: H.vessel(38.9 + step / 2, -76.4, 30, 6.2) })
        compare(spy.count, 0)
        fuzzyCompare(w.shownSpeed, 6.2, 1e-9)
        state({ vessel: H.vessel(38.9 + step, -76.4, 30, null) })
        fuzzyCompare(w.shownSpeed, 10, 0.3)
        compare(w.speedSource, "from GPS positions")
    }

    // While the instruments give the speed the fixes are kept up in place (nobody reads them),
    // the old ones dropped; they are all there when the speed from them is wanted.
    function test_fixesKeptInPlaceWhileTheSogComes() {
        var step = 10 * 1852 / 3600 / 111320
        var w = open({}, { vessel: H.vessel(38.9, -76.4, 30, 10) })
        var now = Date.now()
        w.recentFixes = [[now - 20000, 38.8, -76.4], [now - 9000, 38.9 - 9 * step, -76.4]]
        var spy = createTemporaryObject(spyComponent, test, { target: w, signalName: "recentFixesChanged" })
        // A few centimetres apart, moments after the fix of 9 s ago.
        var lats = [38.9 - 3e-7, 38.9 - 2e-7, 38.9 - 1e-7]
        for (var i = 0; i < lats.length; ++i)
            state({ vessel: H.vessel(lats[i], -76.4, 30, 10) })
        compare(spy.count, 0)
        compare(w.recentFixes.map(function (f) { return f[1] }), [38.9 - 9 * step].concat(lats))
        state({ vessel: H.vessel(38.9, -76.4, 30, null) })
        compare(w.speedSource, "from GPS positions")
        verify(Math.abs(w.shownSpeed - 10) < 1.5, "from the fixes: " + w.shownSpeed)
    }

    function test_speedShown_data() {
        function v(sog, extra) { var x = H.vessel(38.97, -76.47, 30, sog, extra && extra.stale); x.moving = !(extra && extra.still); return x }
        var fixes = [[0, 38.9, -76.4], [10000, 38.9 + 10 * 10 * 1852 / 3600 / 111320, -76.4]]
        return [
            { tag: "SOG", vessel: v(6.2), fixes: [], shown: true, speed: 6.2, source: "SOG" },
            { tag: "from fixes", vessel: v(null), fixes: fixes, shown: true, speed: 10, source: "from GPS positions" },
            { tag: "first seconds without SOG", vessel: v(null), fixes: [[0, 38.9, -76.4]], shown: false, speed: NaN, source: "from GPS positions" },
            { tag: "stale", vessel: v(6.2, { stale: true }), fixes: [], shown: false, speed: 6.2, source: "SOG" },
            { tag: "not moving", vessel: v(6.2, { still: true }), fixes: [], shown: false, speed: 6.2, source: "SOG" },
            { tag: "no position", vessel: null, fixes: [], shown: false, speed: NaN, source: "from GPS positions" },
            { tag: "another page", vessel: v(6.2), page: "storage", fixes: [], shown: false, speed: 6.2, source: "SOG" },
            { tag: "benchmark", vessel: v(6.2), bench: true, fixes: [], shown: false, speed: 6.2, source: "SOG" }
        ]
    }
    function test_speedShown(row) {
        var w = open({ bench: !!row.bench }, row.vessel ? { vessel: row.vessel } : {})
        w.recentFixes = row.fixes
        if (row.page) w.page = row.page
        compare(w.speedShown, row.shown)
        compare(w.speedSource, row.source)
        if (isNaN(row.speed)) verify(isNaN(w.shownSpeed))
        else fuzzyCompare(w.shownSpeed, row.speed, 1e-6)
        compare(w.speedChip.visible, row.shown && !row.bench)
    }

    function test_speedDialog() {
        var v = H.vessel(38.97, -76.47, 5.4, 6.25); v.moving = true
        var w = open({}, { vessel: v })
        verify(w.speedChip.visible)
        verify(!w.speedDialog.visible)
        tapItem(w, w.speedChip)
        verify(w.speedDialogOpen)
        verify(w.speedDialog.visible)
        compare(w.speedDialog.z, 20)
        var r = w.speedDialog.rows
        compare(r.map(function (x) { return x.label }), ["Speed (SOG)", "Course over ground (COG)"])
        compare(r.map(function (x) { return x.value }), ["6.3 kn", "005° T"])
        compare(w.speedDialog.card.width, 420)
        // Speed and course only: a fresh depth from the instruments belongs to the dashboard.
        var depth = { path: "environment.depth.belowTransducer", name: "Depth", kind: "depth", value: 4.26, stale: false }
        state({ vessel: v, boat_values: [depth] })
        compare(w.speedDialog.rows.map(function (x) { return x.label }), ["Speed (SOG)", "Course over ground (COG)"])
        compare(w.speedDialog.rowsRepeater.count, 2)
        // Following a route: the arrival, or "—" before there is an estimate.
        state({ vessel: v, route: { waypoints: [[38.9, -76.4], [38.8, -76.3]], following: true, final_eta_s: 0 } })
        compare(w.speedDialog.rows[2].label, "Arrival at the end of the route (route point 2)")
        compare(w.speedDialog.rows[2].value, "—")
        state({ vessel: v, route: { waypoints: [[38.9, -76.4], [38.8, -76.3]], following: true, final_eta_s: 3600 } })
        compare(w.speedDialog.rows[2].value, "ETA " + w.clockText(3600) + "  ·  1 h 00")
        // The boat stops: the box hides, the dialog stays with dashes where figures are missing.
        var still = H.vessel(38.97, -76.47); still.moving = false
        state({ vessel: still })
        verify(!w.speedChip.visible)
        verify(w.speedDialog.visible)
        compare(w.speedDialog.rows.map(function (x) { return x.value }), ["—", "—"])
        compare(w.speedDialog.rows[0].label, "Speed (from GPS positions)")
        // Another page hides it without closing; a tap on the card closes it.
        w.page = "settings"
        verify(!w.speedDialog.visible)
        w.page = "chart"
        verify(w.speedDialog.visible)
        tapItem(w, w.speedDialog.card)
        verify(!w.speedDialogOpen)
        verify(!w.speedDialog.visible)
        // A narrow stage: the card is 48 narrower than the stage.
        w.width = 400; w.height = 700
        tryCompare(w.stage, "width", 400)
        w.speedDialogOpen = true
        compare(w.speedDialog.card.width, 400 - 48)
    }

    // ---- marker drop

    function test_markerNameFollowsTheKind() {
        var w = open()
        w.tapAt = [38.97, -76.47]
        w.openMarkerPick([38.975, -76.48])
        var d = w.markerDialog
        verify(d.visible)
        compare(w.markerIcon, "marker")
        compare(d.nameInput.text, "Marker")
        d.choose("fish"); d.choose("rock")
        compare(d.nameInput.text, "Rock")
        verify(!w.markerNameTyped)
        // Choosing by touch: the cell of "Crab pots".
        tapItem(w, d.kinds.children[2])
        compare(w.markerIcon, "crab_pot")
        compare(d.nameInput.text, "Crab pots")
        d.nameInput.selectAll()
        typeInto(d.nameInput, "  Pots by the pier ")
        verify(w.markerNameTyped)
        d.choose("fish")
        compare(d.nameInput.text, "  Pots by the pier ")
        tapItem(w, d.dropButton)
        var m = H.lastSent(feed, "marker_add")
        compare(m, { cmd: "marker_add", lat: 38.975, lon: -76.48, icon: "fish", name: "Pots by the pier" })
        compare(w.markerSpot, null)
        compare(w.tapAt, null)
        verify(!d.visible)
        verify(!d.nameInput.activeFocus)
        // Every opening starts again from "Marker".
        w.openMarkerPick([1, 2])
        compare(w.markerIcon, "marker")
        compare(d.nameInput.text, "Marker")
        verify(!w.markerNameTyped)
    }

    function test_markerCloses_data() {
        return [
            { tag: "Drop marker", how: "drop", sends: true },
            { tag: "Enter in the name", how: "enter", sends: true },
            { tag: "empty name", how: "empty", sends: true, name: "" },
            { tag: "Cancel", how: "cancel", sends: false },
            { tag: "tap beside the card", how: "beside", sends: false },
            { tag: "tap between the kinds stays", how: "between", sends: false, stays: true },
            { tag: "another page", how: "page", sends: false },
            { tag: "a new explained spot", how: "spot", sends: false }
        ]
    }
    function test_markerCloses(row) {
        var w = open()
        var d = w.markerDialog
        w.openMarkerPick([38.97, -76.47])
        if (row.how === "drop") tapItem(w, d.dropButton)
        else if (row.how === "enter") { d.nameInput.forceActiveFocus(); keyClick(Qt.Key_Return) }
        else if (row.how === "empty") { d.nameInput.forceActiveFocus(); d.nameInput.selectAll(); keyClick(Qt.Key_Delete); tapItem(w, d.dropButton) }
        else if (row.how === "cancel") tapItem(w, d.cancelButton)
        else if (row.how === "beside") tapBeside(w, d)
        else if (row.how === "between") { var g = d.kinds; var p = g.mapToItem(null, g.children[0].width + 4, 40); mouseClick(w.contentItem, p.x, p.y) }
        else if (row.how === "page") w.page = "storage"
        else if (row.how === "spot") w.tapAt = [38.9, -76.4]
        compare(sent("marker_add").length, row.sends ? 1 : 0)
        if (row.sends) compare(H.lastSent(feed, "marker_add").name, row.name !== undefined ? row.name : "Marker")
        compare(d.visible, !!row.stays)
        compare(w.markerSpot !== null, !!row.stays)
        if (row.how === "page") { w.page = "chart"; verify(!d.visible) }
    }

    function test_markerNameLimitAndNoSpot() {
        var w = open()
        var d = w.markerDialog
        compare(d.nameInput.maximumLength, 200)
        w.openMarkerPick([38.97, -76.47])
        d.nameInput.text = new Array(202).join("x")
        compare(d.nameInput.text.length, 200)
        w.markerSpot = null
        w.dropMarker()   // no spot: nothing is sent
        compare(sent("marker_add").length, 0)
        // A short screen: the card fits the stage and scrolls.
        w.width = 800; w.height = 480
        tryCompare(w.contentItem, "height", 480)
        w.openMarkerPick([38.97, -76.47])
        verify(d.card.height <= w.stage.height - 16)
        verify(d.flick.contentHeight >= d.flick.height)
    }

    // ---- route settings

    function routeParts(linked, unsaved, extra) {
        var p = { route: { waypoints: [[38.95, -76.45], [38.9, -76.4], [38.85, -76.35]], following: false },
                  saved_routes: [{ id: "bay-trip", name: "Bay <b>trip</b>", points: 3, length_m: 9000, bounds: [38.85, -76.45, 38.95, -76.35] }],
                  route_unsaved: unsaved }
        for (var k in extra) p[k] = extra[k]
        return p
    }
    function openRoute(linked, unsaved, extra, settings) {
        var s = settings || {}
        if (linked) s["nav.route_saved"] = "bay-trip"
        var w = open({}, routeParts(linked, unsaved, extra), s)
        w.routeDialog.schema = schema
        return w
    }

    function test_routeBarSettingsOpensIt() {
        var w = openRoute(false, true)
        verify(w.routeBar.visible)
        var settingsButton = null
        var all = []
        function find(item) { if (item.text === "Settings" && item.visible && item.width > 0 && item.clicked !== undefined) all.push(item); for (var i = 0; i < item.children.length; ++i) find(item.children[i]) }
        find(w.routeBar)
        verify(all.length > 0)
        tapItem(w, all[0])
        verify(w.estimatesOpen)
        verify(w.routeDialog.visible)
        compare(w.routeDialog.z, 20)
    }

    function test_routeSave_data() {
        return [
            { tag: "not linked", linked: false, unsaved: true, active: true, named: true, sends: false, reload: false },
            { tag: "linked, changed", linked: true, unsaved: true, active: true, named: false, sends: true, reload: true, status: "Changed since it was saved." },
            { tag: "linked, saved", linked: true, unsaved: false, active: false, named: false, sends: false, reload: false },
            { tag: "linked, followed", linked: true, unsaved: true, following: true, active: true, named: false, sends: true, reload: false, status: "Changed since it was saved." }
        ]
    }
    function test_routeSave(row) {
        var w = openRoute(row.linked, row.unsaved)
        if (row.following) state(routeParts(row.linked, row.unsaved, { route: { waypoints: [[38.95, -76.45]], following: true } }), { "nav.route_saved": "bay-trip" })
        w.estimatesOpen = true
        var d = w.routeDialog
        compare(d.saveButton.active, row.active)
        readable(d.saveButton, row.active, d.card.color)
        compare(d.reloadButton.visible, row.reload)
        compare(d.linkedName.visible, row.linked)
        compare(d.statusLine.visible, !!row.status)
        if (row.status) compare(d.statusLine.text, row.status)
        tapItem(w, d.saveButton)
        compare(w.routeNameOpen, row.named)
        compare(sent("route_save").length, row.sends ? 1 : 0)
        if (row.sends) {
            var s = H.lastSent(feed, "route_save")
            compare(s.utc_offset_min, -new Date().getTimezoneOffset())
            verify(s.name === undefined)
            verify(w.routeJustSaved)
            // "Saved." once the core says the route has no unsaved changes.
            compare(d.statusLine.text, "Changed since it was saved.")
            state(routeParts(true, false), { "nav.route_saved": "bay-trip" })
            compare(d.statusLine.text, "Saved.")
            state(routeParts(true, true), { "nav.route_saved": "bay-trip" })
            compare(d.statusLine.text, "Changed since it was saved.")
        }
        // "Save as" always asks for a name.
        w.routeNameOpen = false
        tapItem(w, d.saveAsButton)
        verify(w.routeNameOpen)
        verify(w.routeNameDialog.visible)
    }

    function test_routeQuestions() {
        var w = openRoute(true, true)
        w.estimatesOpen = true
        var d = w.routeDialog
        compare(d.doneButton.text, "Done")
        tapItem(w, d.reloadButton)
        verify(w.routeReloadAsked)
        compare(d.reloadButton.text, "Confirm reload")
        verify(d.reloadLine.visible)
        compare(d.doneButton.text, "Keep changes")
        // The clear question replaces the reload question.
        tapItem(w, d.clearButton)
        verify(w.routeDeleteAsked)
        verify(!w.routeReloadAsked)
        compare(d.clearButton.text, "Confirm")
        compare(d.doneButton.text, "Keep it")
        compare(d.clearLine.text, "Clear the route from the chart? It stays in Storage, but the changes since you saved it are lost.")
        tapItem(w, d.doneButton)
        verify(!w.routeDeleteAsked)
        verify(w.estimatesOpen)
        // Reload, confirmed: the saved route comes back and the dialog stays.
        w.selectedWp = 1
        tapItem(w, d.reloadButton); tapItem(w, d.reloadButton)
        compare(H.lastSent(feed, "route_open"), { cmd: "route_open", id: "bay-trip" })
        compare(w.selectedWp, -1)
        verify(w.routeJustReloaded)
        verify(w.estimatesOpen)
        state(routeParts(true, false), { "nav.route_saved": "bay-trip" })
        compare(d.statusLine.text, "Reloaded.")
        compare(d.clearButton.text, "Clear route")
        tapItem(w, d.clearButton)
        compare(d.clearLine.text, "Clear the route from the chart? It stays in Storage.")
        compare(sent("route_clear").length, 0)
        tapItem(w, d.clearButton)
        compare(sent("route_clear").length, 1)
        verify(!w.estimatesOpen)
        verify(!d.visible)
    }

    function test_routeClearQuestion_data() {
        return [
            { tag: "not linked", linked: false, unsaved: true, points: 3, text: "Clear all 3 route points? They aren't saved, so this can't be undone." },
            { tag: "not linked, one point", linked: false, unsaved: true, points: 1, text: "Clear all 1 route points? They aren't saved, so this can't be undone." },
            { tag: "linked, changed", linked: true, unsaved: true, points: 3, text: "Clear the route from the chart? It stays in Storage, but the changes since you saved it are lost." },
            { tag: "linked, saved", linked: true, unsaved: false, points: 3, text: "Clear the route from the chart? It stays in Storage." }
        ]
    }
    function test_routeClearQuestion(row) { compare(Dialogs.clearQuestion(row.linked, row.unsaved, row.points), row.text) }

    function test_routeOpenCloseResets() {
        var w = openRoute(true, true, { saved_error: "Couldn't save the route: <i>disk</i> full" })
        w.estimatesOpen = true
        var d = w.routeDialog
        compare(d.errorLine.text, "Couldn't save the route: <i>disk</i> full")
        w.routeReloadAsked = true; w.routeJustSaved = true; w.routeNameOpen = true
        tapBeside(w, w.routeNameDialog)   // beside the name card: only the name dialog closes
        verify(!w.routeNameOpen)
        verify(w.estimatesOpen)
        // The name dialog lies over the ✕: the first tap closes only it.
        w.routeNameOpen = true
        tapItem(w, d.closeButton)
        verify(w.estimatesOpen)
        verify(!w.routeNameOpen)
        tapItem(w, d.closeButton)
        verify(!w.estimatesOpen)
        verify(!w.routeReloadAsked); verify(!w.routeJustSaved); verify(!w.routeNameOpen)
        w.estimatesOpen = true
        w.routeDeleteAsked = true
        w.page = "storage"
        verify(!d.visible)
        w.page = "chart"
        verify(d.visible)
        verify(w.routeDeleteAsked)
        tapBeside(w, d)
        verify(!w.estimatesOpen)
        verify(!w.routeDeleteAsked)
        // A tap inside the card, between its elements, keeps it.
        w.estimatesOpen = true
        var p = d.card.mapToItem(null, d.card.width - 30, d.card.height / 2 + 3)
        mouseClick(w.contentItem, p.x, p.y)
        verify(w.estimatesOpen)
    }

    function test_estimates_data() {
        return [
            { tag: "defaults", settings: {}, speed: "5.0 kn", fuel: "Not set", plus: [5.5, 0.5 / 3.785411784] },
            { tag: "km/h and litres", settings: { "units.speed": "kmh", "units.fuel": "liters", "boat.cruise_speed": 10, "boat.fuel_per_hour": 12 },
              speed: "18.5 km/h", fuel: "12.0 L/h" }
        ]
    }
    function test_estimates(row) {
        var w = openRoute(false, true, {}, row.settings)
        w.estimatesOpen = true
        var r = w.routeDialog.estimateRows
        compare(r.itemAt(0).valueText.text, row.speed)
        compare(r.itemAt(1).valueText.text, row.fuel)
        tapItem(w, r.itemAt(0).plus)
        tapItem(w, r.itemAt(1).plus)
        var s = sent("settings_set")
        compare(s.length, 2)
        compare(s[0].key, "boat.cruise_speed")
        compare(s[1].key, "boat.fuel_per_hour")
        if (row.plus) { fuzzyCompare(s[0].value, row.plus[0], 1e-9); verify(s[1].value > 0) }
        // Holding "−" repeats the step; the release sends no extra one.
        feed.clearCommands()
        var minus = r.itemAt(0).minus
        var p = centre(minus)
        mousePress(w.contentItem, p.x, p.y)
        verify(minus.repeatTimer.running)
        compare(minus.repeatTimer.interval, 450)
        H.fire(minus.repeatTimer)
        compare(minus.repeatTimer.interval, 90)
        H.fire(minus.repeatTimer)
        mouseRelease(w.contentItem, p.x, p.y)
        compare(sent("settings_set").length, 2)
        // Without a definition the − and + do nothing.
        w.routeDialog.schema = []
        feed.clearCommands()
        tapItem(w, r.itemAt(0).plus)
        compare(sent("settings_set").length, 0)
    }

    // ---- route name

    function test_routeName() {
        var w = openRoute(false, true, { route_suggested_name: "Old suggestion" })
        w.estimatesOpen = true
        var n = w.routeNameDialog
        w.askRouteName()
        compare(n.z, 21)
        verify(n.visible)
        compare(n.nameInput.text, "Old suggestion")
        compare(n.nameInput.selectedText, "Old suggestion")
        verify(n.nameInput.activeFocus)
        compare(sent("route_suggest_name").length, 1)
        compare(H.lastSent(feed, "route_suggest_name").utc_offset_min, -new Date().getTimezoneOffset())
        // The fresh suggestion arrives and replaces the untyped name.
        state(routeParts(false, true, { route_suggested_name: "Annapolis to Thomas Point" }))
        compare(n.nameInput.text, "Annapolis to Thomas Point")
        compare(n.nameInput.selectedText, "Annapolis to Thomas Point")
        // Typing replaces it, and later suggestions leave it alone.
        keyClick(Qt.Key_Space); keyClick(Qt.Key_Space)
        verify(w.routeNameTyped)
        readable(n.saveButton, false)
        keyClick(Qt.Key_Return)
        compare(sent("route_save").length, 0)
        tapItem(w, n.saveButton)
        compare(sent("route_save").length, 0)
        verify(n.visible)
        typeInto(n.nameInput, "Sunday sail ")
        state(routeParts(false, true, { route_suggested_name: "Something else" }))
        compare(n.nameInput.text, "  Sunday sail ")
        readable(n.saveButton, true)
        tapItem(w, n.saveButton)
        compare(H.lastSent(feed, "route_save").name, "Sunday sail")
        verify(!w.routeNameOpen)
        verify(w.routeJustSaved)
        verify(w.estimatesOpen)
        compare(n.nameInput.maximumLength, 200)
        // The name dialog shows only with the route dialog.
        w.routeNameOpen = true
        w.estimatesOpen = false
        verify(!w.routeNameOpen)
        verify(!n.visible)
    }

    function test_showBounds_data() {
        return [
            { tag: "a single point", b: [38.97, -76.47, 38.97, -76.47], span: 0.3, maxZoom: 16 },
            { tag: "the whole world", b: [-80, -180, 80, 180], minZoom: 3 },
            { tag: "a bay", b: [38.8, -76.5, 39.0, -76.3], span: 0.2 * 60 * 1.3 + 0.3 }
        ]
    }
    function test_showBounds(row) {
        var v = Dialogs.boundsView(row.b, function (nm, lat) { return Math.log(100 / nm) / Math.LN2 + 8 })
        compare(v.lat, (row.b[0] + row.b[2]) / 2)
        compare(v.lon, (row.b[1] + row.b[3]) / 2)
        if (row.span !== undefined) fuzzyCompare(v.span, row.span, 1e-9)
        if (row.maxZoom !== undefined) compare(v.zoom, row.maxZoom)
        if (row.minZoom !== undefined) compare(v.zoom, row.minZoom)
    }

    function test_showSavedThings() {
        var w = open({}, {
            tracks: [{ id: "t1", name: "Morning", points: 9, length_m: 3000, start_unix: 1000, end_unix: 4000, bounds: [38.9, -76.5, 38.95, -76.45], shown: true }],
            markers: [{ lat: 38.96, lon: -76.46, at_unix: 5, icon: "fish", name: "Rockfish", shown: false, id: 7 }],
            saved_routes: [{ id: "r1", name: "Bay", points: 2, length_m: 9000, bounds: [38.8, -76.5, 39.0, -76.3] }]
        }, { "nav.route_saved": "r1" })
        w.page = "storage"
        w.showTrack("t1")
        compare(H.lastSent(feed, "track_show"), { cmd: "track_show", id: "t1", on: true })   // sent also for a shown track
        compare(w.page, "chart")
        verify(!w.chartView.following)
        fuzzyCompare(w.map.coordinate[0], 38.925, 1e-9)
        w.page = "storage"
        w.showRouteOnChart()
        compare(w.page, "chart")
        fuzzyCompare(w.map.coordinate[0], 38.9, 1e-9)
        w.page = "storage"
        w.showMarker(0)
        // By the marker's id, which the core follows even when the list has changed since.
        compare(H.lastSent(feed, "marker_show"), { cmd: "marker_show", index: 0, shown: true, id: 7 })
        compare(w.page, "chart")
        compare(w.tapAt, [38.96, -76.46])
        compare(w.tappedMarker, 0)
        feed.clearCommands()
        w.showMarker(3)   // no such marker: nothing
        compare(feed.commands().length, 0)
    }

    // ---- track chip and the saved track

    function rec(start, length, points) { return { start_unix: start, length_m: length, points: points, last: [38.97, -76.47] } }

    function test_chipText_data() {
        return [
            { tag: "just started", rec: rec(1000, 0, 1), now: 1000, text: "Recording track · 0.00 nm · 0 min" },
            { tag: "89 s", rec: rec(1000, 1852, 3), now: 1089, text: "Recording track · 1.0 nm · 1 min" },
            { tag: "90 s", rec: rec(1000, 1852, 3), now: 1090, text: "Recording track · 1.0 nm · 2 min" },
            { tag: "clock set back", rec: rec(1000, 0, 1), now: 500, text: "Recording track · 0.00 nm · 0 min" },
            { tag: "no start or length", rec: {}, now: 500, text: "Recording track · 0.00 nm · 0 min" },
            { tag: "asked", rec: rec(1000, 0, 1), now: 1000, asked: true, text: "Stop and save the track?" }
        ]
    }
    function test_chipText(row) {
        var f = { nmText: function (m) { return Units.nmText(m, "knots") }, durationText: function (s) { return Units.durationText(s) } }
        compare(Dialogs.chipText(f, row.rec, !!row.asked, row.now), row.text)
    }

    function recording(w, r, tracks, extra) {
        var p = { vessel: H.vessel(38.97, -76.47), track_recording: r, tracks: tracks || [], tracks_version: 1 }
        for (var k in extra) p[k] = extra[k]
        state(p)
    }
    readonly property var newTrack: ({ id: "track-2026-12-27", name: "Track Annapolis 27 Dec", points: 40, length_m: 4630,
                                       start_unix: 1000, end_unix: 4600, bounds: [38.9, -76.5, 38.97, -76.47], shown: true })

    function test_trackChipStop() {
        var w = open()
        var c = w.trackChip
        verify(!c.visible)
        recording(w, rec(w.nowS() - 45, 0, 1))
        verify(w.recording)
        verify(c.visible)
        compare(c.z, 9)
        compare(c.chipWords.text, "Recording track · 0.00 nm · 1 min")
        compare(c.y + c.height, w.chartArea.y + w.chartArea.height - 16)
        // One tap asks; nothing more within 6 s and it reads "Stop" again, nothing sent.
        tapItem(w, c.stopButton)
        compare(c.chipWords.text, "Stop and save the track?")
        compare(c.stopButton.children[0].text, "Confirm")
        verify(H.fire(c.confirmTimer))
        compare(c.stopButton.children[0].text, "Stop")
        compare(sent("track_stop").length, 0)
        // Confirm: "track_stop" with the device's offset.
        tapItem(w, c.stopButton); tapItem(w, c.stopButton)
        compare(H.lastSent(feed, "track_stop"), { cmd: "track_stop", utc_offset_min: -new Date().getTimezoneOffset() })
        compare(w.trackIdsBefore, [])
    }

    // A slow save is no failure: the chip waits for the core's answer, however long it takes.
    function test_trackSlowSaveWaitsForTheCore() {
        var w = open()
        var c = w.trackChip
        recording(w, rec(1000, 4630, 40), [{ id: "old", name: "Old", length_m: 10, start_unix: 1, end_unix: 2 }])
        tapItem(w, c.stopButton); tapItem(w, c.stopButton)
        compare(w.trackIdsBefore, ["old"])
        // The recording has ended and the file is still being written.
        recording(w, {}, [{ id: "old", name: "Old", length_m: 10, start_unix: 1, end_unix: 2 }], { tracks_version: 2 })
        verify(!w.recording)
        verify(c.visible)
        compare(c.chipWords.text, "Saving the track…")
        verify(!c.stopButton.visible)
        // No timer stands in for the core's answer.
        for (var i = 0; i < c.data.length; ++i)
            if (c.data[i].interval !== undefined && c.data[i] !== c.clockTimer) verify(!c.data[i].running, "a timer runs while waiting")
        compare(w.noticeText, "")
        // The track turns up: the dialog opens with the core's name selected.
        recording(w, {}, [{ id: "old", name: "Old", length_m: 10, start_unix: 1, end_unix: 2 }, newTrack], { tracks_version: 3 })
        compare(w.trackIdsBefore, null)
        verify(!c.visible)
        compare(w.trackNamedId, newTrack.id)
        var d = w.trackSavedDialog
        verify(d.visible)
        compare(d.z, 21)
        compare(d.nameInput.text, "Track Annapolis 27 Dec")
        compare(d.nameInput.selectedText, "Track Annapolis 27 Dec")
        verify(d.nameInput.activeFocus)
        compare(d.summary.text, "2.5 nm · 1 h 00. It's in Storage, under this name:")
        compare(w.noticeText, "")
    }

    function test_trackStopAnswers_data() {
        return [
            { tag: "too short", points: 1, after: [{ rec: {} }], notice: "The track was too short to keep" },
            { tag: "failed, the recording seen to end", points: 40,
              after: [{ rec: {} }, { rec: "again", error: "Couldn't save the track: No space left on device" }],
              notice: "Couldn't save the track: No space left on device" },
            { tag: "failed, the recording never seen to end", points: 40,
              after: [{ rec: "again", error: "Couldn't save the track: Read-only file system" }],
              notice: "Couldn't save the track: Read-only file system" },
            { tag: "an old error, then the save", points: 40, before: "Couldn't save the track: old reason",
              after: [{ rec: "again", error: "Couldn't save the track: old reason", version: 2 }, { rec: {}, error: "", tracks: true }],
              dialog: true },
            { tag: "an unrelated error stays while saving", points: 40, before: "Couldn't save the markers: x",
              after: [{ rec: {}, error: "Couldn't save the markers: x" }], waiting: true }
        ]
    }
    function test_trackStopAnswers(row) {
        var w = open()
        var r = rec(1000, 900, row.points)
        recording(w, r, [], { saved_error: row.before || "" })
        w.trackChip.confirm()
        for (var i = 0; i < row.after.length; ++i) {
            var a = row.after[i]
            recording(w, a.rec === "again" ? r : a.rec, a.tracks ? [newTrack] : [],
                      { saved_error: a.error !== undefined ? a.error : (row.before || ""), tracks_version: a.version || 2 + i })
        }
        compare(w.noticeText, row.notice || "")
        compare(w.trackNamedId, row.dialog ? newTrack.id : "")
        compare(w.trackIdsBefore !== null, !!row.waiting)
        // A track listed after the answer opens no dialog.
        if (row.notice) {
            recording(w, {}, [newTrack], { tracks_version: 9 })
            compare(w.trackNamedId, "")
        }
    }

    function test_trackRename() {
        var w = open()
        recording(w, {}, [newTrack])
        w.openTrackNamed(newTrack.id)
        var d = w.trackSavedDialog
        verify(d.visible)
        // Unchanged, or only spaces: nothing is sent and it stays open, Rename waiting.
        readable(d.renameButton, false)
        keyClick(Qt.Key_Return)
        tapItem(w, d.renameButton)
        d.nameInput.text = "   "
        tapItem(w, d.renameButton)
        compare(sent("track_rename").length, 0)
        verify(d.visible)
        compare(d.nameInput.maximumLength, 200)
        // Another page hides it and the chart shows it again.
        w.page = "storage"
        verify(!d.visible)
        w.page = "chart"
        verify(d.visible)
        d.nameInput.selectAll()
        typeInto(d.nameInput, " Thomas Point loop ")
        readable(d.renameButton, true)
        keyClick(Qt.Key_Return)
        compare(H.lastSent(feed, "track_rename"), { cmd: "track_rename", id: newTrack.id, name: "Thomas Point loop" })
        compare(w.trackNamedId, "")
        verify(!d.visible)
        // Skip rename and the surround close it keeping the name; the track going away closes it.
        w.openTrackNamed(newTrack.id)
        tapItem(w, d.skipButton)
        compare(w.trackNamedId, "")
        w.openTrackNamed(newTrack.id)
        tapBeside(w, d)
        compare(w.trackNamedId, "")
        w.openTrackNamed(newTrack.id)
        recording(w, {}, [], { tracks_version: 5 })
        verify(!d.visible)
        compare(w.trackNamedId, "")
        compare(sent("track_rename").length, 1)
        // A track without times: the length alone.
        compare(Dialogs.trackSummary(w, { length_m: 1852, start_unix: 0, end_unix: 100 }), "1.0 nm. It's in Storage, under this name:")
    }

    // The second of two tracks recorded within one minute: the dialog gives the name Storage
    // lists it under, and keeping that name renames nothing.
    function test_trackSavedUnderItsListedName() {
        var w = open({ startSize: "800x480" })
        var first = { id: "2027-01-03 0453 Track", name: "Track Jan 3, 2027, 04:53", points: 40, length_m: 4630,
                      start_unix: 1000, end_unix: 4600, bounds: [38.9, -76.5, 38.97, -76.47], shown: true }
        var second = JSON.parse(JSON.stringify(first))
        second.id = "2027-01-03 0453 Track (2)"
        recording(w, {}, [first, second])
        w.openTrackNamed(second.id)
        var d = w.trackSavedDialog
        verify(d.visible)
        compare(d.nameInput.text, "Track Jan 3, 2027, 04:53 (2)")
        readable(d.renameButton, false)
        keyClick(Qt.Key_Return)
        compare(sent("track_rename").length, 0)
        var shots = feed.env("NAVORIN_SHOTS")
        if (shots !== "") {
            var done = false
            w.contentItem.grabToImage(function (r) { r.saveToFile(shots + "/track-saved-800x480-day.png"); done = true })
            tryVerify(function () { return done })
        }
        // The first keeps its plain name; a typed one is sent as typed.
        w.openTrackNamed(first.id)
        compare(d.nameInput.text, "Track Jan 3, 2027, 04:53")
        d.nameInput.selectAll()
        typeInto(d.nameInput, "Thomas Point")
        keyClick(Qt.Key_Return)
        compare(H.lastSent(feed, "track_rename"), { cmd: "track_rename", id: first.id, name: "Thomas Point" })
    }

    function test_trackChipHiddenInBenchmark() {
        var w = open({ bench: true })
        recording(w, rec(1000, 0, 1))
        verify(w.recording)
        verify(!w.trackChip.visible)
    }

    // ---- for every dialog: outside texts are plain, and no veil is left where it can't be seen

    function test_dialogsShowPlainTextAndHideWithTheChart_data() {
        return [
            { tag: "speed", dialog: "speedDialog", openIt: function (w) { w.speedDialogOpen = true } },
            { tag: "marker", dialog: "markerDialog", openIt: function (w) { w.openMarkerPick([38.97, -76.47]) } },
            { tag: "route", dialog: "routeDialog", openIt: function (w) { w.estimatesOpen = true } },
            { tag: "route name", dialog: "routeNameDialog", openIt: function (w) { w.estimatesOpen = true; w.askRouteName() } },
            { tag: "saved track", dialog: "trackSavedDialog", openIt: function (w) { w.openTrackNamed(newTrack.id) } }
        ]
    }
    function test_dialogsShowPlainTextAndHideWithTheChart(row) {
        var w = openRoute(true, true, { tracks: [newTrack], route_suggested_name: "<b>Bold</b> name", saved_error: "<i>bad</i>" })
        var d = w[row.dialog]
        row.openIt(w)
        verify(d.visible)
        var all = texts(d)
        verify(all.length > 0)
        all.forEach(function (t) { compare(t.textFormat, Text.PlainText, "rich text in " + t.text) })
        w.page = "settings"
        verify(!d.visible, "veil left on another page")
        verify(!d.enabled)
        w.page = "chart"
        compare(d.visible, row.dialog !== "markerDialog")   // the marker spot goes with the page
    }

    // ---- by a finger at 800x480
    // Every control of a dialog (a MouseArea, or an item with a TapHandler) under an item.
    function controls(item, out) {
        out = out || []
        if (!item.visible) return out
        var own = String(item).indexOf("QQuickMouseArea") === 0
        for (var k = 0; k < item.data.length; ++k) own = own || String(item.data[k]).indexOf("QQuickTapHandler") === 0
        if (own) out.push(item)
        for (var i = 0; i < item.children.length; ++i) controls(item.children[i], out)
        return out
    }
    // How much of an item is seen: its box cut by every clipping item it lies in.
    function seenHeight(item) {
        var top = item.mapToItem(null, 0, 0).y, bottom = top + item.height
        for (var p = item.parent; p; p = p.parent) {
            if (!p.clip) continue
            var pt = p.mapToItem(null, 0, 0).y
            top = Math.max(top, pt); bottom = Math.min(bottom, pt + p.height)
        }
        return bottom - top
    }
    function test_fingerTargetsAt800_data() {
        return [
            { tag: "route settings", dialog: "routeDialog", openIt: function (w) { w.estimatesOpen = true }, whole: "closeButton" },
            { tag: "route name", dialog: "routeNameDialog", openIt: function (w) { w.estimatesOpen = true; w.askRouteName() }, field: "nameInput" },
            { tag: "marker", dialog: "markerDialog", openIt: function (w) { w.openMarkerPick([38.97, -76.47]) }, field: "nameInput" },
            { tag: "saved track", dialog: "trackSavedDialog", openIt: function (w) { w.openTrackNamed(newTrack.id) }, field: "nameInput" }
        ]
    }
    function test_fingerTargetsAt800(row) {
        state(routeParts(true, true, { tracks: [newTrack] }), { "nav.route_saved": "bay-trip" })
        var w = createTemporaryObject(mainComponent, test, { startSize: "800x480" })
        verify(w)
        tryVerify(function () { return w.contentItem.width === 800 && w.contentItem.height === 480 })
        w.routeDialog.schema = schema
        var d = w[row.dialog]
        row.openIt(w)
        verify(d.visible)
        waitForRendering(d)
        var found = controls(d.card)
        verify(found.length >= 2)
        found.forEach(function (c) {
            verify(Math.min(c.width, c.height) >= 47.5, row.tag + ": a control " + c.width + "x" + c.height + " px under " + c.parent)
        })
        // At the top of the scrolling card, the ✕ is whole.
        if (row.whole) verify(seenHeight(d[row.whole]) >= 47.5, "the ✕ shows " + seenHeight(d[row.whole]) + " px")
        if (row.field) {
            var f = d[row.field]
            f.forceActiveFocus()
            var key = controls(w.contentItem).filter(function (c) { return c.objectName === "keyboardTarget" })[0]
            verify(key, "the keyboard button's target")
            tryVerify(function () { return key.parent.visible && key.parent.field === f })
            key.parent.place()
            compare(key.width, 48); compare(key.height, 48)
            // Grown away from the words: it starts where the key does, past the field's text.
            var keyLeft = key.mapToItem(null, 0, 0).x
            compare(keyLeft, key.parent.mapToItem(null, 0, 0).x)
            verify(keyLeft > f.mapToItem(null, 0, 0).x + f.width - 40, "the target reaches " + keyLeft)
            mouseClick(key, 44, 44)
            verify(w.keyboardWanted, "a tap at the target's corner brings the keyboard")
        }
    }

    // The blocking layers' buttons keep their words readable on the fill whatever a palette
    // makes of each: at night the kept white came out 2.4:1 on the kept blue.
    Component { id: veilButtonComponent; VeilButton { text: "I understand" } }
    function test_veilButtonWordsOnTheirFill_data() {
        return [
            { tag: "day: white on blue stays", words: "#ffffff", fill: "#1d4ed8", same: true },
            { tag: "night: dimmed white on dimmed blue", words: "#7a6e6e", fill: "#3a3f8c" },
            { tag: "dusk: greyed white on mid blue", words: "#b0b0b8", fill: "#4a64c8" },
            { tag: "light fill: white words darken", words: "#ffffff", fill: "#c8d4f0" },
            { tag: "dark words on a dark ground", words: "#1d4ed8", fill: "#101418" }
        ]
    }
    function test_veilButtonWordsOnTheirFill(row) {
        var b = createTemporaryObject(veilButtonComponent, test)
        verify(b)
        var got = Theme.readableOn(row.words, row.fill)
        verify(Theme.contrast(got, Qt.color(row.fill)) >= 4.5, got + " on " + row.fill + ": " + Theme.contrast(got, Qt.color(row.fill)).toFixed(2))
        if (row.same) verify(Qt.colorEqual(got, row.words))
        // The words follow the button's own fill.
        verify(Theme.contrast(b.label.color, b.color) >= 5.5)
    }
}
