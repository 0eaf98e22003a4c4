import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../harness.js" as H
import "../data/AnnapolisSky.js" as Annapolis

// The real window's Dashboard page at 800×480 and 1280×800 with a board of the sky, direction, wind,
// position, current and tide-times tiles, in each palette, over the core's own sky answers for
// a boat off Annapolis. Not part of the test run:
//   TZ=America/New_York NAVORIN_SHOTS=OUT build/qml/navorin_qml_test -input qml/tests/shots/BoardShots.qml
TestCase {
    id: test
    name: "BoardShots"
    when: windowShown
    readonly property string shotsDir: feed.env("NAVORIN_SHOTS")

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

    readonly property var tiles: [
        { id: "t1", type: "sun", x: 0, y: 0, w: 3, h: 3, zone: "boat" },
        { id: "t2", type: "sunpath", x: 3, y: 0, w: 3, h: 3, zone: "boat" },
        { id: "t3", type: "moon", x: 6, y: 0, w: 3, h: 3, zone: "boat" },
        { id: "t4", type: "position", shape: "dm", x: 9, y: 0, w: 3, h: 3 },
        { id: "t5", type: "direction", path: "navigation.headingTrue", also: "navigation.courseOverGroundTrue", shape: "rose", x: 0, y: 3, w: 3, h: 3 },
        { id: "t6", type: "wind", source: "apparent", shape: "dial", x: 3, y: 3, w: 3, h: 3 },
        { id: "t7", type: "current", x: 6, y: 3, w: 3, h: 3 },
        { id: "t8", type: "tidetimes", x: 9, y: 3, w: 3, h: 3 },
        { id: "t9", type: "daylight", x: 0, y: 6, w: 6, h: 2, zone: "boat" },
        { id: "t10", type: "sunpath", x: 6, y: 6, w: 3, h: 2, zone: "boat" }
    ]
    function value(path, kind, x) { return { path: path, name: path, "short": "", kind: kind, value: x, stale: false } }
    function rad(deg) { return deg * Math.PI / 180 }

    function test_shots_data() {
        var rows = []
        ;["800x480", "1280x800"].forEach(function (size) {
            ;["day", "dusk", "night"].forEach(function (p) { rows.push({ tag: size + "-" + p, size: size, palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "units.time": "24h",
                       "display.palette": row.palette, "dashboards.shown": "d1",
                       "dashboards.list": [{ id: "d1", name: "Board", layouts: [{ cols: 12, rows: 8, tiles: tiles }] }] }
        var current = { name: "Tolly Point", estimated: false, kn: -1.2, slack_kn: 0.2, flood_deg: 355, ebb_deg: 190,
                        at: Annapolis.tide.at, next: { unix: Annapolis.tide.at + 5400, kind: "slack", kn: 0 } }
        feed.setState(JSON.stringify({
            settings: { ready: true, values: values }, sky: Annapolis.sky,
            vessel: H.vessel(Annapolis.sky.lat, Annapolis.sky.lon),
            boat_values: [value("navigation.headingTrue", "bearing", rad(212)), value("navigation.courseOverGroundTrue", "bearing", rad(230)),
                          value("environment.wind.angleApparent", "angle", rad(-40)), value("environment.wind.speedApparent", "speed", 6)],
            chart_tide: { tidetimes_d1_t8: Annapolis.tide }, current_views: { current_d1_t7: current } }))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.size })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        tryCompare(w.dashboardPage.tileRepeater, "count", tiles.length)
        wait(500)
        var done = false
        w.contentItem.grabToImage(function (r) { r.saveToFile(shotsDir + "/board-" + row.tag + ".png"); done = true })
        tryVerify(function () { return done }, 5000)
    }
}
