import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the chart page over a scripted state (the boat, ships, a route being followed, a
// danger ahead, a tide card), day and night, at three sizes. Not part of the test run: run as
//   NAVORIN_SHOTS=<dir> NAVORIN_SHOTS_DATA=<data dir> navorin_qml_test -input qml/tests/shots/ChartPageShots.qml
// with <dir>/style.json the prepared style of a chart of Annapolis (the program writes it).
TestCase {
    id: test
    name: "ChartPageShots"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: "file://" + shotsDir + "/style.json"
            fixedContours: [0, 1.8, 3.6, 5.4, 9.1, 10.9, 18.2, 36.5]
            osmStyleUrl: ""
            blankStyleUrl: ""
            bench: false
            benchMode: "panzoom"
            scripted: true
            startView: "38.955,-76.455,13"
        }
    }
    // The tap card is a later piece of the window; here a plain card hosts its tide graph.
    Component {
        id: tideCard
        Rectangle {
            property var app
            radius: 12
            color: Theme.c("#ffffff")
            border.color: Theme.c("#33000000")
            Text { x: 12; y: 10; text: "Tide · Annapolis, Severn River"; font.pixelSize: 16; font.bold: true; color: Theme.c("#1b1f24") }
            TideGraph { window: parent.app; tide: parent.app.tide; x: 8; y: 36; width: parent.width - 16; height: 170 }
        }
    }

    Component {
        id: shipCard
        Rectangle {
            property var app
            radius: 12
            color: Theme.c("#ffffff")
            border.color: Theme.c("#33000000")
            height: section.height + 16
            ShipSection { id: section; window: parent.app; ship: parent.app.core.shipList[0]; x: 8; y: 8; width: parent.width - 16 }
        }
    }

    function doc(palette) {
        var now = Date.now() / 1000
        var curve = [], turns = []
        for (var t = now - 86400; t <= now + 86400; t += 600)
            curve.push([t, 0.45 + 0.35 * Math.sin((t - now) / 44712 * 2 * Math.PI)])
        for (var k = -2; k <= 2; ++k) {
            turns.push({ unix: now + 44712 / 4 + k * 44712, height_m: 0.8, high: true })
            turns.push({ unix: now + 3 * 44712 / 4 + k * 44712, height_m: 0.1, high: false })
        }
        var ferry = { mmsi: 366999001, name: "TEST FERRY", kind: "Passenger", doing: "Under way using engine", cpa_m: 555.6, tcpa_s: 240,
                      distance_m: 1852, bearing_deg: 72, sog_knots: 14.2, cog_deg: 250, heading_deg: 252, alarm: "close",
                      position: { lat: 38.962, lon: -76.435 }, age_s: 4, length_m: 62, beam_m: 14, class: "A", call_sign: "WDF1234" }
        return {
            settings: { values: { "display.palette": palette, "map.tides": true, "units.time": "24h" } },
            vessel: { position: { value: { lat: 38.948, lon: -76.462 }, stale: false }, sog_knots: { value: 6.2 },
                      orientation: { deg: 35, source: "heading" }, moving: true },
            connections: [{ id: "c1", label: "Boat GPS", status: "receiving", data: ["position"] }],
            charts: { installed_count: 1, indicator: "green", indicator_text: "Up to date, checked today" },
            ships: [ferry, { mmsi: 367000002, name: "SEA DOG", position: { lat: 38.97, lon: -76.47 }, still: true, age_s: 30 }],
            alarm: { sounding: true, ships: [366999001] },
            route: { waypoints: [[38.948, -76.462], [38.965, -76.44], [38.99, -76.40]], legs: [{ distance_m: 2600 }, { distance_m: 4300 }],
                     following: true, next: 1, to_next: { distance_m: 2400, bearing_deg: 52 }, next_eta_s: 1380, final_eta_s: 3900,
                     remaining_m: 6700, vmg_knots: 5.8, next_fuel_l: 3.1, final_fuel_l: 9.4 },
            ahead: { active: true, alert: true, warning: "Rock awash 0.3 nm ahead, in 2 minutes", can_ack: true, sounding: true,
                     hazards: [{ key: "r1", kind: "rock", lat: 38.952, lon: -76.455, seconds: 125, acked: false }], length_m: 1852, half_width_m: 80 },
            tide: { seq: 1, lat: 38.975, lon: -76.48, stations: [{ id: "8575512", name: "Annapolis", lat: 38.983, lon: -76.48 }], chosen: "8575512",
                    curve: curve, turns: turns, height_m: 0.45 }
        }
    }

    function test_shots_data() {
        var rows = []
        ;[[1280, 800], [800, 480], [600, 960]].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s[0] + "x" + s[1] + "-" + p, w: s[0], h: s[1], palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        feed.setState(JSON.stringify(doc(row.palette)))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.w + "x" + row.h })
        verify(w)
        w.tapAt = [38.975, -76.48]
        tryCompare(w.contentItem, "width", row.w)
        var card = createTemporaryObject(tideCard, w.contentItem, { app: w })
        card.width = Qt.binding(function () { return Math.min(420, w.stage.width - 24) })
        card.height = 220
        card.x = Qt.binding(function () { return w.stage.x + w.stage.width - card.width - 12 })
        card.y = Qt.binding(function () { return w.stage.y + w.stage.height - card.height - 12 })
        card.z = 3
        if (row.w >= 1280) {
            var ships = createTemporaryObject(shipCard, w.contentItem, { app: w })
            ships.width = 380
            ships.x = Qt.binding(function () { return w.stage.x + 12 })
            ships.y = Qt.binding(function () { return w.stage.y + w.stage.height - ships.height - 12 })
            ships.z = 3
        }
        wait(3500)
        grabImage(w.contentItem).save(shotsDir + "/chart-" + row.tag + ".png")
        // The layers card, the wind key and the timeline strip, opened.
        w.layersOpen = true
        w.windStyleOpen = true
        w.openTimeBar()
        feed.setState(JSON.stringify(Object.assign(doc(row.palette), { settings: { values: { "display.palette": row.palette, "map.tides": true, "map.wind": true } } })))
        feed.poll()
        wait(800)
        grabImage(w.contentItem).save(shotsDir + "/chart-" + row.tag + "-layers.png")
    }
}
