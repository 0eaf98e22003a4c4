import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// Screen geometry of a chart view, checked against Web Mercator worked out here.
Item {
    id: top
    width: 1100
    height: 600

    ChartTestWindow { id: win; width: 800; height: 480 }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 480
        viewName: "dash_1_2"
    }

    TestCase {
        name: "ChartGeometry"
        when: windowShown

        function setCamera(lat, lon, zoom, bearing) {
            chart.following = false
            chart.map.coordinate = [lat, lon]
            chart.map.zoomLevel = zoom
            chart.mapBearing = bearing || 0
        }

        function test_screenPointsAgreeWithMercator_data() {
            return [
                { tag: "north up", lat: 47.6, lon: -122.3, zoom: 12, bearing: 0 },
                { tag: "turned 90", lat: 47.6, lon: -122.3, zoom: 12, bearing: 90 },
                { tag: "turned 237", lat: -33.9, lon: 151.2, zoom: 15.4, bearing: 237 },
                { tag: "date line", lat: 10, lon: 179.99, zoom: 9, bearing: 30 },
            ]
        }
        function test_screenPointsAgreeWithMercator(d) {
            setCamera(d.lat, d.lon, d.zoom, d.bearing)
            var world = 512 * Math.pow(2, d.zoom)
            // A point 100 px right of the middle on the screen, north up, is 100/world of the
            // world east; turned, it lies along the turned axis.
            var p = chart.screenToLatLon(500, 240)
            var b = d.bearing * Math.PI / 180
            compare(H.mercX(p[1]) - H.mercX(d.lon), 100 * Math.cos(b) / world, 1e-12)
            compare(H.mercY(p[0]) - H.mercY(d.lat), 100 * Math.sin(b) / world, 1e-12)
            // And back again, wherever the point is.
            var pts = [[0, 0], [800, 480], [123.5, 401.25]]
            for (var i = 0; i < pts.length; ++i) {
                var ll = chart.screenToLatLon(pts[i][0], pts[i][1])
                var back = chart.latLonToScreen(ll[0], ll[1])
                fuzzyCompare(back.x, pts[i][0], 1e-6)
                fuzzyCompare(back.y, pts[i][1], 1e-6)
            }
            var mid = chart.latLonToScreen(d.lat, d.lon)
            fuzzyCompare(mid.x, 400, 1e-6)
            fuzzyCompare(mid.y, 240, 1e-6)
        }

        function test_metresPerPixel() {
            setCamera(60, 5, 10)
            // At 60° a pixel covers half of what it does at the equator.
            var equator = 40075016.686 / (512 * 1024)
            fuzzyCompare(chart.metresPerPixel(60), equator / 2, 1e-9)
            // Against the Mercator scale: 1 px north of the middle is metresPerPixel metres.
            var p = chart.screenToLatLon(400, 239)
            fuzzyCompare((p[0] - 60) * 111320 * 0 + (p[0] - 60) * Math.PI / 180 * 6378137, chart.metresPerPixel(60), 1e-3)
            fuzzyCompare(chart.pixelsBetween([60, 5], [60, 5 + 0.01]), 0.01 * 111320 * 0.5 / chart.metresPerPixel(60), 1e-9)
        }

        function test_viewCornersAcrossTheDateLine() {
            // 20° wide on an 800 px map: zoom log2(800 * 360 / (20 * 512)).
            setCamera(0, 180, Math.log(800 * 360 / (20 * 512)) / Math.LN2)
            var c = chart.viewCorners()
            fuzzyCompare(c[0][1], 170, 1e-6)
            fuzzyCompare(c[1][1], 190, 1e-6)
            fuzzyCompare(c[2][1], 170, 1e-6)
            fuzzyCompare(c[3][1], 190, 1e-6)
            verify(c[0][0] > 0 && c[2][0] < 0)
            // The whole world across: mid − 180 and mid + 180.
            chart.height = 800
            setCamera(0, 20, 1)
            c = chart.viewCorners()
            fuzzyCompare(c[0][1], -160, 1e-6)
            fuzzyCompare(c[1][1], 200, 1e-6)
            fuzzyCompare(c[2][1], -160, 1e-6)
            fuzzyCompare(c[3][1], 200, 1e-6)
            chart.height = 480
        }

        function test_showAt() {
            setCamera(10, 10, 8)
            chart.showAt(NaN, 3, 10)
            compare(chart.map.coordinate[0], 10)
            chart.showAt(40, 3, 0)
            compare(chart.map.zoomLevel, 8)
            chart.showAt(40, 3, 0.001)
            compare(chart.map.zoomLevel, 20)
            chart.showAt(40, 3, 10)
            fuzzyCompare(chart.metresPerPixel(40), 10, 1e-6)
            compare(chart.mapBearing, 0)
        }

        function test_minZoom_data() {
            return [{ tag: "512", w: 512, min: 1 }, { tag: "1024", w: 1024, min: 1 }, { tag: "4096", w: 4096, min: 3 }]
        }
        function test_minZoom(d) {
            chart.width = d.w
            compare(chart.minZoom, d.min)
            chart.map.zoomLevel = 0.2
            compare(chart.map.zoomLevel, d.min)
            chart.width = 800
        }

        function test_sizesAndLayerChoices() {
            chart.width = 339; chart.height = 240
            verify(!chart.wideEnough)
            chart.width = 340
            verify(chart.wideEnough)
            chart.roomHeight = 323
            verify(!chart.timelineRoom)
            chart.roomHeight = 324
            verify(chart.timelineRoom)
            chart.width = 800; chart.height = 480; chart.roomHeight = Qt.binding(function () { return chart.height })
            win.setState({}, { "map.ais": true })
            chart.layers = { ais: false }
            verify(!chart.shipsLayerOn)
            chart.layers = { ais: null }
            verify(chart.shipsLayerOn)
            chart.layers = {}
        }

        function test_bringIntoView() {
            setCamera(47.6, -122.3, 12)
            chart.following = true
            // 41 px inside the free area (the upper half without a side panel): nothing moves.
            var ll = chart.screenToLatLon(41, 41)
            chart.bringIntoView(ll[0], ll[1])
            verify(chart.following)
            compare(chart.map.coordinate[0], 47.6)
            // Below the upper half: the place moves to the free area's middle, following stops.
            ll = chart.screenToLatLon(600, 400)
            chart.bringIntoView(ll[0], ll[1])
            verify(!chart.following)
            var p = chart.latLonToScreen(ll[0], ll[1])
            fuzzyCompare(p.x, 400, 1e-6)
            fuzzyCompare(p.y, 120, 1e-6)
        }
    }
}
