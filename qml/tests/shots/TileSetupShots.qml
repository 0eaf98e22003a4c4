import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the tile setup dialogs.
TestCase {
    id: test
    name: "TileSetupShots"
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

    // A picture for the picture tile, kept where the scripted core says its pictures are.
    Rectangle {
        id: art
        width: 160; height: 100
        gradient: Gradient { GradientStop { position: 0; color: "#0b6e99" } GradientStop { position: 1; color: "#f4d35e" } }
        Rectangle { x: 60; y: 30; width: 40; height: 40; radius: 20; color: "#e0201b" }
    }
    readonly property string pictureName: "5d1e0a7c3b9f2e64.png"
    function initTestCase() {
        var done = false
        art.grabToImage(function (r) { done = r.saveToFile("/tmp/" + pictureName) })
        tryVerify(function () { return done }, 5000)
        art.visible = false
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
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, pictures_dir: "/tmp" }))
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



    // Each setup dialog over the dashboard, day and night, at 1280 × 800. Not part of the test run:
    //   NAVORIN_SHOTS=<dir> navorin_qml_test -input qml/tests/shots/TileSetupShots.qml
    function test_shots_data() { return [{ tag: "day", palette: "day" }, { tag: "night", palette: "night" }] }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var w = open("1280x800")
        var p = w.dashboardPage
        boat = [{ path: "electrical.batteries.house.voltage", name: "House battery voltage", short: "V", kind: "voltage", value: 12.6, stale: false },
                { path: "electrical.batteries.house.capacity.stateOfCharge", name: "House battery state of charge", kind: "percent", value: 0.82, stale: false },
                { path: "tanks.fuel.0.currentLevel", name: "Fuel level", kind: "percent", value: 0.64, stale: false },
                { path: "tanks.freshWater.0.currentLevel", name: "Fresh water level", kind: "percent", value: 0.4, stale: false },
                { path: "propulsion.main.revolutions", name: "Engine revolutions", kind: "rpm", value: 30, stale: false },
                { path: "propulsion.main.temperature", name: "Engine temperature", kind: "temperature", value: 350, stale: false },
                { path: "navigation.headingTrue", name: "Heading", short: "HDG", kind: "bearing", value: 1, stale: false },
                { path: "navigation.courseOverGroundTrue", name: "Course over ground", short: "COG", kind: "bearing", value: 1.1, stale: false, about: "The boat's track over the ground" }]
        push({ "display.palette": row.palette, "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "n", type: "number", x: 0, y: 0, w: 4, h: 4, path: "electrical.batteries.house.voltage", name: "House battery voltage", shape: "dial" },
            { id: "pc", type: "percent", x: 4, y: 0, w: 4, h: 2, path: "tanks.fuel.0.currentLevel", name: "Fuel level", warn: { side: "below", level: 25 } },
            { id: "e", type: "engine", x: 8, y: 0, w: 5, h: 3, source: "main" },
            { id: "b", type: "battery", x: 13, y: 0, w: 4, h: 4, source: "house" },
            { id: "dir", type: "direction", x: 17, y: 0, w: 4, h: 4, path: "navigation.headingTrue", name: "Heading", also: "navigation.courseOverGroundTrue" },
            { id: "g", type: "number", x: 21, y: 0, w: 4, h: 3, path: "electrical.batteries.house.voltage", name: "House battery voltage", shape: "graph" },
            { id: "bars", type: "bars", x: 0, y: 5, w: 5, h: 4, paths: ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel"] },
            { id: "tm", type: "timer", x: 5, y: 5, w: 4, h: 4, seconds: 300 },
            { id: "eta", type: "eta", x: 9, y: 5, w: 4, h: 3, shape: "next" },
            { id: "tx", type: "text", x: 13, y: 5, w: 4, h: 2, text: "Fuel dock on the left.\nVHF 9.", shape: "left", size: 40, label: "Harbour" },
            { id: "img", type: "image", x: 17, y: 5, w: 6, h: 4, picture: pictureName, frame: [1.4, 0.4, 0.5], label: "Our boat" }] }] }] })
        tryCompare(p.tiles, "length", 11)
        p.editing = true
        function shot(name) {
            wait(150)
            waitForRendering(w.contentItem)
            grabImage(w.contentItem).save(shotsDir + "/setup-" + name + "-" + row.tag + ".png")
        }
        ;[["number-dial", "n"], ["percent", "pc"], ["engine", "e"], ["battery", "b"], ["direction", "dir"], ["number-graph", "g"], ["bars", "bars"],
          ["timer", "tm"], ["eta", "eta"], ["text", "tx"], ["picture", "img"]].forEach(function (s) {
            p.openTile(s[1])
            if (s[0] === "number-dial") p.addBand()
            shot(s[0])
            if (s[0] === "number-dial" || s[0] === "engine") {
                p.setup.setupDialog.flick.contentY = p.setup.setupDialog.flick.contentHeight - p.setup.setupDialog.flick.height
                shot(s[0] + "-end")
                p.setup.setupDialog.flick.contentY = 0
            }
            if (s[0] === "bars") { p.editBar("tanks.fuel.0.currentLevel"); shot("bar"); p.barEdit = null }
            if (s[0] === "picture") {
                p.pictureFor = "tile"
                p.picturePicker.pick()
                shot("picture-chooser")
                p.picturePicker.listOpen = false
            }
            if (s[0] === "percent") {
                p.saveDraft()
                feed.setState(JSON.stringify({ settings: { ready: true, values: values, last_error: "dashboards.list: the settings file can't be written" }, boat_values: boat, pictures_dir: "/tmp" }))
                feed.poll()
                tryCompare(p, "saving", null)
                p.setup.setupDialog.flick.contentY = p.setup.setupDialog.flick.contentHeight - p.setup.setupDialog.flick.height
                shot("refused")
                p.setup.setupDialog.flick.contentY = 0
            }
            p.cancelDraft()
        })
    }
}
