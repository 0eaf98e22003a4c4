import QtQuick
import QtTest
import Navorin
import "harness.js" as H

// Following the boat: steps, glides, course up, the boat below the middle, and follow again.
Item {
    id: top
    width: 800
    height: 800

    ChartTestWindow { id: win; width: 800; height: 800 }
    ChartView {
        id: chart
        window: win
        width: 800
        height: 800
        viewName: "dash_1_2"
        now: function () { return win.clockNow }
    }

    // A short animation on the same clock as the glide: once it has run to its end, a glide
    // still running would have moved the map.
    QtObject { id: tick; property real at: 0 }
    NumberAnimation { id: ticks; target: tick; property: "at"; from: 0; to: 1; duration: 60 }

    TestCase {
        name: "ChartCamera"
        when: windowShown

        readonly property real lat0: 47.6
        readonly property real lon0: -122.3

        // The boat at a position, the map on it at zoom 12, following, started.
        function init() {
            chart.following = false
            chart.glide.stop()
            chart.gliding = false
            chart.tileOrientation = "north_up"
            chart.mapBearing = 0
            chart.shownCourse = NaN
            boatAt(lat0, lon0, null)
            chart.map.coordinate = [lat0, lon0]
            chart.map.zoomLevel = 12
            chart.startDone = true
            chart.following = true
        }
        function boatAt(lat, lon, cog, sog) {
            win.setState({ vessel: H.vessel(lat, lon, cog, sog) })
        }
        // A latitude n screen pixels north of the map's centre at its zoom.
        function pixelsNorth(n) { return lat0 + n * chart.metresPerPixel(lat0) / 111320 }

        function test_stepOrGlide_data() {
            return [
                { tag: "101 px glides", px: 101, glides: true, moves: true },
                { tag: "just under 100 px steps", px: 99.999, glides: false, moves: true },
                { tag: "0.9 px stays", px: 0.9, glides: false, moves: false },
            ]
        }
        function test_stepOrGlide(d) {
            var lat = pixelsNorth(d.px)
            boatAt(lat, lon0, null)
            compare(chart.gliding, d.glides)
            if (d.glides) {
                compare(chart.glide.duration, 800)
                fuzzyCompare(chart.glideTo[0], lat, 1e-9)
                // Mid-glide the camera is part way, set every frame.
                chart.glideAt = 0.5
                fuzzyCompare(chart.map.coordinate[0], (lat0 + lat) / 2, 1e-9)
                chart.glide.complete()
                verify(!chart.gliding)
                fuzzyCompare(chart.map.coordinate[0], lat, 1e-9)
            } else {
                fuzzyCompare(chart.map.coordinate[0], d.moves ? lat : lat0, 1e-12)
            }
        }

        function test_fingerStopsAGlide() {
            boatAt(pixelsNorth(300), lon0, null)
            verify(chart.gliding)
            chart.glideAt = 0.3
            var at = chart.map.coordinate[0]
            chart.following = false
            verify(!chart.gliding)
            verify(isNaN(chart.glideZoom))
            ticks.start()
            tryVerify(function () { return !ticks.running && tick.at === 1 }, 5000)
            compare(chart.map.coordinate[0], at)
            // Positions are no longer followed.
            boatAt(pixelsNorth(50), lon0, null)
            compare(chart.map.coordinate[0], at)
        }

        function test_noPositionNoMoveThenFirstFixGlides() {
            win.setState({ vessel: {} })
            chart.map.coordinate = [0, 0]
            chart.keepOnBoat()
            compare(chart.map.coordinate[0], 0)
            boatAt(lat0, lon0, null)
            verify(chart.gliding)
        }

        function test_courseSmoothing_data() {
            return [
                { tag: "a third of the way", shown: 10, cog: 16, expect: 12 },
                { tag: "the short way over north", shown: 1, cog: 359, expect: 0.3 },
                { tag: "a tack jumps", shown: 10, cog: 45, expect: 45 },
                { tag: "under half a degree takes it", shown: 10, cog: 10.4, expect: 10.4 },
            ]
        }
        function test_courseSmoothing(d) {
            chart.tileOrientation = "course_up"
            boatAt(lat0, lon0, d.cog)
            chart.shownCourse = d.shown
            chart.updateShownCourse()
            fuzzyCompare(chart.shownCourse, d.expect, 1e-9)
            // North up there is no shown course.
            chart.tileOrientation = "north_up"
            chart.updateShownCourse()
            verify(isNaN(chart.shownCourse))
        }

        function test_courseUpTurnsTheShortWay() {
            boatAt(lat0, lon0, 350)
            chart.setOrientation("course_up")
            verify(chart.courseUp)
            verify(chart.gliding)
            compare(chart.glide.duration, 400)
            compare(chart.glideFrom[3], 0)
            compare(chart.glideTo[3], -10)
            chart.glideAt = 0.5
            fuzzyCompare(chart.mapBearing, 355, 1e-9)
            chart.glide.complete()
            fuzzyCompare(chart.mapBearing, 350, 1e-9)
            // The tile's orientation went into its saved view at once.
            var sent = H.lastSent(win.feed, "settings_set")
            compare(sent.key, "dashboards.views")
            compare(JSON.parse(sent.value)["dash_1_2"].split(",")[4], "1")
            // Without follow buttons a turned tile goes back to north up.
            chart.showFollowButtons = false
            verify(!chart.courseUp)
            compare(chart.glideTo[3] % 360, 0)
            chart.glide.complete()
            chart.showFollowButtons = true
        }

        function test_boatBelowMiddle_data() {
            return [
                { tag: "zoom 12", zoom: 12, below: 0 },
                { tag: "zoom 13.5", zoom: 13.5, below: 100 },
                { tag: "zoom 16", zoom: 16, below: 200 },
            ]
        }
        function test_boatBelowMiddle(d) {
            chart.tileOrientation = "course_up"
            chart.mapBearing = 0
            chart.map.zoomLevel = d.zoom
            fuzzyCompare(chart.boatBelowMiddle, d.below, 1e-9)
            // The map keeps the boat at that point below the middle.
            var p = chart.latLonToScreen(lat0, lon0)
            fuzzyCompare(p.y, 400 + d.below, 1.0)
            fuzzyCompare(p.x, 400, 1e-6)
            compare(chart.boatOnScreen.y, 400 + d.below)
            chart.tileOrientation = "north_up"
            compare(chart.boatBelowMiddle, 0)
        }

        // Cards over the top of the chart: the boat sits in the middle of what they leave free
        // (course up, still below that middle), and never more than half the view is given up.
        function test_boatBelowTheCards_data() {
            return [
                { tag: "north up under 200 px of cards", cover: 200, up: false, zoom: 12, y: 500 },
                { tag: "course up at 13.5 under 200 px", cover: 200, up: true, zoom: 13.5, y: 575 },
                { tag: "cards over most of the view", cover: 700, up: false, zoom: 12, y: 600 },
                { tag: "no cards", cover: 0, up: false, zoom: 12, y: 400 },
            ]
        }
        function test_boatBelowTheCards(d) {
            chart.tileOrientation = d.up ? "course_up" : "north_up"
            chart.map.zoomLevel = d.zoom
            win.chartTopCover = d.cover
            compare(chart.boatOnScreen.y, d.y)
            var p = chart.latLonToScreen(lat0, lon0)
            fuzzyCompare(p.y, d.y, 1.0)
            fuzzyCompare(p.x, 400, 1e-6)
            win.chartTopCover = 0
            fuzzyCompare(chart.latLonToScreen(lat0, lon0).y, 400 + chart.boatBelowMiddle, 1.0)
        }

        function test_cameraForTurnedMap() {
            chart.tileOrientation = "course_up"
            chart.map.zoomLevel = 15
            // Turned to 90°: the centre lies east of the boat, 200 px of metres on.
            chart.mapBearing = 90
            var c = chart.cameraFor(lat0, lon0, 90)
            fuzzyCompare(c[0], lat0, 1e-12)
            fuzzyCompare((c[1] - lon0) * 111320 * Math.cos(lat0 * Math.PI / 180), 200 * chart.metresPerPixel(lat0), 1e-6)
            chart.tileOrientation = "north_up"
        }

        function test_settleTimerPutsTheCameraRight() {
            chart.followCamera(0, false, 13)
            verify(chart.settleTimer.running)
            compare(chart.settleTimer.interval, 100)
            compare(chart.glideZoom, 13)
            chart.map.zoomLevel = 12.5
            H.fire(chart.settleTimer)
            verify(isNaN(chart.glideZoom))
            // Without a loaded style the map is not set again, but it is put back on the boat.
            compare(chart.map.coordinate[0], lat0)
        }

        function test_keepOnBoatEveryThreeSeconds() {
            verify(chart.keepTimer.running)
            compare(chart.keepTimer.interval, 3000)
            chart.map.coordinate = [lat0 + 0.01, lon0]
            H.fire(chart.keepTimer)
            fuzzyCompare(chart.map.coordinate[0], lat0, 1e-12)
            chart.following = false
            verify(!chart.keepTimer.running)
        }

        function test_followAgain() {
            var close = Math.ceil(chart.viewAcross(50, lat0) - 0.05)
            // Zoomed out further than that: zooms in to it.
            chart.map.zoomLevel = close - 2.6
            chart.following = false
            chart.followAgain()
            verify(chart.following)
            compare(chart.glide.duration, 500)
            compare(chart.glideTo[2], close)
            chart.glide.complete()
            compare(chart.map.zoomLevel, close)
            // Closer in: the zoom stays.
            chart.map.zoomLevel = close + 2
            chart.followAgain()
            compare(chart.glideTo[2], close + 2)
            chart.glide.complete()
        }

        function test_zoomCentreFollowsTheBoat() {
            compare(chart.zoomCentre(Qt.point(10, 20)), chart.boatOnScreen)
            chart.following = false
            compare(chart.zoomCentre(Qt.point(10, 20)), Qt.point(10, 20))
        }

        function test_benchMakesNoCameraMove() {
            win.bench = true
            boatAt(pixelsNorth(300), lon0, null)
            verify(!chart.gliding)
            compare(chart.map.coordinate[0], lat0)
            win.bench = false
        }
    }
}
