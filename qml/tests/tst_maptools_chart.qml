import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// The map tools on the real chart view: its camera, following and orientation.
Item {
    id: top
    width: 800
    height: 600

    ChartTestWindow { id: win; width: 800; height: 600 }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 600
        viewName: "home"
        now: function () { return win.clockNow }
    }

    TestCase {
        name: "MapToolsOnTheChart"
        when: windowShown

        // The tools sit in a place of their own inside the view while it is in sight.
        readonly property Item tools: {
            for (var i = 0; i < chart.children.length; ++i) {
                var c = chart.children[i]
                if (c.followButtons !== undefined) return c
                for (var j = 0; j < c.children.length; ++j)
                    if (c.children[j].followButtons !== undefined) return c.children[j]
            }
            return null
        }

        function init() {
            win.shownChart = chart
            win.setState({ vessel: H.vessel(47.6, -122.3, 90, 6) })
            chart.glide.stop()
            chart.gliding = false
            chart.map.coordinate = [47.6, -122.3]
            chart.map.zoomLevel = 12.4
            chart.startDone = true
            chart.following = true
            win.feed.clearCommands()
        }

        function test_zoomButtonsMoveTheRealMap() {
            verify(tools !== null)
            compare(tools.zoomButtons.visible, true)
            mouseClick(tools.zoomButtons.plus)
            compare(chart.map.zoomLevel, 13)
            mouseClick(tools.zoomButtons.minus)
            mouseClick(tools.zoomButtons.minus)
            compare(chart.map.zoomLevel, 11)
        }

        function test_orientationButtonsSetTheSetting() {
            var f = tools.followButtons
            compare(f.visible, true)
            compare(f.courseUpButton.visible, true)
            compare(f.northUpButton.selected, !chart.courseUp)
            waitForItemPolished(f)
            mouseClick(f.courseUpButton)
            var sent = H.lastSent(win.feed, "settings_set")
            verify(sent !== null)
            compare(sent.key, "map.orientation")
            compare(sent.value, "course_up")
        }

        function test_sightFollowsAgain() {
            chart.following = false
            var f = tools.followButtons
            compare(f.sightButton.visible, true)
            compare(f.northUpButton.visible, false)
            waitForItemPolished(f)
            mouseClick(f.sightButton)
            compare(chart.following, true)
        }

        function test_noPositionNoButtons() {
            win.setState({})
            compare(tools.followButtons.visible, false)
        }
    }
}
