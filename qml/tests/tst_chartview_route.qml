import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// Route editing on the chart: what each handle does on a tap and a drag, and who holds the finger.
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

    TestCase {
        name: "ChartRoute"
        when: windowShown

        // Waypoints at screen points of the map at zoom 12 round 47.6, -122.3.
        function routeAt(points, following, plan) {
            var wps = points.map(function (p) { return chart.screenToLatLon(p[0], p[1]) })
            win.setState({ route: { waypoints: wps, following: !!following, next: 1 }, route_plan: plan || null })
            return wps
        }
        function init() {
            chart.following = false
            chart.mapBearing = 0
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 12
            chart.lastPinchEnd = 0
            win.selectedWp = -1
            win.committed = []
            win.explainedAt = []
            win.timeOffsetsSet = []
            win.timeBarOpen = false
            win.feed.clearCommands()
        }
        // A drag's edit is committed by a call made later (Qt.callLater); one of ours made after
        // it runs after it, so once ours has run a commit would have come.
        function settled() {
            var ran = false
            Qt.callLater(function () { ran = true })
            tryVerify(function () { return ran }, 5000)
        }
        function drag(x0, y0, dx, dy) {
            var t = touchEvent(top)
            t.press(0, top, x0, y0).commit()
            for (var i = 1; i <= 20; ++i) {
                t.move(0, top, x0 + dx * i / 20, y0 + dy * i / 20).commit()
                wait(2)
            }
            t.release(0, top, x0 + dx, y0 + dy).commit()
            wait(10)
        }

        function test_loneWaypointStub() {
            routeAt([[400, 300]])
            win.selectedWp = 0
            var stub = chart.routeLayer.stub
            verify(stub.visible && stub.atEnd && !stub.atStart)
            fuzzyCompare(stub.tip.x, 400, 1e-6)
            fuzzyCompare(stub.tip.y, 230, 1e-6)
            compare(chart.routeLayer.stubPlus.kind, "add")
            compare(chart.routeLayer.legPlus.count, 0)
            // Tapping its "+" adds a waypoint there and selects it.
            mouseClick(top, 400, 230)
            compare(win.committed.length, 1)
            compare(win.committed[0].kind, "add")
            var sent = H.lastSent(win.feed, "route_add")
            var want = chart.screenToLatLon(400, 230)
            fuzzyCompare(sent.lat, want[0], 1e-9)
            fuzzyCompare(sent.lon, want[1], 1e-9)
            compare(win.selectedWp, 1)
        }

        function test_firstSelectedStubInsertsBefore() {
            routeAt([[300, 240], [500, 240]])
            win.selectedWp = 0
            var stub = chart.routeLayer.stub
            verify(stub.atStart)
            fuzzyCompare(stub.tip.x, 230, 1e-6)
            compare(chart.routeLayer.stubPlus.kind, "insert")
            mouseClick(top, 230, 240)
            compare(H.lastSent(win.feed, "route_insert").index, 0)
            compare(win.selectedWp, 0)
        }

        function test_legPlusInsertsAtTheScreenMidpoint() {
            routeAt([[200, 200], [400, 200], [400, 400]])
            compare(chart.routeLayer.legPlus.count, 2)
            mouseClick(top, 400, 300)
            var sent = H.lastSent(win.feed, "route_insert")
            compare(sent.index, 2)
            var want = chart.screenToLatLon(400, 300)
            fuzzyCompare(sent.lat, want[0], 1e-9)
            compare(win.selectedWp, 2)
        }

        function test_dragMovesAWaypoint() {
            routeAt([[200, 200], [400, 200]])
            drag(400, 200, 60, 80)
            verify(chart.routeLayer.dragKind === "" && chart.routeLayer.dragIndex === -1)
            compare(chart.routeLayer.holders, 0)
            tryCompare(win.committed, "length", 1)
            var c = win.committed[0]
            compare(c.kind, "move")
            compare(c.index, 1)
            // The handle moved with the finger, the stretch before the drag threshold included:
            // the waypoint is where the finger lifted.
            var p = chart.latLonToScreen(c.lat, c.lon)
            fuzzyCompare(p.x, 460, 0.5)
            fuzzyCompare(p.y, 280, 0.5)
            compare(H.lastSent(win.feed, "route_move").index, 1)
            // The map did not pan.
            compare(chart.map.coordinate[1], -122.3)
        }

        function test_dragSoonAfterAPinchMovesNothing() {
            routeAt([[200, 200], [400, 200]])
            chart.lastPinchEnd = win.clockNow - 1000
            drag(400, 200, 60, 80)
            settled()
            compare(win.committed.length, 0)
            compare(chart.routeLayer.dragKind, "")
            // After 1.5 s it does.
            chart.lastPinchEnd = win.clockNow - 1600
            drag(400, 200, 60, 80)
            tryCompare(win.committed, "length", 1)
        }

        // A second finger while one drags a waypoint: the pinch takes over, the drag ends,
        // the waypoint does not move and no preview stays drawn.
        function test_secondFingerEndsADrag() {
            routeAt([[200, 200], [400, 200]])
            win.logLines = []
            var t = touchEvent(top)
            t.press(0, top, 400, 200).commit()
            for (var i = 1; i <= 10; ++i) {
                t.move(0, top, 400 + 5 * i, 200).commit()
                wait(2)
            }
            compare(chart.routeLayer.dragKind, "move")
            t.stationary(0).press(1, top, 600, 300).commit()
            for (var j = 1; j <= 10; ++j) {
                t.move(0, top, 450 - 3 * j, 200).move(1, top, 600 + 6 * j, 300 + 3 * j).commit()
                wait(2)
            }
            compare(chart.routeLayer.dragKind, "")
            compare(chart.routeLayer.shownPts.length, 2)
            t.release(0, top, 420, 200).release(1, top, 660, 330).commit()
            settled()
            compare(win.committed.length, 0)
            compare(chart.routeLayer.holders, 0)
            // The fingers pinched the map instead.
            verify(win.logLines.indexOf("pinch active=true") >= 0)
            verify(chart.map.zoomLevel > 12)
        }

        function test_followedRoute() {
            routeAt([[200, 200], [400, 200]], true)
            verify(!win.routeEditable)
            compare(chart.routeLayer.legPlus.count, 0)
            win.selectedWp = 1
            verify(!chart.routeLayer.stub.visible)
            // The next waypoint is larger and amber.
            var next = chart.routeLayer.waypoints.itemAt(1)
            verify(next.isNext)
            compare(next.children[0].width, 34)
            // A drag does nothing; a tap still selects and explains.
            drag(400, 200, 60, 80)
            settled()
            compare(win.committed.length, 0)
            win.selectedWp = -1
            mouseClick(top, 200, 200)
            compare(win.selectedWp, 0)
            compare(win.explainedAt.length, 1)
        }

        // The core writes "next": null once the last waypoint is passed.
        function test_followedRouteWithoutANextWaypoint() {
            failOnWarning(/Unable to assign/)
            var wps = [[200, 200], [400, 200]].map(function (p) { return chart.screenToLatLon(p[0], p[1]) })
            win.setState({ route: { waypoints: wps, following: true, next: null }, route_plan: null })
            compare(chart.routeLayer.nextIndex, -1)
            verify(!chart.routeLayer.waypoints.itemAt(1).isNext)
        }

        function test_tapMovesTheTimeToTheArrival() {
            routeAt([[200, 200], [400, 200]], false, { arrivals: [null, win.clockNow / 1000 + 3600] })
            win.timeBarOpen = true
            mouseClick(top, 200, 200)
            compare(win.timeOffsetsSet.length, 0)
            mouseClick(top, 400, 200)
            compare(win.timeOffsetsSet, [3600])
            compare(win.selectedWp, 1)
        }

        function test_dropAcrossTheDateLineIsSentAsIs() {
            chart.map.coordinate = [10, 179.99]
            routeAt([[200, 200], [400, 200]])
            drag(400, 200, 200, 0)
            tryCompare(win.committed, "length", 1)
            verify(H.lastSent(win.feed, "route_move").lon > 180)
        }

        function test_notShownRouteTakesNoGestures() {
            routeAt([[200, 200], [400, 200]])
            chart.showRoute = false
            verify(!chart.routeLayer.visible)
            drag(400, 200, 60, 0)
            settled()
            compare(win.committed.length, 0)
            verify(chart.map.coordinate[1] < -122.3)
            chart.showRoute = true
        }

        function test_routeChangingUnderTheFinger() {
            routeAt([[200, 200], [400, 200]])
            var t = touchEvent(top)
            t.press(0, top, 400, 200).commit()
            for (var i = 1; i <= 10; ++i) {
                t.move(0, top, 400 + 5 * i, 200).commit()
                wait(2)
            }
            compare(chart.routeLayer.holders, 1)
            routeAt([[200, 200]])
            compare(chart.routeLayer.holders, 0)
            compare(chart.routeLayer.dragKind, "")
            t.release(0, top, 450, 200).commit()
            settled()
            compare(win.committed.length, 0)
        }
    }
}
