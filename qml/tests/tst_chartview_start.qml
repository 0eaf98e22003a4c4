import QtQuick
import QtTest
import Navorin
import "harness.js" as H
import "../js/ChartViews.js" as ChartViews

// Where a chart opens and how its view is kept.
Item {
    id: top
    width: 800
    height: 480

    ChartTestWindow { id: win }
    Component {
        id: chartMaker
        ChartView {
            window: win
            width: 800
            height: 480
            now: function () { return win.clockNow }
        }
    }

    TestCase {
        name: "ChartStart"
        when: windowShown

        function make(name, props) {
            var p = props || {}
            p.viewName = name
            return createTemporaryObject(chartMaker, top, p)
        }
        function init() {
            win.setState({}, {})
            win.feed.clearCommands()
            for (var k in ChartViews.written)
                delete ChartViews.written[k]
        }

        function test_homeOpensAtItsSavedView() {
            win.setState({}, { "map.last_view": "47.60000,-122.30000,14.00,1" })
            var c = make("home")
            verify(c.startDone)
            compare(c.map.coordinate[0], 47.6)
            compare(c.map.zoomLevel, 14)
            verify(c.following)
        }

        function test_namedChartOpensAtItsMiddle_data() {
            return [
                { tag: "Annapolis", bounds: [-76.6, 38.8, -76.3, 39.1], at: [38.95, -76.45] },
                { tag: "across 180", bounds: [172, 51, -170, 55], at: [53, -179] },
                { tag: "across 180, east half larger", bounds: [178, 51, -160, 55], at: [53, -171] },
                { tag: "no bounds", bounds: [], at: null },
            ]
        }
        function test_namedChartOpensAtItsMiddle(d) {
            win.fixedBounds = d.bounds
            var c = make("home")
            var at = c.chartsHome()
            win.fixedBounds = []
            if (d.at === null) {
                compare(at, null)
                return
            }
            fuzzyCompare(at[0], d.at[0], 1e-9)
            fuzzyCompare(at[1], d.at[1], 1e-9)
        }

        function test_savedViewsRefused_data() {
            return [
                { tag: "tile zoom 4", name: "dash_1_1", text: "47.6,-122.3,4,1,1", course: true },
                { tag: "latitude past 85", name: "dash_1_1", text: "86,-122.3,12,1,0", course: false },
                { tag: "three numbers", name: "dash_1_1", text: "47.6,-122.3,12", course: false },
                { tag: "not numbers", name: "dash_1_1", text: "a,b,c,d,e", course: false },
            ]
        }
        function test_savedViewsRefused(d) {
            var views = {}
            views[d.name] = d.text
            win.setState({}, { "dashboards.views": JSON.stringify(views) })
            var c = make(d.name)
            verify(!c.startDone)
            verify(c.startTimer.running)
            compare(c.tileOrientation, d.course ? "course_up" : "north_up")
        }

        function test_nothingStartsWithoutSettingsOrADashboard() {
            win.feed.setState(JSON.stringify({ settings: { ready: false, values: {} } }))
            win.feed.poll()
            var c = make("home")
            verify(!c.startDone && !c.startTimer.running)
            win.setState({}, {})
            verify(c.startTimer.running)
            var tile = make("dash_none")
            verify(!tile.startTimer.running)
            tile.viewName = "dash_3_4"
            verify(tile.startTimer.running)
        }

        function test_fallbackThenTheBoat() {
            var c = make("home")
            verify(H.fire(c.startTimer))
            verify(c.startDone && c.fallbackStart && !c.following)
            verify(c.atFallbackView())
            var lat = c.map.coordinate[0], lon = c.map.coordinate[1]
            verify(lat > 30 && lat < 45 && lon > -100 && lon < -90, lat + ", " + lon)
            // A position later takes the map to the boat, 130 nm across with no charts.
            win.setState({ charts: { installed_count: 0 } }, {})
            verify(c.fallbackStart)
            win.setState({ vessel: H.vessel(47.6, -122.3), charts: { installed_count: 0 } }, {})
            verify(!c.fallbackStart && c.following)
            compare(c.map.coordinate[0], 47.6)
            fuzzyCompare(c.map.zoomLevel, c.viewAcross(130, 47.6), 1e-9)
        }

        // No position and no chart: over the selected chart area while the catalogue has charts
        // in it, else over the coasts of the United States; never at 0, 0.
        function test_fallbackOpensOverChartedWaters_data() {
            return [
                { tag: "no area", charts: { installed_count: 0 }, inside: [-125, 24, -66, 49.5] },
                { tag: "area with catalogue charts", inside: [-76.6, 38.8, -76.3, 39.1],
                  charts: { installed_count: 0, area: [-76.6, 38.8, -76.3, 39.1], groups: [{ purpose: "Harbour" }] } },
                { tag: "area in mid-ocean", inside: [-125, 24, -66, 49.5],
                  charts: { installed_count: 0, area: [-0.8, -0.8, 0.8, 0.8], groups: [] } },
                { tag: "area across 180", inside: [170, 50, 190, 56],
                  charts: { installed_count: 0, area: [172, 51, -170, 55], groups: [{ purpose: "Coastal" }] } },
            ]
        }
        function test_fallbackOpensOverChartedWaters(d) {
            win.setState({ charts: d.charts }, {})
            var c = make("home")
            verify(H.fire(c.startTimer))
            verify(c.fallbackStart)
            var lat = c.map.coordinate[0], lon = c.map.coordinate[1]
            if (lon < 0 && d.inside[2] > 180) lon += 360
            verify(lat > d.inside[1] && lat < d.inside[3] && lon > d.inside[0] && lon < d.inside[2], lat + ", " + lon)
            // The whole area is in view: its corners are on the screen.
            var a = d.charts.groups && d.charts.groups.length ? d.charts.area : d.inside
            var nw = c.latLonToScreen(a[3], a[0] > a[2] ? a[0] - 360 : a[0]), se = c.latLonToScreen(a[1], a[2])
            verify(nw.x >= 0 && nw.y >= 0 && se.x <= c.width + 0.5 && se.y <= c.height + 0.5, JSON.stringify([nw, se]))
            verify(c.map.zoomLevel > c.minZoom, c.map.zoomLevel)
        }

        function test_fallbackKeepsWhereTheUserPanned() {
            var c = make("home")
            H.fire(c.startTimer)
            c.map.pan(Qt.point(50, 0))
            win.setState({ vessel: H.vessel(47.6, -122.3) }, {})
            verify(!c.fallbackStart && !c.following)
            verify(c.map.coordinate[0] !== 47.6)
        }

        function test_receivingConnectionWaitsTwoSecondsMore() {
            win.setState({ connections: [{ status: "receiving", label: "Mast", data: ["GNSS"] }], charts: { home: [38.9, -76.4] } }, {})
            var c = make("home")
            H.fire(c.startTimer)
            verify(!c.startDone && c.startWaitingForFix)
            compare(c.startTimer.interval, 2000)
            H.fire(c.startTimer)
            verify(c.startDone && c.following)
            compare(c.map.coordinate[0], 38.9)
            fuzzyCompare(c.map.zoomLevel, c.viewAcross(30, 38.9), 1e-9)
        }

        function test_savingOnlyWhatChanged_data() {
            return [
                { tag: "400 m stays", metres: 400, writes: false },
                { tag: "600 m writes", metres: 600, writes: true },
            ]
        }
        function test_savingOnlyWhatChanged(d) {
            win.setState({}, { "map.last_view": "47.60000,-122.30000,14.00,0" })
            var c = make("home")
            verify(c.saveTimer.running)
            c.map.coordinate = [47.6 + d.metres / 111320, -122.3]
            H.fire(c.saveTimer)
            var sent = win.feed.sent("settings_set")
            compare(sent.length, d.writes ? 1 : 0)
            if (d.writes)
                compare(sent[0].value, (47.6 + d.metres / 111320).toFixed(5) + ",-122.30000,14.00,0")
        }

        function test_twoTilesGoingAwayKeepBothViews() {
            win.setState({}, { "dashboards.views": JSON.stringify({ dash_1_1: "10,10,12,0,0", dash_1_2: "20,20,12,0,0" }) })
            var a = make("dash_1_1"), b = make("dash_1_2")
            verify(a.startDone && b.startDone)
            a.map.coordinate = [11, 10]
            b.map.coordinate = [21, 20]
            a.destroy()
            b.destroy()
            wait(0)
            var sent = win.feed.sent("settings_set")
            compare(sent.length, 2)
            var last = JSON.parse(sent[1].value)
            compare(last.dash_1_1, "11.00000,10.00000,12.00,0,0")
            compare(last.dash_1_2, "21.00000,20.00000,12.00,0,0")
            // Both closed their views in the core.
            compare(win.feed.sent("view_close").map(function (s) { return s.view }), ["dash_1_1", "dash_1_2"])
        }

        function test_startViewNeverSaves() {
            win.hasStartView = true
            win.view = [10, 20, 9]
            var c = make("home")
            verify(c.startDone && !c.following)
            compare(c.map.coordinate[1], 20)
            verify(!c.saveTimer.running)
            win.hasStartView = false
        }
    }
}
