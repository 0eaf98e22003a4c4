import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// What a chart view draws over its map: the north marker, the own ship and the dangers ahead.
Item {
    id: top
    width: 800
    height: 480

    ChartTestWindow { id: win }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 480
        Component.onCompleted: win.shownChart = chart
    }

    TestCase {
        name: "ChartOverlays"
        when: windowShown

        function init() {
            chart.startDone = true
            win.bench = false
            chart.following = false
            chart.mapBearing = 0
            chart.width = 800
            chart.height = 480
            win.routeBarShift = 0
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 14
            win.setState({})
        }

        function test_northMarker_data() {
            return [
                { tag: "north up", b: 0, x: 400, y: 38 },
                { tag: "90", b: 90, x: 38, y: 240, nx: 9 },
                { tag: "180", b: 180, x: 400, y: 361 },
                // 480 tall, the zoom buttons stand under the clock: the marker keeps 12 px short of them.
                { tag: "270", b: 270, x: 800 - 136 - 12 - 19, y: 240 },
                { tag: "45", b: 45, x: 198, y: 38 },
                { tag: "135", b: 135, x: 279, y: 361 },
                { tag: "route bar", b: 0, shift: 70, x: 400, y: 108 },
                { tag: "small map north up", b: 0, w: 100, h: 100, x: 50, y: 38 },
                { tag: "small map south up", b: 180, w: 100, h: 100, x: 50, y: 50 },
            ]
        }
        function test_northMarker(d) {
            chart.width = d.w || 800
            chart.height = d.h || 480
            win.routeBarShift = d.shift || 0
            chart.mapBearing = d.b
            var m = chart.northMarker
            fuzzyCompare(m.x + 19, d.x, 0.5)
            fuzzyCompare(m.y + 19, d.y, 0.5)
            if (d.nx !== undefined) {
                // The "N" sits 9 px from the centre away from north.
                fuzzyCompare(m.letter.x + m.letter.width / 2 - 19, d.nx, 1e-6)
            }
            verify(m.visible)
        }
        // The "N" reads over a chart as light as itself (shallow water, by day), measured as the
        // screen check measures it: the commonest colour just round the letter is its ground.
        Component { id: lightChart; Rectangle { width: 800; height: 480; color: "#a6cbe6" } }
        Component { id: markerComponent; NorthMarker {} }
        Component { id: paintSpy; SignalSpy { signalName: "painted" } }
        function luminance(c) {
            function lin(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function letterContrast(img, r) {
            var x0 = Math.floor(r.x), y0 = Math.floor(r.y), x1 = Math.ceil(r.x + r.width) - 1, y1 = Math.ceil(r.y + r.height) - 1
            var ring = {}, best = null
            function count(x, y) { var k = String(img.pixel(x, y)); ring[k] = (ring[k] || 0) + 1 }
            for (var x = x0 - 2; x <= x1 + 2; ++x) { count(x, y0 - 2); count(x, y1 + 2) }
            for (var y = y0 - 2; y <= y1 + 2; ++y) { count(x0 - 2, y); count(x1 + 2, y) }
            for (var k in ring) if (best === null || ring[k] > ring[best]) best = k
            var lg = luminance(Qt.color(best)), most = 1
            for (y = y0; y <= y1; ++y)
                for (x = x0; x <= x1; ++x) {
                    var l = luminance(img.pixel(x, y))
                    most = Math.max(most, (Math.max(l, lg) + 0.05) / (Math.min(l, lg) + 0.05))
                }
            return most
        }
        function test_northLetterOnItsOwnGround_data() {
            return [{ tag: "point painted", painted: true }, { tag: "point not painted yet", painted: false }]
        }
        function test_northLetterOnItsOwnGround(d) {
            var host = createTemporaryObject(lightChart, top, { z: 10 })
            var m = createTemporaryObject(markerComponent, host, { view: chart })
            verify(m.visible)
            m.point.visible = d.painted
            if (d.painted) {
                var spy = createTemporaryObject(paintSpy, this, { target: m.point })
                m.point.requestPaint()
                spy.wait(5000)
                spy.target = null
            }
            waitForRendering(host)
            var r = m.letter.mapToItem(host, 0, 0, m.letter.width, m.letter.height)
            var got = letterContrast(grabImage(host), r)
            verify(got >= 4.5, "the N at " + got.toFixed(2) + ":1")
        }
        function test_northMarkerHidden() {
            win.bench = true
            verify(!chart.northMarker.visible)
            win.bench = false
            chart.backdrop = true
            verify(!chart.northMarker.visible)
            chart.backdrop = false
        }

        function test_ownShipWithoutADirection() {
            win.setState({ vessel: H.vessel(47.6, -122.3) })
            var s = chart.shipOverlay
            verify(s.visible)
            verify(s.boatCircle.visible && !s.boatArrow.visible)
            compare(s.boatCircle.width, 24)
            verify(!s.courseLine.visible)
            // Stale: grey.
            win.setState({ vessel: H.vessel(47.6, -122.3, null, null, true) })
            compare(String(s.boatCircle.color), "#8a8f98")
        }

        function test_ownShipCourseLineAndDot() {
            // Panned away, north up: the line at the course as read, from the boat's place.
            win.setState({ vessel: H.vessel(47.61, -122.3, 30, 6) })
            var s = chart.shipOverlay
            verify(s.courseLine.visible && s.boatArrow.visible)
            compare(s.course, 30)
            var p = chart.latLonToScreen(47.61, -122.3)
            fuzzyCompare(s.cx, p.x, 1e-6)
            fuzzyCompare(s.cy, p.y, 1e-6)
            // Long enough to cross the view from wherever the boat is.
            fuzzyCompare(s.courseLine.height, Math.hypot(Math.max(p.x, 800 - p.x), Math.max(p.y, 480 - p.y)) + 10, 1e-6)
            // 6 minutes at 6 kn at zoom 14.
            fuzzyCompare(chart.markPixels, 6 * 185.2 / chart.metresPerPixel(47.61), 0.5)
            verify(s.markDot.visible)
            // Moving on at the same speed, the dot stays where it is on the line.
            var marks = createTemporaryObject(spyComponent, this, { target: chart, signalName: "markPixelsChanged" })
            win.setState({ vessel: H.vessel(47.6102, -122.3003, 30, 6) })
            win.setState({ vessel: H.vessel(47.6104, -122.3006, 30, 6.001) })
            compare(marks.count, 0)
            win.setState({ vessel: H.vessel(47.6104, -122.3006, 30, 7) })
            compare(marks.count, 1)
            fuzzyCompare(chart.markPixels, 7 * 185.2 / chart.metresPerPixel(47.6104), 0.5)
            chart.map.zoomLevel = 9
            verify(chart.markPixels <= 16)
            verify(!s.markDot.visible)
            // Turned map: the line shows the course less the bearing.
            chart.mapBearing = 50
            compare(s.course, -20)
        }

        function test_ownShipHiddenInBenchAndOnTheSourceOtherwise() {
            win.setState({ vessel: H.vessel(47.6, -122.3, 30, 6) })
            verify(chart.shipOverlay.visible)
            // Drawn on the screen, so not by the map as well.
            compare(JSON.parse(chart.styleObjects.ownshipSource.data).features.length, 0)
            win.bench = true
            verify(!chart.shipOverlay.visible)
            verify(JSON.parse(chart.styleObjects.ownshipSource.data).features.length > 0)
            win.bench = false
        }

        function ahead(alert, hazards, cog) {
            win.setState({ vessel: H.vessel(47.6, -122.3, cog, 6),
                           ahead: { active: true, alert: alert, length_m: 926, half_width_m: 50, hazards: hazards } })
        }
        // Hidden, the boat's overlay and the corridor keep still as the boat moves; shown, they
        // stand on the boat at once.
        Component { id: spyComponent; SignalSpy {} }
        function test_hiddenOverlaysKeepStill() {
            win.setState({ vessel: H.vessel(47.6, -122.3, 45, 6), ahead: { active: false } })
            var c = chart.corridor
            var spies = [createTemporaryObject(spyComponent, this, { target: c, signalName: "xChanged" }),
                         createTemporaryObject(spyComponent, this, { target: chart.shipOverlay, signalName: "cxChanged" }),
                         createTemporaryObject(spyComponent, this, { target: chart, signalName: "markPixelsChanged" }),
                         createTemporaryObject(spyComponent, this, { target: chart, signalName: "boatScreenPointChanged" })]
            win.bench = true
            spies.forEach(function (s) { s.clear() })
            win.setState({ vessel: H.vessel(47.601, -122.301, 45, 6), ahead: { active: false } })
            win.setState({ vessel: H.vessel(47.601, -122.301, 45, 7), ahead: { active: false } })
            chart.map.coordinate = [47.602, -122.3]
            chart.map.zoomLevel = 13
            compare(spies.map(function (s) { return s.count }), [0, 0, 0, 0])
            win.bench = false
            chart.map.zoomLevel = 14
            fuzzyCompare(chart.markPixels, 7 * 185.2 / chart.metresPerPixel(47.601), 0.5)
            win.setState({ vessel: H.vessel(47.601, -122.301, 45, 6), ahead: { active: true, length_m: 926, half_width_m: 50, hazards: [] } })
            var b = chart.boatScreenPoint
            verify(b.x > 0 && b.y > 0)
            fuzzyCompare(c.x + c.widthPx / 2, b.x, 1e-6)
            fuzzyCompare(c.y + c.lengthPx, b.y, 1e-6)
            fuzzyCompare(c.widthPx, 100 / chart.metresPerPixel(47.601), 1e-6)
            fuzzyCompare(chart.shipOverlay.cx, b.x, 1e-6)
            fuzzyCompare(chart.shipOverlay.courseLine.x, b.x - 1.5, 1e-6)
            fuzzyCompare(chart.shipOverlay.boatArrow.y, b.y - 16, 1e-6)
            spies.forEach(function (s) { s.target = null })
        }
        function test_corridorAndRings() {
            chart.following = false
            var h = chart.screenToLatLon(500, 100)
            ahead(true, [{ lat: h[0], lon: h[1], acked: false, seconds: 125 }, { lat: h[0] + 0.001, lon: h[1], acked: true, seconds: 300 }], 45)
            var c = chart.corridor
            verify(c.visible)
            fuzzyCompare(c.lengthPx, 926 / chart.metresPerPixel(47.6), 1e-6)
            fuzzyCompare(c.widthPx, 100 / chart.metresPerPixel(47.6), 1e-6)
            compare(c.angle, chart.shipOverlay.course)
            compare(c.angle, 45)
            var rings = chart.dangersAhead.rings
            compare(rings.count, 2)
            compare(rings.itemAt(0).size, 38)
            compare(rings.itemAt(1).size, 30)
            fuzzyCompare(rings.itemAt(0).x + 19, 500, 1e-6)
            // Only the nearest has the countdown.
            verify(rings.itemAt(0).children[1].visible)
            verify(!rings.itemAt(1).children[1].visible)
            compare(rings.itemAt(0).children[1].children[0].text, "2:05")
            // No course: no corridor, the rings stay.
            ahead(false, [{ lat: h[0], lon: h[1], acked: true, seconds: 0 }], null)
            verify(!c.visible)
            compare(rings.count, 1)
            compare(rings.itemAt(0).size, 30)
            // A backdrop shows neither.
            chart.backdrop = true
            compare(rings.count, 0)
            chart.backdrop = false
        }
    }
}
