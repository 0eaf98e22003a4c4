import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// Fingers, wheel and taps on a chart view, as synthetic touch and wheel events.
Item {
    id: top
    width: 800
    height: 480

    ChartTestWindow { id: win }
    ChartView {
        id: chart
        window: win
        anchors.fill: parent
        now: function () { return win.clockNow }
        Component.onCompleted: win.shownChart = chart
    }
    // The chart manager's list, open at the right: it takes the fingers that land on it.
    QtObject { id: chartsList; property rect listRect: Qt.rect(700, 0, 100, 480) }
    MouseArea { x: 700; width: 100; height: 480; enabled: win.chartsItem === chartsList }
    // A tap panel over the map's left side.
    Rectangle { id: panel; x: 0; y: 0; width: 200; height: 480; visible: false; property bool side: true }

    TestCase {
        name: "ChartTouch"
        when: windowShown

        function init() {
            win.setState({})
            chart.following = false
            chart.mapBearing = 0
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 12
            win.chartsItem = null
            win.explainPanelItem = null
            win.explained = []
            win.windStyleOpen = false
            win.logLines = []
        }
        function drag(x0, y0, dx, dy) {
            var t = touchEvent(top)
            t.press(0, top, x0, y0).commit()
            // A frame between moves: the window merges the moves of one frame.
            for (var i = 1; i <= 30; ++i) {
                t.move(0, top, x0 + dx * i / 30, y0 + dy * i / 30).commit()
                wait(2)
            }
            t.release(0, top, x0 + dx, y0 + dy).commit()
        }

        function test_dragPansByTheFingersMove() {
            chart.following = true
            var before = [47.6, -122.3]
            drag(400, 240, -150, 60)
            // What was under the finger moved with it, the stretch before the drag threshold
            // included: it is under the finger where it lifted.
            var p = chart.latLonToScreen(before[0], before[1])
            fuzzyCompare(p.x, 250, 0.5)
            fuzzyCompare(p.y, 300, 0.5)
            verify(!chart.following)
            verify(win.logLines.indexOf("map pan active=true") >= 0)
            verify(win.logLines.indexOf("map pan active=false") >= 0)
        }

        function test_dragsThatComeBackLeaveTheMapWhereItWas() {
            // Out and back, in steps of 10 px or 6.7 px: the threshold of each drag is no loss.
            drag(400, 240, -150, 60)
            drag(250, 300, 0, -200)
            drag(250, 100, 150, 140)
            var p = chart.latLonToScreen(47.6, -122.3)
            fuzzyCompare(p.x, 400, 0.5)
            fuzzyCompare(p.y, 240, 0.5)
        }

        function test_dragStopsAtTheChartsList_data() {
            return [{ tag: "on the list", x: 710, pans: false }, { tag: "left of it", x: 690, pans: true }]
        }
        function test_dragStopsAtTheChartsList(d) {
            win.chartsItem = chartsList
            compare(chart.mapTouch.width, 700)
            // Below the zoom buttons, which stand one column in on a chart this short.
            drag(d.x, 330, -100, 0)
            compare(chart.map.coordinate[1] !== -122.3, d.pans)
        }

        function test_dragOnTheTapPanelLeavesTheMap() {
            win.explainPanelItem = panel
            panel.visible = true
            drag(100, 240, 80, 0)
            compare(chart.map.coordinate[1], -122.3)
            panel.visible = false
            drag(100, 240, 80, 0)
            verify(chart.map.coordinate[1] < -122.3)
        }

        function test_wheel_data() {
            return [
                { tag: "notch up", delta: 120, zoom: 13 },
                { tag: "notch down", delta: -120, zoom: 11 },
                { tag: "never below the world", delta: -120 * 20, zoom: 1 },
            ]
        }
        function test_wheel(d) {
            mouseWheel(top, 300, 200, 0, d.delta)
            fuzzyCompare(chart.map.zoomLevel, d.zoom, 1e-9)
            compare(chart.map.zoomLevel >= chart.minZoom, true)
        }

        function test_wheelAboutThePointerOrTheBoat() {
            var under = chart.screenToLatLon(300, 200)
            mouseWheel(top, 300, 200, 0, 120)
            var p = chart.latLonToScreen(under[0], under[1])
            fuzzyCompare(p.x, 300, 0.01)
            fuzzyCompare(p.y, 200, 0.01)
            // Following, the zoom is about the boat, which stays where it is.
            win.setState({ vessel: H.vessel(47.6, -122.3) })
            chart.map.coordinate = [47.6, -122.3]
            chart.following = true
            mouseWheel(top, 100, 100, 0, -120)
            p = chart.latLonToScreen(47.6, -122.3)
            fuzzyCompare(p.x, 400, 0.01)
            fuzzyCompare(p.y, 240, 0.01)
        }

        function test_pinchZoomsAndCutsRouteDrags() {
            chart.routeLayer.dragKind = "move"
            chart.routeLayer.dragIndex = 2
            var t = touchEvent(top)
            t.press(0, top, 350, 240).press(1, top, 450, 240).commit()
            for (var i = 1; i <= 10; ++i) {
                t.move(0, top, 350 - 5 * i, 240).move(1, top, 450 + 5 * i, 240).commit()
                wait(5)
            }
            verify(chart.pinch.active)
            compare(chart.routeLayer.dragKind, "")
            compare(chart.routeLayer.dragIndex, -1)
            t.release(0, top, 300, 240).release(1, top, 500, 240).commit()
            // 100 px apart to 200: twice the scale, give or take the drag threshold.
            verify(chart.map.zoomLevel > 12.3 && chart.map.zoomLevel <= 13.01, chart.map.zoomLevel)
            compare(chart.lastPinchEnd, win.clockNow)
        }

        function test_pinchThenOneFingerPansFromThen() {
            var t = touchEvent(top)
            t.press(0, top, 350, 240).press(1, top, 450, 240).commit()
            for (var i = 1; i <= 6; ++i) {
                t.move(0, top, 350 - 5 * i, 240).move(1, top, 450 + 5 * i, 240).commit()
                wait(5)
            }
            t.release(0, top, 320, 240).stationary(1).commit()
            var under = chart.screenToLatLon(480, 240)
            for (var j = 1; j <= 10; ++j) {
                t.move(1, top, 480, 240 + 4 * j).commit()
                wait(5)
            }
            t.release(1, top, 480, 280).commit()
            // The finger left on the map carried it 40 px down from where the pinch ended.
            var p = chart.latLonToScreen(under[0], under[1])
            // (Less the drag threshold; a leap would add the pinch's own 30 px.)
            verify(p.y <= 280.5 && p.y >= 280 - Qt.styleHints.startDragDistance - 4, p.y)
            fuzzyCompare(p.x, 480, 1)
        }

        function test_tapExplainsOrClosesTheWindList() {
            win.windStyleOpen = true
            mouseClick(top, 200, 150)
            verify(!win.windStyleOpen)
            compare(win.explained.length, 0)
            mouseClick(top, 200, 150)
            compare(win.explained.length, 1)
            compare(win.explained[0].x, 200)
            compare(win.explained[0].y, 150)
        }

        function test_noTapsWhenNotInUse() {
            win.shownChart = null
            mouseClick(top, 200, 150)
            compare(win.explained.length, 0)
            win.shownChart = chart
            chart.backdrop = true
            verify(!chart.mapTouch.enabled)
            chart.backdrop = false
        }

        function test_tapRingAndTideLine() {
            var spot = chart.screenToLatLon(300, 200)
            win.tapAt = spot
            verify(chart.tapRing.visible)
            compare(chart.tapRing.size, 50)
            compare(chart.tapRing.at.x, 300)
            // It moves with the map.
            chart.map.pan(Qt.point(10, 0))
            fuzzyCompare(chart.tapRing.at.x, 310, 1e-6)
            verify(!chart.tideLine.visible)
            var st = chart.screenToLatLon(500, 300)
            win.tideStation = { lat: st[0], lon: st[1] }
            verify(chart.tideLine.visible)
            fuzzyCompare(chart.tideLine.to.x, 500, 1e-6)
            win.tapAt = null
            win.tideStation = null
            verify(!chart.tapRing.visible)
        }
    }
}
