import QtQuick
import QtTest
import Navorin
import NavorinTest

// A setting the core's state does not hold (yet) reads as the default of the core's settings
// schema: a schema whose defaults all differ from the registry's reaches the window, the chart,
// the time bar, the dashboard and its tiles.
TestCase {
    id: test
    name: "SettingDefaults"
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
    Component { id: barComponent; TimeBar {} }

    // Every default here differs from the registry's own.
    readonly property var changed: ({
        "display.brightness": 70, "boat.safety_depth": 8, "display.palette": "night", "units.depth": "feet",
        "units.speed": "kmh", "units.fuel": "liters", "units.time": "24h", "units.temperature": "celsius",
        "alarms.ships_distance": 1852, "display.time_return_minutes": 2, "alarms.sound": false,
        "map.ais": false, "map.tides": true, "map.wind_drawn": false, "map.wind_model": "gfs",
        "display.show_zoom": true, "map.orientation": "course_up", "dashboards.signalk_names": true,
        "dashboards.offsets": "{\"d1\":[0,1]}", "dashboards.remembered": "{\"number\":{\"label\":\"Log\"}}",
        "app.notice_accepted": true, "connections.boat_wifi_asked": true
    })

    // Before the bridge is made, which reads the schema once.
    function initTestCase() {
        var doc = JSON.parse(feed.coreSchema())
        for (var key in changed) {
            var def = doc.settings.filter(function (d) { return d.key === key })[0]
            verify(def, "the core's schema has " + key)
            verify(def["default"] !== changed[key], key + " differs from the registry's default")
            def["default"] = changed[key]
        }
        feed.setSchema(JSON.stringify(doc))
    }

    function open() {
        var values = { "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 12, rows: 8,
                           tiles: [{ id: "a", type: "anchor", x: 0, y: 0, w: 4, h: 4 }] }] }] }
        feed.setState(JSON.stringify({ settings: { ready: true, values: values } }))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: "800x480" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        return w
    }

    function test_theSchemaDefaultsReachTheWindow() {
        var w = open()
        compare(w.brightness, 0.7)
        compare(w.safetyDepth, 8)
        compare(Theme.palette, "night")
        compare(w.depthUnit, "feet")
        compare(w.speedUnit, "kmh")
        compare(w.fuelUnit, "liters")
        compare(w.timeSetting, "24h")
        compare(w.dashboardPage.fahrenheit, false)
        compare(w.timeState.idle.interval, 2 * 60000)
        compare(w.setting("alarms.ships_distance"), 1852)
        compare(w.shipsLayerOn, false)
        compare(w.tidesLayerOn, true)
        compare(w.windDrawn, false)
        compare(w.windModel, "gfs")
        // A fallback given still stands before the schema's default.
        compare(w.setting("units.depth", "fathoms"), "fathoms")

        var bar = createTemporaryObject(barComponent, w.contentItem, { app: w, core: feed.bridge, width: 800, height: 84 })
        verify(bar)
        compare(bar.shipsDistance, 1852)

        tryCompare(w.dashboardPage.tileRepeater, "count", 1)
        var anchor = w.dashboardPage.tileRepeater.itemAt(0).item
        tryCompare(anchor, "soundOn", false)

        var page = w.dashboardPage
        compare(page.signalkNames, true)
        compare(page.board.offsets, { d1: [0, 1] })
        compare(page.remembered.number.label, "Log")
        compare(w.firstRunNotice.accepted, true)
        compare(w.boatWifiAsk.noticeAccepted, true)
        compare(w.boatWifiAsk.asked, true)
        compare(w.mapCredit.showZoom, true)
        w.page = "chart"
        tryVerify(function () { return !!w.chartView })
        compare(w.chartView.courseUp, true)

        // A value the time bar cannot use gives way to the schema's default, not a number of its own.
        feed.setState(JSON.stringify({ settings: { ready: true, values: { "display.time_return_minutes": 0 } } }))
        feed.poll()
        tryCompare(w.timeState.idle, "interval", 2 * 60000)
    }
}
