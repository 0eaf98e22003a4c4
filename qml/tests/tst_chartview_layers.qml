import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H

// The sources a chart adds over the chart style, the wind barb layers, the wind colour pictures
// and the plain chart.
Item {
    id: top
    width: 800
    height: 480

    TestStyles { id: maker }
    ChartTestWindow {
        id: win
        chartMode: true
        styleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
        chartset: ({ layers: [{ id: "soundg", type: "symbol" }, { id: "depare", type: "fill" }, { id: "lights", type: "symbol" }] })
    }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 480
        viewName: "dash_2_5"
        layers: ({ wind: false })
        now: function () { return win.clockNow }
    }

    TestCase {
        name: "ChartLayers"
        when: windowShown

        function initTestCase() {
            win.chartStyles = maker.make(win.feed.env("TMPDIR") || "/tmp", "/tmp")
            tryVerify(function () { return chart.map.styleLoaded }, 5000)
        }
        function init() {
            chart.following = false
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 12
            chart.layers = { wind: false }
            win.setState({})
        }
        function features(text) { return JSON.parse(text).features }

        function test_markers() {
            win.setState({ markers: [{ lat: 1, lon: 2, name: "a", icon: "fish", shown: true },
                                     { lat: 3, lon: 4, name: "b", icon: "", shown: true },
                                     { lat: 5, lon: 6, name: "c", icon: "rock", shown: false },
                                     { name: "no place", icon: "fish" }, { lat: "x", lon: 3 }] })
            var f = features(chart.styleObjects.markersJson)
            compare(f.length, 2)
            compare(f[0].properties.icon, "fish")
            compare(f[0].geometry.coordinates, [2, 1])
            compare(f[1].properties.icon, "marker")
        }

        // The ships' names on the chart stand out at dusk and night: their dimmed dark ink came
        // out 2.4:1 on the night's water.
        function test_shipNamesStandOutAtDuskAndNight_data() { return [{ tag: "dusk" }, { tag: "night" }] }
        function test_shipNamesStandOutAtDuskAndNight(d) {
            var was = Theme.styles
            Theme.styles = win.chartStyles
            win.palette = d.tag
            var paint = chart.styleObjects.shipNames.paint
            var ink = Qt.color(paint["text-color"])
            var onHalo = Theme.contrast(ink, Qt.color(paint["text-halo-color"]))
            var onWater = Theme.contrast(ink, Qt.color(win.chartStyles.colour("#86b6e0", d.tag, false)))
            win.palette = "day"
            Theme.styles = was
            verify(onHalo >= 4.5, paint["text-color"] + " on its halo " + onHalo.toFixed(2) + ":1")
            verify(onWater >= 4.5, paint["text-color"] + " on shallow water " + onWater.toFixed(2) + ":1")
        }

        function test_shipsFollowTheTilesOwnChoice() {
            win.setState({ ships: [{ mmsi: 1, name: "A", position: { lat: 47.6, lon: -122.3 } }] }, { "map.ais": true })
            compare(features(chart.styleObjects.aisSource.currentData()).length, 1)
            chart.layers = { ais: false, wind: false }
            compare(features(chart.styleObjects.aisSource.currentData()).length, 0)
        }

        function test_barbLayersComeOnceAndStay() {
            verify(!chart.styleObjects.windLayersAdded)
            chart.layers = { wind: true, wind_style: "barbs" }
            tryVerify(function () { return chart.styleObjects.windLayersAdded })
            compare(chart.styleObjects.barbImagesAdded, 42)
            verify(chart.windSettle.running)
            chart.layers = { wind: false }
            verify(chart.styleObjects.windLayersAdded)
            compare(chart.styleObjects.barbImagesAdded, 42)
        }

        function barbsAnswer(seq, west, south, east, north) {
            win.feed.setWindSpeeds(2, 2, 40)
            var views = {}
            views["dash_2_5"] = { seq: seq, speeds: { cols: 2, rows: 2, west: west, south: south, east: east, north: north } }
            win.setState({ weather_barbs: views })
        }
        function test_windColoursSwapOnlyForANewPlace() {
            chart.layers = { wind: true, wind_style: "colors" }
            var so = chart.styleObjects
            verify(so.windColorsWanted && so.windPlain)
            barbsAnswer(1, -123, 47, -122, 48)
            // A new place goes into the hidden picture; it shows after the swap timer.
            compare(so.windColorsShown, 0)
            verify(chart.windColorsSwap.running)
            compare(chart.windColorsB.coordinates, [[-123, 48], [-122, 48], [-122, 47], [-123, 47]])
            verify(chart.windColorsB.url !== so.styles.windColorsNone())
            H.fire(chart.windColorsSwap)
            compare(so.windColorsShown, 1)
            // The same box again (the time moved): the shown picture takes the new file in place.
            var before = chart.windColorsB.url
            barbsAnswer(2, -123, 47, -122, 48)
            verify(!chart.windColorsSwap.running)
            compare(so.windColorsShown, 1)
            verify(chart.windColorsB.url !== before)
            // Barbs only: both pictures clear at once, the chart's detail is back.
            chart.layers = { wind: true, wind_style: "barbs" }
            verify(!so.windPlain)
            compare(chart.windColorsA.url, so.styles.windColorsNone())
            compare(chart.windColorsB.url, so.styles.windColorsNone())
            compare(so.windHiders["soundg"].layout.visibility, "visible")
            win.setState({})
        }

        function test_plainChartHidesAllButTheKeptLayers() {
            var so = chart.styleObjects
            // Hiders for the chart set's layers outside the kept list, and the world's lake names.
            verify(so.windHiders["soundg"] !== undefined)
            verify(so.windHiders["lights"] !== undefined)
            verify(so.windHiders["world-lake-names"] !== undefined)
            verify(so.windHiders["depare"] === undefined)
            // A new set's layers get hiders once.
            var first = so.windHiders["soundg"]
            win.chartset = { layers: [{ id: "soundg", type: "symbol" }, { id: "marks", type: "symbol" }] }
            verify(so.windHiders["soundg"] === first)
            verify(so.windHiders["marks"] !== undefined)
            chart.layers = { wind: true, wind_style: "colors" }
            compare(so.windHiders["marks"].layout.visibility, "none")
            // No coverage veil or tide stations on the plain chart, and no current arrows.
            win.tideStationsJson = '{"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[0,0]},"properties":{"name":"T"}}]}'
            chart.layers = { wind: true, wind_style: "colors", tides: true, currents: true }
            verify(so.windPlain)
            compare(features(so.tideSource.data).length, 0)
            compare(features(so.veilSource.data).length, 0)
            verify(!chart.requests.currentArrowsWanted)
            chart.layers = { wind: false, tides: true }
            compare(so.windHiders["marks"].layout.visibility, "visible")
            compare(features(so.tideSource.data).length, 1)
            win.tideStationsJson = ""
            win.chartset = ({ layers: [{ id: "soundg", type: "symbol" }, { id: "depare", type: "fill" }, { id: "lights", type: "symbol" }] })
        }
    }
}
