import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// The chart's depth areas restyled in place by the safety depth and the tide, read back from
// the renderer's own pixels: five areas in a row (3–5 m, 5–10 m, a tidal −1…1 m, −1…−0.5 m
// drying, 12–20 m).
Item {
    id: top
    width: 600
    height: 200

    ChartTestWindow {
        id: win
        chartMode: true
        styleUrl: Qt.resolvedUrl("maplibre/depths.style.json")
        property var fixedContours: [2, 5, 10, 20, 30]
    }
    ChartView {
        id: chart
        window: win
        width: 600
        height: 200
        viewName: "dash_9_9"
        layers: ({ tides: true })
    }

    TestCase {
        name: "ChartRestyle"
        when: windowShown

        // The middle of area i on the screen.
        function areaPoint(i) { return chart.latLonToScreen(0, -0.05 + i * 0.02 + 0.009) }
        function colourAt(i) {
            var img = grabImage(chart)
            var p = areaPoint(i)
            var c = img.pixel(Math.round(p.x), Math.round(p.y))
            return Qt.rgba(c.r, c.g, c.b, 1)
        }
        function near(c, hex, tol) {
            var w = Qt.color(hex)
            return Math.abs(c.r - w.r) * 255 <= tol && Math.abs(c.g - w.g) * 255 <= tol && Math.abs(c.b - w.b) * 255 <= tol
        }
        function expectColours(list) {
            tryVerify(function () {
                for (var i = 0; i < list.length; ++i)
                    if (list[i] && !near(colourAt(i), list[i], 3))
                        return false
                return true
            }, 5000, "areas " + JSON.stringify(list) + " got " + [0, 1, 2, 3, 4].map(function (i) { return String(colourAt(i)) }))
        }

        function initTestCase() {
            chart.startDone = true
            chart.following = false
            chart.map.coordinate = [0, 0]
            chart.map.zoomLevel = 11.5
            tryVerify(function () { return chart.map.styleLoaded }, 5000)
        }

        function test_depthColoursFollowTheSafetyDepth() {
            win.setState({}, { "boat.safety_depth": 5 })
            compare(chart.styleObjects.restyle.safetyContour, 5)
            expectColours(["#aacdea", "#cfe2f2", null, "#a3c99c", "#cfe2f2"])
            // A safety depth of 6 m makes the 10 m contour the safety one: 5–10 m turns shallow.
            win.setState({}, { "boat.safety_depth": 6 })
            compare(chart.styleObjects.restyle.safetyContour, 10)
            expectColours(["#aacdea", "#aacdea", null, "#a3c99c", "#cfe2f2"])
        }

        function test_tideColoursTheTidalArea() {
            win.setState({ chart_tide: { "dash_9_9": { height_m: 0.5 } } }, { "boat.safety_depth": 5 })
            verify(chart.requests.labelTideOn)
            // −1…1 m at a tide of 0.5: three quarters under water, three quarters of the way
            // from the drying green to the shallow blue. Non-tidal areas keep their colours.
            var g = Qt.color("#a3c99c"), b = Qt.color("#86b6e0")
            var mix = Qt.rgba(g.r + (b.r - g.r) * 0.75, g.g + (b.g - g.g) * 0.75, g.b + (b.b - g.b) * 0.75, 1)
            var hex = "#" + [mix.r, mix.g, mix.b].map(function (v) { var s = Math.round(v * 255).toString(16); return s.length < 2 ? "0" + s : s }).join("")
            expectColours(["#aacdea", "#cfe2f2", hex, "#a3c99c", "#cfe2f2"])
            // At 1.2 m it is all under water: the shallow blue, no deeper.
            win.setState({ chart_tide: { "dash_9_9": { height_m: 1.2 } } }, { "boat.safety_depth": 5 })
            expectColours([null, null, "#86b6e0", "#a3c99c", null])
            win.setState({}, { "boat.safety_depth": 5 })
        }
    }
}
