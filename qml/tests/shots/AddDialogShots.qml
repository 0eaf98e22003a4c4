import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the dashboard's Add dialog (the categories and each category's page), the value
// list, a bar's own dialog and the speed dialog, day and night, at 800 × 480 and 1280 × 800.
// Not part of the test run:
//   NAVORIN_SHOTS=<dir> navorin_qml_test -input qml/tests/shots/AddDialogShots.qml
TestCase {
    id: test
    name: "AddDialogShots"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("../maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "dashboard"
        }
    }
    property var values: ({})
    readonly property var boat: [
        { path: "navigation.speedOverGround", name: "Speed over ground", short: "SOG", kind: "speed", value: 3.1, stale: false },
        { path: "environment.depth.belowTransducer", name: "Depth below transducer", short: "DBT", kind: "depth", value: 4.3, stale: false },
        { path: "tanks.fuel.0.currentLevel", name: "Fuel level", kind: "percent", value: 0.64, stale: false },
        { path: "tanks.freshWater.0.currentLevel", name: "Fresh water level", kind: "percent", value: 0.4, stale: false }]
    function state() {
        var v = { position: { value: { lat: 38.962, lon: -76.468 }, stale: false }, sog_knots: { value: 6.2 },
                  cog_true_deg: { value: 35 }, orientation: { deg: 35, source: "cog" }, moving: true }
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat, vessel: v }))
        feed.poll()
    }

    function test_shots_data() {
        var rows = []
        ;[[800, 480], [1280, 800]].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s[0] + "x" + s[1] + "-" + p, size: s[0] + "x" + s[1], palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "display.palette": row.palette,
                   "dashboards.list": [{ id: "d1", name: "Boat", layouts: [{ cols: 31, rows: 21, tiles: [
                       { id: "b1", type: "bars", x: 20, y: 12, w: 6, h: 4, paths: ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel"] }] }] }] }
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.size })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        var p = w.dashboardPage
        p.pixelDensity = 96 / 25.4
        p.editing = true
        function shot(name) {
            wait(300)
            waitForRendering(w.contentItem)
            grabImage(w.contentItem).save(shotsDir + "/" + name + "-" + row.tag + ".png")
        }
        p.addAt = { x: 0, y: 0 }
        shot("add")
        var flick = p.dialogs.addDialog.flick
        if (p.dialogs.addDialog.card.scrolls) { flick.contentY = flick.contentHeight - flick.height; shot("add-end"); flick.contentY = 0 }
        ;["tools", "clock", "direction", "systems", "yours", "environment"].forEach(function (c) {
            p.addCategory = c
            shot("add-" + c)
        })
        p.addCategory = ""
        p.addKind("number")
        shot("values")
        p.leaveValueList()
        p.addAt = null
        p.openTile("b1")
        p.editBar("tanks.fuel.0.currentLevel")
        shot("bar")
        p.cancelDraft()
        p.editing = false
        w.page = "chart"
        w.speedDialogOpen = true
        wait(1500)
        shot("speed")
    }
}
