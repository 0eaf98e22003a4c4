import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../tests"
import "../tests/harness.js" as H

// The compiled NOAA chart of Annapolis in a chart view, with the boat, AIS targets, a route and
// a danger ahead from a scripted state, in each palette and in feet. The pictures are saved
// for a person to look at; the test checks that each shows what it should.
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
        chartStyles: top.folder !== "" ? maker.make(top.folder, top.folder) : null
        readonly property var prepared: chartStyles ? chartStyles.prepare("US4MD81M") : ({})
        styleUrl: chartStyles && prepared.url ? chartStyles.repaint(prepared.url, palette) : ""
        chartset: prepared.layers ? prepared : ({ layers: [] })
        boatIcon: chartStyles ? chartStyles.boatIcon("#e0201b", "#ffffff", "boat-red-" + palette) : ""
        boatIconStale: chartStyles ? chartStyles.boatIcon("#8a8f98", "#ffffff", "boat-stale-" + palette) : ""
    }
    ChartView {
        id: chart
        window: win
        width: 1024
        height: 640
        Component.onCompleted: win.shownChart = chart
    }

    TestCase {
        name: "ChartPictures"
        when: windowShown

        readonly property real lat: 38.9700
        readonly property real lon: -76.4650

        function ship(mmsi, name, dLat, dLon, cog, alarm) {
            return { mmsi: mmsi, name: name, position: { lat: lat + dLat, lon: lon + dLon }, cog_deg: cog, heading_deg: cog,
                     still: false, alarm: alarm ? "close" : "",
                     vector_end: { lat: lat + dLat + 0.004 * Math.cos(cog * Math.PI / 180), lon: lon + dLon + 0.005 * Math.sin(cog * Math.PI / 180) } }
        }
        function scene(palette, depthUnit) {
            win.palette = palette
            var v = H.vessel(lat, lon, 20, 6)
            v.cog_line_end = { lat: lat + 0.05, lon: lon + 0.02 }
            v.cog_vector_end = { lat: lat + 0.009, lon: lon + 0.004 }
            win.setState({
                vessel: v,
                ships: [ship(366001, "OSPREY", 0.008, 0.012, 200, false), ship(366002, "BAY TRADER", -0.006, 0.018, 320, true),
                        ship(366003, "CLIPPER", 0.014, -0.004, 95, false)],
                route: { waypoints: [[lat - 0.004, lon - 0.012], [lat + 0.002, lon - 0.006], [lat + 0.012, lon + 0.002], [lat + 0.02, lon + 0.014]], following: false },
                ahead: { active: true, alert: true, length_m: 1852, half_width_m: 60,
                         hazards: [{ lat: lat + 0.009, lon: lon + 0.0045, acked: false, seconds: 185 }] }
            }, { "display.palette": palette, "units.depth": depthUnit || "metres", "boat.safety_depth": 3 })
        }
        function shoot(name) {
            var saved = false
            chart.grabToImage(function (result) {
                saved = result.saveToFile(top.folder + "/" + name + ".png")
            })
            tryVerify(function () { return saved }, 5000)
            var img = grabImage(chart)
            return img
        }
        // Pixels near a colour in a grid over the picture.
        function count(img, day, tol) {
            var c0 = Qt.color(chart.keep(day))
            var r = c0.r * 255, g = c0.g * 255, b = c0.b * 255
            var n = 0
            for (var x = 2; x < 1024; x += 3)
                for (var y = 2; y < 640; y += 3) {
                    var c = img.pixel(x, y)
                    if (Math.abs(c.r * 255 - r) <= tol && Math.abs(c.g * 255 - g) <= tol && Math.abs(c.b * 255 - b) <= tol)
                        ++n
                }
            return n
        }

        function test_pictures_data() {
            return [
                { tag: "day", palette: "day" },
                { tag: "dusk", palette: "dusk" },
                { tag: "night", palette: "night" },
                { tag: "feet", palette: "day", unit: "feet" },
            ]
        }
        function test_pictures(d) {
            verify(top.folder !== "", "NAVORIN_PICTURE_FOLDER names the folder with the compiled chart")
            verify(win.styleUrl !== "", "the chart's style was prepared")
            if (!chart.styleObjects.restyle.on) {
                chart.styleObjects.restyleChart(true)
                chart.styleObjects.addWindHiders()
            }
            scene(d.palette, d.unit)
            chart.startDone = true
            chart.following = false
            chart.map.coordinate = [lat + 0.006, lon]
            chart.map.zoomLevel = 14.2
            tryVerify(function () { return chart.map.styleLoaded }, 10000)
            wait(2500)
            var img = shoot("chart-" + d.tag)
            // The boat's course line (red, kept), the route (blue, kept) and the corridor's ring.
            verify(count(img, "#e0201b", 30) > 20, "own ship and course line")
            verify(count(img, "#1d4ed8", 30) > 20, "route line")
            verify(count(img, "#d92d20", 30) > 5, "the danger's ring and countdown")
            verify(count(img, "#138a3d", 40) > 5, "AIS ships")
        }
    }
}
