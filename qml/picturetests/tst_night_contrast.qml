import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../tests"
import "../tests/harness.js" as H

// At night the marks a sailor steers by stand out on dark water: the own ship's arrow, the
// route, an alarming ship and the brackets of a watched ship. Measured on the pixels of the
// real chart of Annapolis, as a contrast ratio against the water beside each mark.
Item {
    id: top
    width: 1024
    height: 640

    readonly property string folder: win.feed.env("NAVORIN_PICTURE_FOLDER")
    TestStyles { id: maker }
    ChartTestWindow {
        id: win
        width: 1024
        height: 640
        chartMode: true
        palette: "night"
        chartStyles: top.folder !== "" ? maker.make(top.folder, top.folder) : null
        readonly property var prepared: chartStyles ? chartStyles.prepare("US4MD81M") : ({})
        styleUrl: chartStyles && prepared.url ? chartStyles.repaint(prepared.url, palette) : ""
        chartset: prepared.layers ? prepared : ({ layers: [] })
        // As the window makes them.
        boatIcon: chartStyles ? chartStyles.boatIcon(Theme.keep("#e0201b"), Theme.vivid("#ffffff"), "boat-red-" + palette) : ""
        boatIconStale: chartStyles ? chartStyles.boatIcon(Theme.keep("#8a8f98"), Theme.vivid("#ffffff"), "boat-stale-" + palette) : ""
        property var watchedShips: [366002]
        property var watchedViews: ships
        property var openWatch: null
        readonly property var ships: [{ mmsi: 366002, name: "BAY TRADER", position: { lat: 38.9620, lon: -76.4560 }, cog_deg: 320,
                                        heading_deg: 320, still: false, alarm: "close" }]
    }
    ChartView {
        id: chart
        window: win
        width: 1024
        height: 640
        Component.onCompleted: win.shownChart = chart
    }

    TestCase {
        name: "NightContrast"
        when: windowShown

        readonly property real lat: 38.9700
        readonly property real lon: -76.4650

        function luminance(c) {
            function lin(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function ratio(a, b) {
            var la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        // The best contrast between the mark's pixels (within r of p) and the water at w.
        function contrastAt(img, p, r, w) {
            var water = img.pixel(w.x, w.y)
            var best = 1
            for (var dx = -r; dx <= r; ++dx)
                for (var dy = -r; dy <= r; ++dy)
                    best = Math.max(best, ratio(img.pixel(Math.round(p.x + dx), Math.round(p.y + dy)), water))
            return best
        }

        // A pixel in one of the chart's depth area colours at night.
        function isDepthArea(c) {
            return ["#86b6e0", "#aacdea", "#cfe2f2", "#f4f8fb"].some(function (d) {
                var w = Qt.color(chart.c(d))
                return Math.abs(c.r - w.r) < 0.03 && Math.abs(c.g - w.g) < 0.03 && Math.abs(c.b - w.b) < 0.03
            })
        }

        function test_marksStandOutAtNight() {
            verify(top.folder !== "", "NAVORIN_PICTURE_FOLDER names the folder with the compiled chart")
            verify(win.styleUrl !== "", "the chart's style was prepared")
            Theme.styles = win.chartStyles
            Theme.palette = "night"
            try {
                if (!chart.styleObjects.restyle.on) {
                    chart.styleObjects.restyleChart(true)
                    chart.styleObjects.addWindHiders()
                }
                var v = H.vessel(lat, lon, 20, 6)
                win.setState({
                    vessel: v,
                    ships: win.ships,
                    alarm: { sounding: true, ships: [366002] },
                    route: { waypoints: [[lat - 0.012, lon - 0.012], [lat - 0.012, lon + 0.012]], following: false }
                }, { "display.palette": "night", "boat.safety_depth": 3 })
                chart.startDone = true
                chart.following = false
                chart.map.coordinate = [lat - 0.004, lon]
                chart.map.zoomLevel = 14.2
                tryVerify(function () { return chart.map.styleLoaded }, 10000)
                // Until the chart's tiles are drawn the map shows only its background: wait for
                // depth areas at every point the marks are measured against.
                var boat = chart.latLonToScreen(lat, lon)
                var leg = chart.latLonToScreen(lat - 0.012, lon - 0.006)
                var ship = chart.latLonToScreen(38.9620, -76.4560)
                var waters = [Qt.point(boat.x + 40, boat.y), Qt.point(leg.x, leg.y + 30), Qt.point(ship.x - 45, ship.y)]
                var img = null
                tryVerify(function () {
                    img = grabImage(chart)
                    return waters.every(function (w) { return isDepthArea(img.pixel(w.x, w.y)) })
                }, 15000, "the chart is drawn under the marks")
                // The ships' layer is drawn with the tiles' symbols: wait for the ship's pixels too.
                tryVerify(function () { img = grabImage(chart); return contrastAt(img, ship, 10, waters[2]) >= 3 }, 5000, "the alarming ship")
                var saved = false
                tryVerify(function () {
                    chart.grabToImage(function (result) { saved = result.saveToFile(top.folder + "/night-contrast.png") })
                    return true
                })
                tryVerify(function () { return saved }, 5000)
                // Water is dark at night: the test means something only there.
                verify(luminance(img.pixel(boat.x + 40, boat.y)) < 0.05, "night water beside the boat")
                verify(contrastAt(img, boat, 14, Qt.point(boat.x + 40, boat.y)) >= 3, "the own ship's arrow")
                verify(contrastAt(img, leg, 5, Qt.point(leg.x, leg.y + 30)) >= 3, "the route line")
                verify(contrastAt(img, Qt.point(ship.x - 27, ship.y - 27), 3, Qt.point(ship.x - 45, ship.y)) >= 3,
                       "the watched ship's brackets")
            } finally {
                Theme.palette = "day"
                Theme.styles = null
            }
        }
    }
}
