import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// A chart's own questions to the core: when each kind is asked, cleared, held back and thinned.
Item {
    id: top
    width: 800
    height: 480

    ChartTestWindow { id: win; chartMode: true; styleUrl: Qt.resolvedUrl("maplibre/plain.style.json") }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 480
        viewName: "dash_7_1"
        layers: ({ currents: true, tides: true, wind: true, wind_style: "barbs" })
        now: function () { return win.clockNow }
    }

    TestCase {
        name: "ChartRequests"
        when: windowShown

        function init() {
            chart.following = false
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 12
            tryVerify(function () { return chart.map.styleLoaded }, 5000)
            win.feed.clearCommands()
        }

        function test_currentArrowsByZoom_data() {
            return [{ tag: "9.99 clears", zoom: 9.99, cmd: "currents_map_clear" }, { tag: "10 asks", zoom: 10, cmd: "currents_map" }]
        }
        function test_currentArrowsByZoom(d) {
            chart.map.zoomLevel = d.zoom
            win.feed.clearCommands()
            chart.requests.askCurrentArrows()
            var sent = win.feed.sent()
            compare(sent.length, 1)
            compare(sent[0].cmd, d.cmd)
            compare(sent[0].view, "dash_7_1")
            if (d.cmd === "currents_map") {
                // The screen's box, widened by a fifth on every side.
                var nw = chart.screenToLatLon(0, 0), se = chart.screenToLatLon(800, 480)
                var w = se[1] - nw[1], h = nw[0] - se[0]
                fuzzyCompare(sent[0].west, nw[1] - w / 5, 1e-9)
                fuzzyCompare(sent[0].north, nw[0] + h / 5, 1e-9)
                fuzzyCompare(sent[0].east, se[1] + w / 5, 1e-9)
                fuzzyCompare(sent[0].south, se[0] - h / 5, 1e-9)
            }
        }

        function test_settleAfterAPan() {
            chart.map.pan(Qt.point(30, 0))
            chart.map.pan(Qt.point(30, 0))
            // Nothing goes out while the map moves; one ask per kind 400 ms after it stops.
            compare(win.feed.sent().length, 0)
            verify(chart.currentSettle.running)
            verify(chart.windSettle.running)
            compare(chart.currentSettle.interval, 400)
            H.fire(chart.currentSettle)
            H.fire(chart.windSettle)
            compare(win.feed.sent("currents_map").length, 1)
            compare(win.feed.sent("weather_map").length, 1)
            compare(H.lastSent(win.feed, "weather_map").zoom, 12)
        }

        function test_slideTimersDuringTimeDrag() {
            // The window reads these of the chart to re-ask after its own changes.
            verify(chart.currentArrowsWanted && chart.windBarbsWanted && chart.chartTideWanted)
            win.timeOffset = 600
            verify(chart.currentSlide.running && chart.windSlide.running && chart.chartTideSlide.running)
            compare(chart.currentSlide.interval, 250)
            // Moving on while they run does not restart them: at most one ask per 250 ms.
            chart.currentSlide.interval = 251
            win.timeOffset = 660
            compare(chart.currentSlide.interval, 251)
            chart.currentSlide.interval = 250
            H.fire(chart.currentSlide)
            H.fire(chart.windSlide)
            H.fire(chart.chartTideSlide)
            compare(win.feed.sent("currents_map").length, 1)
            compare(win.feed.sent("weather_map").length, 1)
            var tide = H.lastSent(win.feed, "tide_chart")
            compare(tide.view, "dash_7_1")
            fuzzyCompare(tide.lat, 47.6, 1e-9)
            verify(tide.station === undefined)
            win.timeOffset = 0
        }

        function test_barbsAreNotAskedAgainForASmallMove() {
            chart.requests.askWindBarbs()
            compare(win.feed.sent("weather_map").length, 1)
            // An answer has come.
            win.feed.setWindBarbs("dash_7_1", '{"type":"FeatureCollection","features":[]}')
            win.setState({ weather_barbs: { "dash_7_1": { seq: 4 } } })
            compare(chart.requests.windBarbsSeq, 4)
            // 5 % of the view: no new ask; 11 %: a new one.
            chart.map.pan(Qt.point(-40, 0))
            chart.requests.askWindBarbs()
            compare(win.feed.sent("weather_map").length, 1)
            chart.map.pan(Qt.point(-48, 0))
            chart.requests.askWindBarbs()
            compare(win.feed.sent("weather_map").length, 2)
            // A new minute asks in any case.
            win.clockNow += 60000
            chart.requests.askWindBarbs()
            compare(win.feed.sent("weather_map").length, 3)
            win.setState({})
        }

        function test_barbsHiddenWhileSquashed() {
            chart.requests.windAskedZoom = 12
            win.feed.setWindBarbs("dash_7_1", '{"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[-122.3,47.6]},"properties":{"b":10,"from":90}}]}')
            win.setState({ weather_barbs: { "dash_7_1": { seq: 9 } } })
            compare(chart.requests.windBarbsZoom, 12)
            verify(chart.styleObjects.windObjects[1].data.indexOf("Feature") > 0)
            chart.map.zoomLevel = 11.8
            verify(chart.requests.windBarbsSquashed)
            compare(JSON.parse(chart.styleObjects.windObjects[1].data).features.length, 0)
            verify(chart.windSettle.running)
            chart.map.zoomLevel = 12.5
            verify(!chart.requests.windBarbsSquashed)
            win.setState({})
        }

        function test_minuteTimersWhileWanted() {
            var r = chart.requests
            verify(r.currentMinute.running && r.windMinute.running && r.chartTideMinute.running)
            compare(r.currentMinute.interval, 60000)
            H.fire(r.currentMinute)
            H.fire(r.chartTideMinute)
            compare(win.feed.sent("currents_map").length, 1)
            compare(win.feed.sent("tide_chart").length, 1)
            chart.map.zoomLevel = 9
            verify(!r.currentMinute.running && !r.chartTideMinute.running)
            verify(r.windMinute.running)
        }

        function test_barbsHeldAfterTheChartIsShownAgain() {
            var so = chart.styleObjects
            win.page = "dashboard"
            win.page = "chart"
            verify(so.windHeld)
            win.feed.setWindBarbs("dash_7_1", '{"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[-122.3,47.6]},"properties":{"b":10,"from":90}}]}')
            chart.requests.windAskedZoom = 12
            win.setState({ weather_barbs: { "dash_7_1": { seq: 11 } } })
            compare(JSON.parse(so.windObjects[1].data).features.length, 0)
            H.fire(so.windHold)
            compare(JSON.parse(so.windObjects[1].data).features.length, 1)
            win.setState({})
        }

        function test_notShownClears() {
            win.page = "dashboard"
            H.fire(chart.currentSettle)
            H.fire(chart.windSettle)
            H.fire(chart.chartTideSettle)
            compare(win.feed.sent("currents_map_clear").length, 1)
            compare(win.feed.sent("weather_map_clear").length, 1)
            compare(win.feed.sent("tide_chart_clear").length, 1)
            win.page = "chart"
        }

        function feature(lon, lat, kn, trend) {
            return { type: "Feature", geometry: { type: "Point", coordinates: [lon, lat] }, properties: { kn: kn, trend: trend } }
        }
        function test_thinCurrents_data() {
            return [
                { tag: "the stronger of two 20 px apart", a: [2.1, "peak"], b: [0.4, "peak"], kept: [2.1] },
                { tag: "slack gives way to 0.2 kn", a: [0, "slack"], b: [0.2, "building"], kept: [0.2] },
                { tag: "50 px apart both stay", a: [2.1, "peak"], b: [0.4, "peak"], apart: 50, kept: [2.1, 0.4] },
            ]
        }
        function test_thinCurrents(d) {
            var px = d.apart || 20
            var p1 = chart.screenToLatLon(400, 240), p2 = chart.screenToLatLon(400 + px, 240)
            var doc = { type: "FeatureCollection", name: "kept", features: [feature(p2[1], p2[0], d.b[0], d.b[1]), feature(p1[1], p1[0], d.a[0], d.a[1]),
                                                                           { type: "Feature", properties: { kn: 9 } }] }
            var out = JSON.parse(chart.requests.thinCurrents(JSON.stringify(doc)))
            compare(out.name, "kept")
            compare(out.features.map(function (f) { return f.properties.kn }), d.kept)
        }
        function test_thinCurrentsPassesTextThrough() {
            compare(chart.requests.thinCurrents(""), "")
            compare(chart.requests.thinCurrents("not json"), "not json")
            compare(chart.requests.thinCurrents('{"a":1}'), '{"a":1}')
        }

        function test_chartTideSteps() {
            win.setState({ chart_tide: { "dash_7_1": { height_m: 1.234, station: "Seattle" } } })
            verify(chart.requests.labelTideOn)
            fuzzyCompare(chart.requests.areaTide, 1.23, 1e-9)
            fuzzyCompare(chart.requests.labelTide, 1.23, 1e-9)
            // While the time is dragged the soundings keep their height; they catch up after.
            win.timeSliding = true
            win.setState({ chart_tide: { "dash_7_1": { height_m: 2.0, station: "Seattle" } } })
            fuzzyCompare(chart.requests.areaTide, 2.01, 1e-9)
            fuzzyCompare(chart.requests.labelTide, 1.23, 1e-9)
            win.timeSliding = false
            fuzzyCompare(chart.requests.labelTide, 2.01, 1e-9)
            win.setState({})
        }
    }
}
