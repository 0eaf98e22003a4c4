import QtQuick
import QtQuick.Window
import QtTest
import Navorin
import NavorinTest

// The tile setup over the real Dashboard page and a scripted core: drafts, the dialogs' rules,
// the needle's scale and bands, engines, banks, directions, bars, and the looks' pictures.
TestCase {
    id: test
    name: "TileSetup"
    when: windowShown
    width: 1000
    height: 800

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

    property var values: ({ "app.notice_accepted": true, "connections.boat_wifi_asked": true })
    property var boat: []
    function push(change) {
        var v = JSON.parse(JSON.stringify(values))
        for (var k in change) v[k] = change[k]
        values = v
        state()
    }
    function state() {
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat }))
        feed.poll()
    }
    // The list the page last wrote, as the core would store it.
    function lastList() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" })
        return s.length ? s[s.length - 1].value : null
    }
    function echo() {
        var s = feed.sent("settings_set")
        var v = JSON.parse(JSON.stringify(values))
        s.forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
    function open(size) {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        boat = []
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: size || "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        return w
    }
    function tileItem(page, tid) {
        var r = page.tileRepeater
        for (var i = 0; i < r.count; i++) if (r.itemAt(i).tid === tid) return r.itemAt(i)
        return null
    }
    function overlay(page, tid) {
        for (var i = 0; i < page.overlays.count; i++) if (page.overlays.itemAt(i).tid === tid) return page.overlays.itemAt(i)
        return null
    }
    function handle(page, tid) {
        for (var i = 0; i < page.handles.count; i++) if (page.handles.itemAt(i).tid === tid) return page.handles.itemAt(i)
        return null
    }
    function drag(item, x, y, dx, dy) {
        var t = touchEvent(item)
        t.press(0, item, x, y).commit()
        for (var i = 1; i <= 10; i++) { t.move(0, item, x + dx * i / 10, y + dy * i / 10).commit(); wait(5) }
        t.release(0, item, x + dx, y + dy).commit()
    }
    function tap(item, x, y) {
        var t = touchEvent(item)
        t.press(0, item, x, y).commit()
        t.release(0, item, x, y).commit()
    }


    function dash(tiles) {
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 12, rows: 8, tiles: tiles }] }] })
    }
    function tileOf(list, id) { return list[0].layouts[0].tiles.filter(function (t) { return t.id === id })[0] }
    function listWrites() { return feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" }).length }
    function lastRemembered() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.remembered" })
        return s.length ? JSON.parse(s[s.length - 1].value) : null
    }
    function editPage(tiles) {
        var w = open("1280x800")
        var p = w.dashboardPage
        dash(tiles)
        tryCompare(p.tiles, "length", tiles.length)
        p.editing = true
        return p
    }
    function named(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children || []
        for (var i = 0; i < kids.length; i++) { var f = named(kids[i], name); if (f) return f }
        return null
    }
    function saveAndEcho(p) {
        p.saveDraft()
        echo()
        tryCompare(p, "tileDraft", null)
    }
    readonly property var speed: ({ path: "navigation.speedThroughWater", name: "Speed through water", short: "STW", kind: "speed", value: 3, stale: false })

    // Opening, changing, cancelling and saving: only Save writes the tile.
    function test_draftCancelKeepsTheTileSaveWritesIt() {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed.path, name: speed.name, label: "Log" }])
        boat = [speed]; state()
        var before = listWrites()
        // A tap on the tile while editing opens its setup.
        var ov = overlay(p, "t1")
        waitForRendering(ov)
        tap(ov, ov.width / 2, ov.height / 2)
        var dlg = p.setup.setupDialog
        tryVerify(function () { return dlg.visible })
        verify(dlg.visible)
        compare(dlg.title, "Number")
        compare(p.tileDraft.label, "Log")
        p.setDraft("label", "Boat speed")
        p.setDraft("shape", "dial")
        // The cross, a tap outside and Cancel all drop the draft and write nothing.
        dlg.dismissed()
        compare(p.tileDraft, null)
        verify(!dlg.visible)
        compare(listWrites(), before)
        compare(p.tiles[0].label, "Log")
        p.openTile("t1")
        compare(p.tileDraft.label, "Log", "the draft starts from the tile again")
        p.setDraft("label", "Boat speed")
        p.setDraft("shape", "dial")
        p.saveDraft()
        verify(dlg.visible, "the setup stays until the core has the dashboards")
        echo()
        tryCompare(p, "tileDraft", null)
        var t = tileOf(lastList(), "t1")
        compare([t.label, t.shape, t.x, t.y, t.w, t.h], ["Boat speed", "dial", 0, 0, 3, 2])
        compare(t.kind, "speed")
        fuzzyCompare(t.scale.hi, 10 * 1852 / 3600, 1e-9)
        compare(lastRemembered()[speed.path], { label: "Boat speed" })
    }

    // A save the core refuses keeps the dialog and the answers, and says why.
    function test_refusedSaveStaysOpen() {
        var p = editPage([{ id: "t1", type: "percent", x: 0, y: 0, w: 3, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel" }])
        p.openTile("t1")
        p.setDraft("label", "Diesel")
        p.saveDraft()
        feed.setState(JSON.stringify({ settings: { ready: true, values: values, last_error: "dashboards.list: the settings file can't be written" }, boat_values: boat }))
        feed.poll()
        tryCompare(p, "saving", null)
        verify(p.setup.setupDialog.visible)
        compare(p.tileDraft.label, "Diesel")
        compare(p.saveRefusal, "The tile wasn't saved: dashboards.list: the settings file can't be written")
        var r = named(p.setup.setupDialog, "refusal")
        verify(r.visible)
        compare(r.text, p.saveRefusal)
        // Saved again once the core takes it: the refusal goes with the dialog.
        p.saveDraft()
        echo()
        tryCompare(p, "tileDraft", null)
        compare(p.saveRefusal, "")
        compare(tileOf(lastList(), "t1").label, "Diesel")
    }

    // A new tile of each kind starts its draft, shows its dialog and is added by Save.
    function test_newTiles_data() {
        return [
            { tag: "wind", type: "wind", title: "Wind", keys: { shape: "dial", source: "apparent" } },
            { tag: "engine", type: "engine", title: "Engine", keys: { source: "main", paths: ["revolutions", "temperature", "oilPressure"], redline: 3600 } },
            { tag: "battery", type: "battery", title: "Battery", keys: { source: "house", shape: "ring" } },
            { tag: "position", type: "position", title: "Position", keys: { shape: "dm" } },
            { tag: "sun", type: "sun", title: "Sunrise and sunset", keys: { shape: "", zone: "boat" } },
            { tag: "timer", type: "timer", title: "Timer", keys: { seconds: 300 } },
            { tag: "text", type: "text", title: "Text", keys: { text: "", shape: "center", size: 0, box: true } },
            { tag: "anchor", type: "anchor", title: "Anchor alarm", keys: { chart: false } }
        ]
    }
    function test_newTiles(row) {
        var p = editPage([])
        p.addAt = { x: 0, y: 0 }
        p.addKind(row.type)
        verify(p.setup.setupDialog.visible)
        compare(p.setup.setupDialog.title, row.title)
        // None of these kinds shows a value of the boat's to choose.
        verify(!findChild(p.setup, "showsCard").visible, "no value card")
        saveAndEcho(p)
        var t = lastList()[0].layouts[0].tiles[0]
        compare(t.type, row.type)
        for (var k in row.keys) compare(t[k], row.keys[k], k)
    }

    // The needle's scale: its start follows the value and the units until typed.
    function test_scaleStart_data() {
        return [
            { tag: "24 V", v: { path: "electrical.batteries.house.voltage", kind: "voltage", value: 25.3 }, lo: 20, hi: 30, unit: "V",
              bands: [{ c: "red", lo: 20, hi: 23.6 }, { c: "yellow", lo: 23.6, hi: 24.4 }, { c: "green", lo: 24.4, hi: 29.2 }] },
            { tag: "12 V", v: { path: "electrical.batteries.house.voltage", kind: "voltage", value: 12.6 }, lo: 10, hi: 15, unit: "V",
              bands: [{ c: "red", lo: 10, hi: 11.8 }, { c: "yellow", lo: 11.8, hi: 12.2 }, { c: "green", lo: 12.2, hi: 14.6 }] },
            { tag: "12 kn", v: { path: "navigation.speedThroughWater", kind: "speed", value: 12 * 1852 / 3600 }, lo: 0, hi: 15, unit: "kn", bands: [] },
            { tag: "depth in feet", units: { "units.depth": "feet" }, v: { path: "environment.depth.belowKeel", kind: "depth", value: 5 }, lo: 0, hi: 98.43, unit: "ft", bands: [] },
            { tag: "depth in fathoms", units: { "units.depth": "fathoms" }, v: { path: "environment.depth.belowKeel", kind: "depth", value: 5 }, lo: 0, hi: 16.4, unit: "fm", bands: [] }
        ]
    }
    function test_scaleStart(row) {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: row.v.path, name: "V", shape: "dial" }])
        if (row.units) push(row.units)
        var v = Object.assign({ name: "V", stale: false }, row.v)
        boat = [v]; state()
        p.openTile("t1")
        verify(p.draftNeedle)
        var s = p.draftScale
        compare([s.lo, s.hi, s.unit], [row.lo, row.hi, row.unit])
        compare(s.bands, row.bands)
        verify(named(p.setup.setupDialog, "scaleSection").visible)
    }
    // Typed ends in any order, equal ends, typed bands, and the SI store.
    function test_scaleStored_data() {
        return [
            { tag: "reversed", lo: 40, hi: 10, slo: 10, shi: 40 },
            { tag: "equal", lo: 5, hi: 5, slo: 5, shi: 6 },
            { tag: "typed zero stays", lo: 0, hi: 20, slo: 0, shi: 20 }
        ]
    }
    function test_scaleStored(row) {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed.path, name: speed.name, shape: "half" }])
        boat = [speed]; state()
        p.openTile("t1")
        p.setDraft("lo", row.lo)
        p.setDraft("hi", row.hi)
        p.setDraft("bands", [{ c: "red", lo: 14, hi: 12 }, { c: "green", lo: 1, hi: 30 }])
        saveAndEcho(p)
        var t = tileOf(lastList(), "t1")
        var kn = 1852 / 3600
        fuzzyCompare(t.scale.lo, row.slo * kn, 1e-9)
        fuzzyCompare(t.scale.hi, row.shi * kn, 1e-9)
        compare(t.bands.map(function (b) { return b.c }), ["red", "green"])
        fuzzyCompare(t.bands[0].lo, 12 * kn, 1e-9)
        fuzzyCompare(t.bands[0].hi, 14 * kn, 1e-9)
        // Set up again, the scale comes back in the user's units, rounded to hundredths.
        p.openTile("t1")
        compare([p.draftScale.lo, p.draftScale.hi], [row.slo, row.shi])
    }
    function test_scaleInFeetSavedUnchanged() {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: "environment.depth.belowKeel", name: "Depth", shape: "dial" }])
        push({ "units.depth": "feet" })
        boat = [{ path: "environment.depth.belowKeel", name: "Depth", kind: "depth", value: 5, stale: false }]; state()
        p.openTile("t1")
        saveAndEcho(p)
        fuzzyCompare(tileOf(lastList(), "t1").scale.hi, 98.43 / 3.28084, 1e-6)
    }
    function test_bands() {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed.path, name: speed.name, shape: "dial" }])
        boat = [speed]; state()
        p.openTile("t1")
        compare(p.draftScale.bands, [])
        p.addBand()
        compare(p.draftScale.bands, [{ c: "green", lo: 0, hi: 10 }], "a band over the whole scale")
        p.setDraft("hi", 12)
        p.setBand(0, "hi", 4)
        p.addBand()
        compare(p.draftScale.bands[1], { c: "green", lo: 4, hi: 12 })
        // The swatch goes round the three colours; an unknown one counts as green.
        var cycle = []
        for (var i = 0; i < 3; i++) {
            var sw = named(named(p.setup.setupDialog, "band_0"), "swatch")
            waitForRendering(sw)
            mouseClick(sw)
            cycle.push(p.draftScale.bands[0].c)
        }
        compare(cycle, ["yellow", "red", "green"])
        p.setBand(1, "c", "blue")
        p.addBand(); p.addBand(); p.addBand()
        compare(p.draftScale.bands.length, 5)
        verify(!named(p.setup.setupDialog, "addBand").visible, "five bands at most")
        for (i = 4; i >= 0; i--) p.removeBand(i)
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").bands, [])
        p.openTile("t1")
        compare(p.draftScale.bands, [], "removed bands don't come back as the defaults")
    }

    // A number typed into a box is kept when the box loses the focus, without Enter: also when
    // the focus goes to Save.
    function test_typedNumberKeptWithoutEnter() {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed.path, name: speed.name, shape: "dial" }])
        boat = [speed]; state()
        p.openTile("t1")
        var hi = named(p.setup.setupDialog, "scaleHi")
        hi.input.forceActiveFocus()
        compare(hi.input.selectedText, "10")
        keyClick(Qt.Key_2); keyClick(Qt.Key_5)
        compare(p.tileDraft.hi, undefined, "nothing is given while typing")
        p.saveDraft()
        echo()
        tryCompare(p, "tileDraft", null)
        fuzzyCompare(tileOf(lastList(), "t1").scale.hi, 25 * 1852 / 3600, 1e-9)
        // The limit of a percentage likewise, typed and left.
        dash([{ id: "t2", type: "percent", x: 0, y: 0, w: 3, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel", warn: { side: "below", level: 25 } }])
        tryCompare(p.tiles[0], "id", "t2")
        p.openTile("t2")
        var limit = named(p.setup.setupDialog, "limit")
        verify(limit.visible)
        limit.input.forceActiveFocus()
        keyClick(Qt.Key_3); keyClick(Qt.Key_0)
        p.forceActiveFocus()
        compare(p.tileDraft.level, 30)
        // Out of range: nothing given, the old number shows again.
        limit.input.forceActiveFocus()
        keyClick(Qt.Key_1); keyClick(Qt.Key_5); keyClick(Qt.Key_0)
        p.forceActiveFocus()
        compare(p.tileDraft.level, 30)
        compare(limit.input.text, "30")
    }

    // Engines and banks: names, choices, parts and what Save keeps.
    function test_engineChoices() {
        var p = editPage([])
        boat = [{ path: "propulsion.port.revolutions", name: "Port revolutions", kind: "rpm", value: 20 },
                { path: "propulsion.starboard.revolutions", name: "Stbd revolutions", kind: "rpm", value: 20 },
                { path: "propulsion.port.temperature", name: "Port temperature", kind: "temperature", value: 350 }]
        state()
        p.addAt = { x: 0, y: 0 }
        p.addKind("engine")
        compare(p.tileDraft.source, "port", "the first engine sent")
        compare(p.unitChoices("engine"), [{ id: "port", text: "Port engine" }, { id: "starboard", text: "Starboard engine" }])
        compare(p.partChoices().map(function (x) { return x.label }), ["RPM", "Temp", "Oil"])
        p.togglePart("oilPressure")
        compare(p.partChoices().map(function (x) { return x.label }), ["RPM", "Temp"], "a part not sent goes once unchosen")
        p.togglePart("temperature"); p.togglePart("revolutions")
        compare(p.tileDraft.paths, [])
        p.togglePart("temperature"); p.togglePart("revolutions")
        compare(p.tileDraft.paths, ["revolutions", "temperature"], "the parts keep the tile's order")
        boat = boat.concat([{ path: "propulsion.port.label", name: "Label", kind: "text", value: "Outboard" }]); state()
        compare(p.unitName("engine", "port"), "Outboard")
        p.chooseUnit("engine", "main")
        compare(p.unitChoices("engine").map(function (c) { return c.text }), ["Outboard", "Starboard engine", "Engine"])
        p.cancelDraft()
    }
    function test_unitNames_data() {
        return [
            { tag: "engine 0", kind: "engine", id: "0", name: "Engine" }, { tag: "engine 1", kind: "engine", id: "1", name: "Engine 2" },
            { tag: "genset", kind: "engine", id: "genset", name: "Generator" }, { tag: "aux", kind: "engine", id: "aux", name: "Aux engine" },
            { tag: "bank 1", kind: "battery", id: "1", name: "Battery 2" }, { tag: "start", kind: "battery", id: "start", name: "Engine battery" },
            { tag: "named bank", kind: "battery", id: "1", name: "House battery", boat: [{ path: "electrical.batteries.1.name", name: "Name", kind: "text", value: "House" }] }
        ]
    }
    function test_unitNames(row) {
        var p = editPage([])
        boat = row.boat || []; state()
        compare(p.unitName(row.kind, row.id), row.name)
    }
    function test_engineSaved_data() {
        return [
            { tag: "no parts, red line 0", parts: [], red: 0, paths: ["revolutions", "temperature", "oilPressure"], redline: 3600 },
            { tag: "12000", parts: ["revolutions"], red: 12000, paths: ["revolutions"], redline: 10000 },
            { tag: "400", parts: ["revolutions", "runTime"], red: 400, paths: ["revolutions", "runTime"], redline: 500 }
        ]
    }
    function test_engineSaved(row) {
        var p = editPage([{ id: "t1", type: "engine", x: 0, y: 0, w: 4, h: 3, source: "main" }])
        p.openTile("t1")
        p.setDraft("paths", row.parts)
        p.setDraft("redline", row.red)
        p.setDraft("label", "Yanmar")
        saveAndEcho(p)
        var t = tileOf(lastList(), "t1")
        compare([t.paths, t.redline, t.label], [row.paths, row.redline, "Yanmar"])
        var r = lastRemembered()
        compare(r["engine:main"], { label: "Yanmar", parts: row.paths, redline: row.redline })
        compare(r.engine, { last: "main" })
    }
    function test_battery() {
        var p = editPage([{ id: "t1", type: "battery", x: 0, y: 0, w: 3, h: 3, source: "house" }])
        p.openTile("t1")
        compare(p.tileDraft.lowCharge, 50, "a bank's state of charge suggests below 50")
        p.setDraft("lowCharge", 0)
        p.setDraft("shape", "rows")
        saveAndEcho(p)
        compare(lastRemembered()["electrical.batteries.house.capacity.stateOfCharge"], { side: "below", level: 0 })
        compare(tileOf(lastList(), "t1").shape, "rows")
        // A percentage of that charge saved below 30 gives the bank's next setup 30.
        dash([{ id: "t1", type: "battery", x: 0, y: 0, w: 3, h: 3, source: "house" },
              { id: "t2", type: "percent", x: 4, y: 0, w: 3, h: 2, path: "electrical.batteries.house.capacity.stateOfCharge", name: "Charge" }])
        tryCompare(p.tiles, "length", 2)
        p.openTile("t2")
        p.setDraft("side", "below"); p.setDraft("level", 30)
        saveAndEcho(p)
        p.openTile("t1")
        compare(p.tileDraft.lowCharge, 30)
    }
    function test_directionAlso() {
        var p = editPage([{ id: "t1", type: "direction", x: 0, y: 0, w: 3, h: 3, path: "navigation.headingTrue", name: "Heading", also: "navigation.courseOverGroundTrue" }])
        p.openTile("t1")
        compare(p.alsoChoices, [{ id: "", text: "Nothing" }, { id: "navigation.courseOverGroundTrue", text: "COG" }], "not sent: offered at the end")
        boat = [{ path: "navigation.headingTrue", name: "Heading", short: "HDG", kind: "bearing", value: 1 },
                { path: "navigation.courseOverGroundTrue", name: "Course over ground", short: "COG", kind: "bearing", value: 1, about: "The track over the ground" },
                { path: "navigation.bearingTrackTrue", name: "Bearing to the mark", kind: "bearing", value: 1 }]
        state()
        compare(p.alsoChoices.map(function (c) { return c.text }), ["Nothing", "COG", "Bearing to the mark"])
        compare(named(p.setup.setupDialog, "alsoChoice").note, "COG: The track over the ground")
        p.setDraft("shape", "tape")
        saveAndEcho(p)
        compare(lastRemembered()["navigation.headingTrue"], { label: "", dirShape: "tape", also: "navigation.courseOverGroundTrue" })
    }

    // Bars: values added once, ten at most; each bar's own dialog; one write of the answers.
    function test_bars() {
        var p = editPage([])
        push({ "dashboards.remembered": JSON.stringify({ "tanks.freshWater.0.currentLevel": { barLabel: "Water", side: "", level: 40 } }) })
        p.addAt = { x: 0, y: 0 }
        p.addKind("bars")
        verify(p.choosingValue)
        p.pickValue({ path: "tanks.fuel.0.currentLevel", name: "Fuel level" })
        verify(p.setup.barsDialog.visible)
        verify(!p.setup.setupDialog.visible)
        p.valuePicked({ path: "tanks.fuel.0.currentLevel" })
        p.valuePicked({ path: "tanks.freshWater.0.currentLevel" })
        compare(p.tileDraft.paths, ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel"])
        compare(p.tileDraft.limits["tanks.fuel.0.currentLevel"], { side: "below", level: 25 })
        compare(p.tileDraft.limits["tanks.freshWater.0.currentLevel"], { side: "", level: 40 }, "a remembered empty side stands")
        compare(p.barName("tanks.freshWater.0.currentLevel"), "Water")
        for (var i = 0; i < 10; i++) p.valuePicked({ path: "tanks.fuel." + (i + 1) + ".currentLevel" })
        compare(p.tileDraft.paths.length, 10)
        verify(!named(p.setup.barsDialog, "addValue").visible)
        p.editBar("tanks.fuel.0.currentLevel")
        verify(p.setup.barDialog.visible)
        verify(!p.setup.barsDialog.visible)
        p.setBarEdit("label", "   ")
        p.setBarEdit("side", "above"); p.setBarEdit("level", 90)
        p.barEdit = null
        compare(p.tileDraft.limits["tanks.fuel.0.currentLevel"], { side: "below", level: 25 }, "the bar's Cancel changes nothing")
        p.editBar("tanks.fuel.0.currentLevel")
        p.setBarEdit("label", " Diesel ")
        p.setBarEdit("side", "below"); p.setBarEdit("level", 30)
        p.saveBarEdit()
        compare(p.tileDraft.labels["tanks.fuel.0.currentLevel"], "Diesel")
        for (i = 2; i < 10; i++) p.removeBar("tanks.fuel." + i + ".currentLevel")
        var writes = feed.sent("settings_set").length
        saveAndEcho(p)
        var sent = feed.sent("settings_set").slice(writes)
        compare(sent.map(function (c) { return c.key }), ["dashboards.remembered", "dashboards.list"], "the answers in one write")
        var t = lastList()[0].layouts[0].tiles[0]
        compare([t.type, t.shape], ["bars", "vertical"])
        compare(t.paths, ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel", "tanks.fuel.1.currentLevel"])
        compare(t.labels, { "tanks.fuel.0.currentLevel": "Diesel", "tanks.freshWater.0.currentLevel": "Water" })
        var r = lastRemembered()
        compare(r["tanks.fuel.0.currentLevel"], { side: "below", level: 30, barLabel: "Diesel" })
        compare(r["tanks.freshWater.0.currentLevel"], { barLabel: "Water", side: "", level: 40 })
        compare(r["tanks.fuel.1.currentLevel"], { side: "below", level: 25, barLabel: "" })
        // Every value removed: Save does nothing and the dialog stays.
        p.openTile(t.id)
        t.paths.forEach(function (x) { p.removeBar(x) })
        var n = listWrites()
        p.saveDraft()
        compare(listWrites(), n)
        verify(p.setup.barsDialog.visible)
        p.cancelDraft()
    }

    // The remembered answers are full: the user is told, and the tile is written all the same.
    function test_rememberedFull() {
        var p = editPage([{ id: "t1", type: "percent", x: 0, y: 0, w: 3, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel" }])
        push({ "dashboards.remembered": JSON.stringify({ big: { text: "x".repeat(19990) } }) })
        p.openTile("t1")
        p.setDraft("label", "Diesel")
        saveAndEcho(p)
        compare(p.window.noticeText, "The remembered tile answers are full, so these aren't remembered.")
        compare(tileOf(lastList(), "t1").label, "Diesel")
    }

    // The pictures of the looks are drawn by the tiles' own components: a preview at its natural
    // size and the tile at the same size give the same pixels.
    Component { id: previewComponent; TilePreview { } }
    Component { id: numberTileComponent; NumberTile { radius: 10 } }
    Component { id: gaugeTileComponent; GaugeTile { radius: 10 } }
    Component { id: batteryTileComponent; BatteryTile { radius: 10 } }
    Component { id: windTileComponent; WindTile { radius: 10 } }
    Component { id: positionTileComponent; PositionTile { radius: 10 } }
    function test_previewMatchesTile_data() {
        var s = { name: "House battery", text: "13.1", unit: "V", value: 13.1, lo: 10, hi: 15, bands: [{ c: "green", lo: 12, hi: 14 }] }
        var pc = { name: "Fuel", fraction: 0.4, text: "40", unit: "%", side: "below", level: 50 }
        return [
            { tag: "percent bar", type: "percent", shape: "bar", sample: pc, size: [200, 120], tile: numberTileComponent,
              props: { name: "Fuel", fraction: 0.4, shape: "bar", limitSide: "below", limitLevel: 50, shown: { text: "40", unit: "%" } } },
            { tag: "percent ring", type: "percent", shape: "ring", sample: pc, size: [170, 170], tile: numberTileComponent,
              props: { name: "Fuel", fraction: 0.4, shape: "ring", limitSide: "below", limitLevel: 50, shown: { text: "40", unit: "%" } } },
            { tag: "dial", type: "gauge", shape: "dial", sample: s, size: [200, 200], tile: gaugeTileComponent,
              props: { name: "House battery", shape: "dial", value: 13.1, lo: 10, hi: 15, valueText: "13.1", unit: "V", bands: s.bands } },
            { tag: "half night", type: "gauge", shape: "half", sample: s, palette: "night", size: [220, 170], tile: gaugeTileComponent,
              props: { name: "House battery", shape: "half", value: 13.1, lo: 10, hi: 15, valueText: "13.1", unit: "V", bands: s.bands, palette: "night" } },
            { tag: "wind strip", type: "wind", shape: "strip", sample: null, size: [320, 110], tile: windTileComponent,
              props: { name: "Apparent wind", angle: 38, speedText: "14.2 kn", shape: "strip" } },
            { tag: "position dms", type: "position", shape: "dms", sample: null, size: [240, 130], tile: positionTileComponent,
              props: { name: "Position", latText: "47°41′03.3″ N", lonText: "122°24′39.4″ W" } },
            { tag: "battery rows", type: "battery", shape: "rows", sample: null, size: [220, 180], tile: batteryTileComponent,
              props: { name: "House battery", voltText: "12.8 V", charge: 0.86, chargeText: "86%", currentText: "+12.0 A · charging", tempText: "24 °C", shape: "rows" } }
        ]
    }
    Component {
        id: pairWindow
        Window {
            visible: true
            width: 700
            height: 300
            color: "#808080"
            property alias holder: holder
            Item { id: holder; anchors.fill: parent }
        }
    }
    function colours(img) {
        var seen = {}
        for (var y = 0; y < img.height; y += 3) for (var x = 0; x < img.width; x += 3) seen[String(img.pixel(x, y))] = true
        return Object.keys(seen).length
    }
    function test_previewMatchesTile(row) {
        var win = createTemporaryObject(pairWindow, test)
        var pv = createTemporaryObject(previewComponent, win.holder, { type: row.type, shape: row.shape, sample: row.sample,
                                                                        palette: row.palette || "day", width: row.size[0], height: row.size[1] })
        var props = Object.assign({ x: 350, width: row.size[0], height: row.size[1] }, row.props)
        var tile = createTemporaryObject(row.tile, win.holder, props)
        verify(pv && tile)
        compare(pv.fit, 1)
        // Drawn, not blank: the tile's ink is there.
        tryVerify(function () { return colours(grabImage(tile)) > 8 && colours(grabImage(pv.picture.item)) > 8 }, 3000)
        wait(50)
        var a = grabImage(pv.picture.item), b = grabImage(tile)
        compare([a.width, a.height], [b.width, b.height])
        var differ = 0, count = 0
        for (var y = 0; y < a.height; y += 2)
            for (var x = 0; x < a.width; x += 2) { count++; if (!Qt.colorEqual(a.pixel(x, y), b.pixel(x, y))) differ++ }
        if (shotsDir !== "") { a.save(shotsDir + "/preview-" + row.tag + ".png"); b.save(shotsDir + "/tile-" + row.tag + ".png") }
        compare(differ, 0, "pixels that differ of " + count)
    }

    // The dialog card: its size on the page, scrolling, and what closes it.
    Component {
        id: cardComponent
        Window {
            id: host
            visible: true
            property alias dialog: dlg
            property int closed: 0
            property real tall: 100
            Item {
                anchors.fill: parent
                DashDialog {
                    id: dlg
                    title: "Test"
                    closeX: true
                    onDismissed: host.closed++
                    Column { width: parent.width; Rectangle { width: parent.width; height: host.tall } }
                }
            }
        }
    }
    function test_dialogCard_data() {
        return [
            { tag: "800x480 short", w: 800, h: 480, tall: 100, cw: 480, scrolls: false },
            { tag: "400 wide", w: 400, h: 480, tall: 100, cw: 368, scrolls: false },
            { tag: "800x480 tall", w: 800, h: 480, tall: 900, cw: 480, scrolls: true }
        ]
    }
    function test_dialogCard(row) {
        var host = createTemporaryObject(cardComponent, test, { width: row.w, height: row.h, tall: row.tall })
        var card = host.dialog.card
        waitForRendering(card)
        compare(card.width, row.cw)
        if (row.scrolls) compare(card.height, row.h - 32)
        else compare(card.height, host.dialog.flick.contentHeight)
        compare(card.scrolls, row.scrolls)
        compare(card.moreBelow, row.scrolls)
        compare(host.dialog.flick.interactive, row.scrolls)
    }
    function test_dialogDismiss_data() {
        return [{ tag: "7 and 7 (9.9 px)", dx: 7, dy: 7, closes: 1 }, { tag: "6 and 8 (10 px)", dx: 6, dy: 8, closes: 0 }, { tag: "still", dx: 0, dy: 0, closes: 1 }]
    }
    function test_dialogDismiss(row) {
        var host = createTemporaryObject(cardComponent, test, { width: 800, height: 480 })
        waitForRendering(host.dialog)
        mousePress(host.dialog, 20, 20)
        mouseMove(host.dialog, 20 + row.dx, 20 + row.dy)
        mouseRelease(host.dialog, 20 + row.dx, 20 + row.dy)
        compare(host.closed, row.closes)
        // A press on the card itself never closes it.
        mouseClick(host.dialog.card, 10, host.dialog.card.height - 10)
        compare(host.closed, row.closes)
    }

    // A typed number in the scale's boxes: given once the typing is done.
    Component { id: numberBoxComponent; NumberBox { } }
    function test_numberBox_data() {
        return [
            { tag: "rounded shown, given on leaving", value: 2.125, shown: "2.13", keys: [], gives: [2.13] },
            { tag: "typing the same gives nothing", value: 3, shown: "3", keys: [Qt.Key_3], gives: [] },
            { tag: "1. gives 1", value: 3, shown: "3", keys: [Qt.Key_1, Qt.Key_Period], gives: [1] },
            { tag: "a lone minus gives nothing", value: 3, shown: "3", keys: [Qt.Key_Minus], gives: [] },
            { tag: "emptied gives nothing", value: 3, shown: "3", keys: [Qt.Key_Backspace], gives: [] },
            { tag: "letters are refused", value: 3, shown: "3", keys: [Qt.Key_4, Qt.Key_A, Qt.Key_2], gives: [42] }
        ]
    }
    function test_numberBox(row) {
        var box = createTemporaryObject(numberBoxComponent, test, { value: row.value })
        var got = []
        box.edited.connect(function (v) { got.push(v) })
        compare(box.input.text, row.shown)
        box.input.forceActiveFocus()
        row.keys.forEach(function (k) { keyClick(k) })
        test.forceActiveFocus()
        compare(got, row.gives)
        compare(box.input.text, row.shown, "the box shows its value again")
    }
    Component { id: levelPlain; LevelField { width: 400 } }
    function typeText(t) { for (var i = 0; i < t.length; i++) keyClick(Qt.Key_0 + Number(t.charAt(i))) }
    Component {
        id: levelComponent
        Window {
            visible: true
            width: 420
            height: 100
            property alias field: field
            LevelField { id: field; width: 400 }
        }
    }
    function test_levelField_data() {
        return [
            { tag: "far left", low: 0, high: 100, step: 1, at: 0, gives: 0 },
            { tag: "far right", low: 0, high: 100, step: 1, at: 1, gives: 100 },
            { tag: "middle", low: 0, high: 100, step: 1, at: 0.5, gives: 50 },
            { tag: "red line halfway", low: 1000, high: 6000, step: 50, at: 0.5, gives: 3500 }
        ]
    }
    function test_levelField(row) {
        var f = createTemporaryObject(levelComponent, test).field
        f.low = row.low; f.high = row.high; f.step = row.step; f.value = row.low
        var got = []
        f.edited.connect(function (v) { got.push(v) })
        waitForRendering(f)
        var a = f.area
        mouseClick(a, row.at === 0 ? 1 : row.at === 1 ? a.width - 1 : 16 + (a.width - 32) / 2, a.height / 2)
        compare(got, [row.gives])
    }
    function test_levelFieldTyping() {
        var f = createTemporaryObject(levelPlain, test, { low: 1000, high: 6000, step: 50, value: 3600 })
        var got = []
        f.edited.connect(function (v) { got.push(v) })
        compare(f.input.parent.width, 80)
        f.input.forceActiveFocus()
        typeText("3625"); keyClick(Qt.Key_Return)
        compare(got, [3625])
        f.input.forceActiveFocus()
        typeText("7000"); keyClick(Qt.Key_Return)
        compare(got, [3625], "out of range: Enter gives nothing")
        verify(f.input.activeFocus)
        typeText("0")
        compare(f.input.text, "7000", "the fifth digit is refused")
        test.forceActiveFocus()
        compare(got, [3625])
        compare(f.input.text, "3600")
    }

    // The graph's notes tell how far back the line goes.
    function test_graphNotes_data() {
        return [
            { tag: "minute, 120", every: 60, points: 120, first: "Up to the last 12 hours", second: "The line shows the last 2 hours." },
            { tag: "10 s, best fit", every: 10, points: 0, first: "Up to the last 2 hours", second: "Best fit: about one point for every 4 pixels across the tile." },
            { tag: "second, 360", every: 1, points: 360, first: "Up to the last 12 minutes", second: "The line shows the last 6 minutes." }
        ]
    }
    function test_graphNotes(row) {
        var p = editPage([{ id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed.path, name: speed.name, shape: "graph" }])
        boat = [speed]; state()
        p.openTile("t1")
        verify(!named(p.setup.setupDialog, "minmax").visible, "a graph shows its own lowest and highest")
        p.setDraft("every", row.every)
        p.setDraft("points", row.points)
        var notes = [named(p.setup.setupDialog, "graphEvery").note, named(p.setup.setupDialog, "graphPoints").note]
        compare(notes[0], row.first + ", from when the app started. Each point is the average over its time.")
        compare(notes[1], row.second)
    }
    // The value changed through "Change": the tile stays the same tile, the answers start afresh.
    function test_changeValue() {
        var p = editPage([{ id: "t1", type: "number", x: 2, y: 1, w: 3, h: 3, path: speed.path, name: speed.name, shape: "dial",
                            scale: { lo: 0, hi: 5 }, bands: [], minmax: true }])
        boat = [speed, { path: "environment.depth.belowKeel", name: "Depth below keel", kind: "depth", value: 4 }]; state()
        p.openTile("t1")
        compare([p.tileDraft.minmax, p.tileDraft.hi], ["both", 9.72])
        var before = listWrites()
        var shows = named(p.setup.setupDialog, "showsCard")
        waitForRendering(shows)
        mouseClick(shows, 20, 20)
        verify(p.choosingValue)
        verify(!p.setup.setupDialog.visible)
        // Leaving the list without a choice: back to the setup, the draft as it was.
        p.leaveValueList()
        verify(p.setup.setupDialog.visible)
        compare(p.tileDraft.hi, 9.72)
        p.choosingValue = true
        p.pickValue({ path: speed.path, name: speed.name })
        compare(p.tileDraft.hi, 9.72, "the same value keeps every answer")
        p.choosingValue = true
        p.pickValue({ path: "environment.depth.belowKeel", name: "Depth below keel" })
        compare([p.tileDraft.mode, p.tileDraft.id, p.tileDraft.path], ["edit", "t1", "environment.depth.belowKeel"])
        compare([p.tileDraft.hi, p.tileDraft.minmax], [undefined, undefined])
        p.cancelDraft()
        compare(listWrites(), before, "Cancel leaves the tile exactly as it was")
        compare(p.tiles[0].path, speed.path)
    }
    // A new number tile from the value list starts from what was remembered for that value.
    function test_newValueTile() {
        var p = editPage([])
        push({ "dashboards.remembered": JSON.stringify({ "navigation.speedThroughWater": { label: "B", shape: "ring" } }) })
        boat = [speed]; state()
        p.addAt = { x: 1, y: 1 }
        p.addKind("number")
        verify(p.choosingValue)
        verify(!p.setup.setupDialog.visible)
        p.pickValue({ path: speed.path, name: speed.name, "short": "STW" })
        verify(p.setup.setupDialog.visible)
        compare([p.tileDraft.label, p.tileDraft.shape, p.tileDraft.mode], ["B", "ring", "add"])
        compare(named(p.setup.setupDialog, "gaugeLooks").chosen, "", "a look no number has shows as Number")
        keyClick(Qt.Key_A)
        p.setup.labelBox.input.forceActiveFocus()
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Return)
        compare(p.saving !== null, true, "Enter in the label saves")
        echo()
        tryCompare(p, "tileDraft", null)
        var t = lastList()[0].layouts[0].tiles[0]
        compare([t.type, t.x, t.y, t.label, t.shape, t.minmax], ["number", 1, 1, "Bx", "", ""])
        compare(lastRemembered()[speed.path], { label: "Bx", shape: "ring" }, "other answers of the value stay")
    }

    // The answers brought into range at Save, and the boat-wide ones that live outside the tile.
    function test_textStored_data() {
        return [
            { tag: "600 characters, size 130", text: "y".repeat(600), size: 130, stored: 500, storedSize: 120 },
            { tag: "blanks trimmed, size 5", text: "  Fuel dock  ", size: 5, stored: 9, storedSize: 12 },
            { tag: "best fit", text: "Hi", size: 0, stored: 2, storedSize: 0 }
        ]
    }
    function test_textStored(row) {
        var p = editPage([{ id: "t1", type: "text", x: 0, y: 0, w: 3, h: 2, text: "old", box: false }])
        p.openTile("t1")
        compare([p.tileDraft.text, p.tileDraft.box, p.tileDraft.shape], ["old", false, "center"])
        p.setDraft("text", row.text)
        p.setDraft("size", row.size)
        saveAndEcho(p)
        var t = tileOf(lastList(), "t1")
        compare([t.text.length, t.size, t.box], [row.stored, row.storedSize, false])
    }
    function test_anchorDistance_data() {
        return [
            { tag: "metres", depth: "metres", radius: 30, shown: 30, typed: 42, stored: 42 },
            { tag: "feet", depth: "feet", radius: 30, shown: 100, typed: 100, stored: 100 / 3.28084 },
            { tag: "fathoms show feet", depth: "fathoms", radius: 30, shown: 100, typed: 10, stored: 5 }
        ]
    }
    function test_anchorDistance(row) {
        var p = editPage([{ id: "t1", type: "anchor", x: 0, y: 0, w: 4, h: 4, label: "Hook" }])
        push({ "units.depth": row.depth, "anchor.radius": row.radius })
        p.openTile("t1")
        compare([p.tileDraft.distance, p.tileDraft.chart, p.tileDraft.label], [row.shown, false, "Hook"])
        p.setDraft("distance", row.typed)
        p.setDraft("chart", true)
        p.saveDraft()
        var r = feed.sent("settings_set").filter(function (c) { return c.key === "anchor.radius" })
        fuzzyCompare(r[r.length - 1].value, row.stored, 1e-9)
        echo()
        tryCompare(p, "tileDraft", null)
        compare(tileOf(lastList(), "t1").chart, true)
        compare(lastRemembered().anchor, { label: "Hook", chart: true })
    }
    function test_timerLength() {
        // Stopped part way, so the tile's own 300 s don't go back into it.
        var p = editPage([{ id: "t1", type: "timer", x: 0, y: 0, w: 3, h: 3, seconds: 300 }])
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, timer: { length_s: 420, left_s: 400, running: false } }))
        feed.poll()
        tryCompare(p.core.timer, "length_s", 420)
        p.openTile("t1")
        compare(p.tileDraft.seconds, 420, "the boat's one timer")
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").seconds, 420)
        compare(feed.sent("timer_set").length, 0, "the same length sends nothing")
        p.openTile("t1")
        p.setDraft("seconds", 600)
        saveAndEcho(p)
        compare(feed.sent("timer_set").map(function (c) { return c.seconds }), [600])
    }

    // Every kind is drawn by one picture at its natural size, scaled to fit the box, and takes no input.
    function test_previewSizes_data() {
        return [
            { tag: "number", type: "number", shape: "", natural: [200, 120], box: [100, 100], fit: 0.5 },
            { tag: "welcome gets the number", type: "welcome", shape: "", natural: [200, 120], box: [200, 120], fit: 1 },
            { tag: "wind compass", type: "wind", shape: "compass", natural: [200, 240], box: [100, 240], fit: 0.5 },
            { tag: "wind", type: "wind", shape: "", natural: [200, 200], box: [200, 200], fit: 1 },
            { tag: "gauge half", type: "gauge", shape: "half", natural: [220, 170], box: [110, 170], fit: 0.5 },
            { tag: "gauge graph", type: "gauge", shape: "graph", natural: [220, 150], box: [220, 150], fit: 1 },
            { tag: "percent ring", type: "percent", shape: "ring", natural: [170, 170], box: [170, 340], fit: 1 },
            { tag: "tide curve", type: "tide", shape: "curve", natural: [300, 200], box: [300, 200], fit: 1 },
            { tag: "anchor", type: "anchor", shape: "", natural: [220, 240], box: [220, 240], fit: 1 },
            { tag: "sun path", type: "sunpath", shape: "", natural: [240, 150], box: [240, 150], fit: 1 },
            { tag: "day and night", type: "daylight", shape: "", natural: [260, 120], box: [260, 120], fit: 1 },
            { tag: "chart", type: "chart", shape: "", natural: [240, 160], box: [240, 160], fit: 1 },
            { tag: "timeline", type: "timeline", shape: "", natural: [300, 80], box: [300, 80], fit: 1 },
            { tag: "image", type: "image", shape: "", natural: [200, 160], box: [200, 160], fit: 1 },
            { tag: "follow", type: "follow", shape: "", natural: [200, 100], box: [200, 100], fit: 1 }
        ]
    }
    function test_previewSizes(row) {
        var pv = createTemporaryObject(previewComponent, test, { type: row.type, shape: row.shape, width: row.box[0], height: row.box[1] })
        compare(pv.natural, row.natural)
        compare(pv.fit, row.fit)
        verify(pv.picture.item)
        compare([pv.picture.item.width, pv.picture.item.height], row.natural)
        verify(!pv.picture.enabled)
    }

    // No echo within the wait: a refusal that doesn't name the key, or no answer at all.
    function test_unansweredSave_data() {
        return [
            { tag: "store failure", err: "Couldn't save the settings: the disk is full", says: "The tile wasn't saved: Couldn't save the settings: the disk is full" },
            { tag: "no answer", err: "", says: "The tile wasn't saved: the boat's computer didn't answer. Try Save again." }
        ]
    }
    function test_unansweredSave(row) {
        var p = editPage([{ id: "t1", type: "percent", x: 0, y: 0, w: 3, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel" }])
        p.openTile("t1")
        p.setDraft("label", "Diesel")
        p.saveDraft()
        feed.setState(JSON.stringify({ settings: { ready: true, values: values, last_error: row.err || null }, boat_values: boat }))
        feed.poll()
        verify(p.saving !== null, "still waiting")
        var later = Date.now() + 60000
        p.clockMs = function () { return later }
        p.settle()
        compare(p.saving, null)
        compare(p.saveRefusal, row.says)
        verify(p.setup.setupDialog.visible)
        compare(p.tileDraft.label, "Diesel")
    }

    // The switch row: a tap asks, the user's binding moves the switch; a blocked row takes no tap.
    Component {
        id: switchWindow
        Window {
            id: sw
            visible: true
            width: 500
            height: 120
            property alias row: row
            property int asked: 0
            SwitchRow { id: row; width: 480; text: "Show the chart behind the circle"; onToggled: sw.asked++ }
        }
    }
    function test_switchRow() {
        var w = createTemporaryObject(switchWindow, test)
        var r = w.row
        waitForRendering(r)
        compare(r.height, 56)
        mouseClick(r)
        compare([w.asked, r.on], [1, false], "the row never flips itself")
        r.detail = "Off: a plain background, which is lighter work for a small computer."
        tryVerify(function () { return r.height > 56 })
        r.blocked = "Needs a chart"
        mouseClick(r)
        compare(w.asked, 1)
        verify(named(r, "blockedText").width <= 120)
    }

    // The reset picture: a white arrow round an empty centre, open to the right.
    Component {
        id: resetWindow
        Window {
            visible: true
            width: 40
            height: 40
            color: "#102030"
            property alias icon: icon
            ResetIcon { id: icon; ink: "white" }
        }
    }
    function test_resetIcon() {
        var w = createTemporaryObject(resetWindow, test)
        var img = null
        tryVerify(function () { img = grabImage(w.icon); return Qt.colorEqual(img.pixel(4, 13), "white") }, 3000)
        verify(Qt.colorEqual(img.pixel(13, 13), "#102030"), "the centre shows what lies behind")
        verify(Qt.colorEqual(img.pixel(13, 4), "white"), "the arc runs over the top")
        verify(!Qt.colorEqual(img.pixel(22, 15), "white"), "and is open on the right")
    }

    // "More" scrolls by most of a view and lands exactly on the end; hiding the dialog takes the
    // keyboard focus from its text box.
    function test_dialogMoreAndFocus() {
        var host = createTemporaryObject(cardComponent, test, { width: 800, height: 480, tall: 900 })
        var f = host.dialog.flick
        waitForRendering(host.dialog)
        var end = f.contentHeight - f.height
        mouseClick(host.dialog.card, host.dialog.card.width / 2, host.dialog.card.height - 10)
        compare(f.contentY, 0.8 * f.height)
        mouseClick(host.dialog.card, host.dialog.card.width / 2, host.dialog.card.height - 10)
        compare(f.contentY, end)
        verify(!host.dialog.card.moreBelow)
        compare(host.closed, 0, "a tap on the fade never closes the dialog")
    }
    function test_hiddenDialogDropsFocus() {
        var p = editPage([{ id: "t1", type: "percent", x: 0, y: 0, w: 3, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel" }])
        p.openTile("t1")
        p.setup.labelBox.input.forceActiveFocus()
        verify(p.setup.labelBox.input.activeFocus)
        p.cancelDraft()
        verify(!p.setup.labelBox.input.activeFocus)
    }
    Component {
        id: choiceWindow
        Window {
            id: cw
            visible: true
            width: 400
            height: 120
            property alias card: card
            property int taps: 0
            AddChoice { id: card; width: 380; title: "Copy this dashboard"; detail: "Its tiles and style"; why: "Twenty dashboards at most"; onChosen: cw.taps++ }
        }
    }
    function test_addChoice() {
        var w = createTemporaryObject(choiceWindow, test)
        waitForRendering(w.card)
        mouseClick(w.card)
        compare(w.taps, 1)
        w.card.ok = false
        compare(w.card.opacity, 0.6)
        compare(named(w.card, "line").text, "Twenty dashboards at most")
        mouseClick(w.card)
        compare(w.taps, 1)
        var h = w.card.height
        w.card.why = ""
        compare(w.card.height, h, "an empty line still takes its height")
    }

    // ---- the timer's, arrival's, text's and picture's questions, answered by touch
    function choice(p, row, id) { return findChild(named(p.setup.setupDialog, row), "choice_" + id) }
    function filledIn(p, row) {
        var r = named(p.setup.setupDialog, row), out = []
        r.choices.forEach(function (c) { if (findChild(r, "choice_" + c.id).filled) out.push(c.id) })
        return out
    }
    function shown(p, name) { var i = named(p.setup.setupDialog, name); return !!i && i.visible }
    readonly property var rowNames: ["etaTarget", "timerLength", "pictureButton", "pictureFraming", "messageBox", "textAlign", "textSize", "textBox", "textSizeSlider"]
    function test_fixedTileRows_data() {
        return [
            { tag: "timer", tile: { type: "timer", seconds: 300 }, title: "Timer", rows: ["timerLength"] },
            { tag: "eta", tile: { type: "eta", shape: "next" }, title: "Arrival", rows: ["etaTarget"] },
            { tag: "text", tile: { type: "text", text: "Hi", size: 40 }, title: "Text", rows: ["messageBox", "textAlign", "textSize", "textBox", "textSizeSlider"] },
            { tag: "text best fit", tile: { type: "text", text: "Hi" }, title: "Text", rows: ["messageBox", "textAlign", "textSize", "textBox"] },
            { tag: "picture", tile: { type: "image", picture: "5d1e0a7c3b9f2e64.png" }, title: "Picture", rows: ["pictureButton", "pictureFraming"] },
            { tag: "no picture yet", tile: { type: "image" }, title: "Picture", rows: ["pictureButton"] }
        ]
    }
    // A tap on the tile while editing opens its setup with its own questions, above the label.
    function test_fixedTileRows(row) {
        var p = editPage([Object.assign({ id: "t1", x: 0, y: 0, w: 4, h: 3 }, row.tile)])
        var ov = overlay(p, "t1")
        waitForRendering(ov)
        tap(ov, ov.width / 2, ov.height / 2)
        var dlg = p.setup.setupDialog
        tryVerify(function () { return dlg.visible })
        waitForRendering(dlg)
        compare(dlg.title, row.title)
        compare(rowNames.filter(function (n) { return shown(p, n) }), row.rows)
        verify(!shown(p, "showsCard"))
        var label = named(dlg, "labelBox")
        row.rows.forEach(function (n) { verify(named(dlg, n).mapToItem(label, 0, 0).y < 0, n + " stands above the label") })
    }
    function test_timerChoices_data() {
        return [
            { tag: "420 s is none of them", length: 420, chosen: [], stored: 420, sent: [] },
            { tag: "5 min", length: 300, chosen: ["300"], pick: "3600", stored: 3600, sent: [3600] },
            { tag: "1 hour", length: 3600, chosen: ["3600"], pick: "60", stored: 60, sent: [60] }
        ]
    }
    function test_timerChoices(row) {
        var p = editPage([{ id: "t1", type: "timer", x: 0, y: 0, w: 3, h: 3, seconds: row.length }])
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, timer: { length_s: row.length, left_s: row.length, running: false } }))
        feed.poll()
        tryCompare(p.core.timer, "length_s", row.length)
        p.openTile("t1")
        tryVerify(function () { return p.setup.setupDialog.visible })
        waitForRendering(p.setup.setupDialog)
        compare(named(p.setup.setupDialog, "timerLength").choices.map(function (c) { return c.text }),
                ["1 min", "3 min", "5 min", "10 min", "15 min", "30 min", "1 hour"])
        compare(filledIn(p, "timerLength"), row.chosen)
        if (row.pick) {
            mouseClick(choice(p, "timerLength", row.pick))
            compare(p.tileDraft.seconds, Number(row.pick))
            compare(filledIn(p, "timerLength"), [row.pick])
        }
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").seconds, row.stored)
        compare(feed.sent("timer_set").map(function (c) { return c.seconds }), row.sent)
    }
    function test_etaTarget_data() {
        return [
            { tag: "next", shape: "next", chosen: "next", pick: "final" },
            { tag: "final", shape: "final", chosen: "final", pick: "next" },
            { tag: "old tile without a look", shape: undefined, chosen: "final", pick: "next" }
        ]
    }
    function test_etaTarget(row) {
        var t = { id: "t1", type: "eta", x: 0, y: 0, w: 4, h: 3 }
        if (row.shape !== undefined) t.shape = row.shape
        var p = editPage([t])
        p.openTile("t1")
        tryVerify(function () { return p.setup.setupDialog.visible })
        waitForRendering(p.setup.setupDialog)
        compare(filledIn(p, "etaTarget"), [row.chosen])
        mouseClick(choice(p, "etaTarget", row.pick))
        compare(filledIn(p, "etaTarget"), [row.pick])
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").shape, row.pick)
    }
    // The text's size: "Choose" starts at 28 and brings the slider, "Best fit" hides it and stores 0.
    function test_textSize() {
        var p = editPage([{ id: "t1", type: "text", x: 0, y: 0, w: 4, h: 2, text: "Fuel dock" }])
        p.openTile("t1")
        var dlg = p.setup.setupDialog
        tryVerify(function () { return dlg.visible })
        waitForRendering(dlg)
        compare(filledIn(p, "textSize"), ["fit"])
        verify(!shown(p, "textSizeSlider"))
        mouseClick(choice(p, "textSize", "set"))
        compare(p.tileDraft.size, 28)
        var slider = named(dlg, "textSizeSlider")
        tryVerify(function () { return slider.visible })
        compare([slider.value, slider.low, slider.high, named(slider, "sliderNumber").input.text], [28, 12, 120, "28"])
        // A tap at the track's far end gives the largest size.
        waitForRendering(slider)
        mouseClick(slider.track, slider.track.width - 16, slider.track.height / 2)
        compare(p.tileDraft.size, 120)
        mouseClick(choice(p, "textSize", "set"))
        compare(p.tileDraft.size, 120, "choosing again keeps the size")
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").size, 120)
        p.openTile("t1")
        tryVerify(function () { return named(p.setup.setupDialog, "textSizeSlider").visible })
        waitForRendering(p.setup.setupDialog)
        mouseClick(choice(p, "textSize", "fit"))
        compare(p.tileDraft.size, 0)
        verify(!shown(p, "textSizeSlider"))
        saveAndEcho(p)
        compare(tileOf(lastList(), "t1").size, 0)
    }
    // Typing goes to the draft; the 501st character is not kept, in the draft or in the box.
    function test_message() {
        var p = editPage([{ id: "t1", type: "text", x: 0, y: 0, w: 4, h: 2, text: "", box: true }])
        p.openTile("t1")
        var dlg = p.setup.setupDialog
        tryVerify(function () { return dlg.visible })
        waitForRendering(dlg)
        var edit = named(dlg, "message")
        var box = named(dlg, "messageBox")
        waitForRendering(box)
        compare(box.height, 110)
        mouseClick(box, 20, 20)
        verify(edit.activeFocus)
        compare(box.border.width, 2)
        keyClick(Qt.Key_H); keyClick(Qt.Key_I)
        compare(p.tileDraft.text, "hi")
        p.setDraft("text", "a".repeat(500))
        compare(edit.text.length, 500)
        edit.cursorPosition = 500
        keyClick(Qt.Key_B)
        compare(p.tileDraft.text.length, 500)
        compare(p.tileDraft.text, "a".repeat(500))
        compare(edit.text, "a".repeat(500))
        // Typed one by one past the end, or in the middle: the box never holds more than 500.
        p.setDraft("text", "c".repeat(498))
        edit.cursorPosition = 498
        ;[Qt.Key_D, Qt.Key_E, Qt.Key_F, Qt.Key_G].forEach(function (k) { keyClick(k) })
        compare(edit.length, 500)
        compare(p.tileDraft.text, "c".repeat(498) + "de")
        compare(edit.cursorPosition, 500)
        edit.cursorPosition = 10
        keyClick(Qt.Key_H)
        compare(edit.length, 500)
        compare(p.tileDraft.text, "c".repeat(498) + "de", "the end is not pushed out")
        compare(edit.cursorPosition, 10)
        p.setDraft("text", "a".repeat(500))
        compare(box.height, 220, "a long message scrolls inside the tallest box")
        mouseClick(findChild(named(dlg, "textAlign"), "align_right"))
        compare(p.tileDraft.shape, "right")
        mouseClick(choice(p, "textBox", "none"))
        compare(p.tileDraft.box, false)
        compare(filledIn(p, "textBox"), ["none"])
        saveAndEcho(p)
        var t = tileOf(lastList(), "t1")
        compare([t.text.length, t.shape, t.size, t.box], [500, "right", 0, false])
    }
    // A new picture is framed anew; Cancel leaves the tile as it was, Save writes it.
    function test_picture_data() {
        return [{ tag: "save", save: true }, { tag: "cancel", save: false }, { tag: "the cross", save: false, cross: true }]
    }
    function test_picture(row) {
        var old = "5d1e0a7c3b9f2e64.png", other = "0123456789abcdef.png"
        var p = editPage([{ id: "t1", type: "image", x: 0, y: 0, w: 4, h: 2, picture: old, frame: [2, 0.1, 0.2], label: "Us" }])
        var before = listWrites()
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, pictures_dir: "/data/pictures" }))
        feed.poll()
        tryCompare(p.core, "picturesDir", "/data/pictures")
        p.openTile("t1")
        var dlg = p.setup.setupDialog
        tryVerify(function () { return dlg.visible })
        waitForRendering(dlg)
        var button = named(dlg, "pictureButton")
        var framing = named(dlg, "pictureFraming")
        compare(button.text, "Change picture")
        compare([framing.frame, framing.caption, framing.aspect], [[2, 0.1, 0.2], "Us", p.draftAspect])
        compare(String(framing.source), "file:///data/pictures/" + old)
        framing.framed([1.5, 0.3, 0.4])
        compare(p.tileDraft.frame, [1.5, 0.3, 0.4])
        mouseClick(button)
        compare(p.pictureFor, "tile")
        var picker = p.picturePicker
        tryCompare(picker, "visible", true)
        // The chooser stands over the setup: its own Cancel closes it and the setup stays.
        var foot = findChild(picker, "foot")
        waitForRendering(foot)
        mouseClick(foot)
        compare(picker.listOpen, false)
        verify(p.tileDraft !== null && dlg.visible, "the setup stays under the chooser")
        picker.chosen(other)
        compare([p.tileDraft.picture, p.tileDraft.frame, p.pictureFor], [other, null, ""])
        compare(framing.frame, [0, 0.5, 0.5], "the whole new picture, centred")
        compare(String(framing.source), "file:///data/pictures/" + other)
        compare(listWrites(), before, "nothing is written before Save")
        if (row.save) {
            saveAndEcho(p)
            var t = tileOf(lastList(), "t1")
            compare([t.picture, t.frame, t.label], [other, null, "Us"])
        } else {
            if (row.cross) dlg.dismissed()
            else mouseClick(named(dlg, "cancelButton"))
            compare(p.tileDraft, null)
            compare(listWrites(), before)
            compare([p.tiles[0].picture, p.tiles[0].frame], [old, [2, 0.1, 0.2]])
        }
    }
    function test_newPictureTile() {
        var p = editPage([])
        p.addAt = { x: 0, y: 0 }
        p.startDraft("image")
        tryVerify(function () { return p.setup.setupDialog.visible })
        waitForRendering(p.setup.setupDialog)
        compare(named(p.setup.setupDialog, "pictureButton").text, "Choose a picture")
        verify(!shown(p, "pictureFraming"))
        p.pictureFor = "tile"
        p.picturePicker.chosen("0123456789abcdef.png")
        compare(named(p.setup.setupDialog, "pictureButton").text, "Change picture")
        verify(shown(p, "pictureFraming"))
    }
}
