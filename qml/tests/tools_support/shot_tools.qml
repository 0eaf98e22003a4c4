import QtQuick
import QtTest
import NavorinTest
import Navorin

// Pictures of the map tools and the timeline over the compiled NOAA chart, from a scripted
// state. Not a test CTest runs: shots.sh prepares the chart in a folder and runs it by hand.
TestCase {
    id: tc
    name: "ToolsShot"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    readonly property string folder: feed.env("NAVORIN_SHOT_DIR")
    readonly property real now: Date.UTC(2026, 5, 1, 12, 2, 0) / 1000

    ScriptedFeed { id: feed }
    TestStyles { id: styleMaker }

    Item {
        id: scene
        width: 1000
        height: 700

        FakeWindow {
            id: win
            core: feed.bridge
            clockNow: tc.now * 1000
            shownSpeed: 6.2
            boatIcon: tc.folder + "/boat.png"
            arrowInk: tc.folder + "/ink.png"
            arrowInkSelected: tc.folder + "/ink-sel.png"
            shownChart: ({ windBarbsWanted: true })
            timeBar: bar
        }
        ShotChart {
            id: chart
            window: win
            width: 1000
            height: 700 - 84
            styleUrl: "file://" + tc.folder + "/data/shot.style.json"
            map.coordinate: [38.962, -76.465]
            map.zoomLevel: 13.4
            ChartTools { view: chart; anchors.fill: parent }
        }
        TimeBar {
            id: bar
            app: win
            core: feed.bridge
            y: 700 - 84
            width: 1000
            height: 84
            screenDensity: 3.8
        }
    }

    function state(following) {
        var arrivals = following ? [null, tc.now + 1200, tc.now + 3300, tc.now + 6600, tc.now + 10800]
                                 : [tc.now + 1800, tc.now + 3000, tc.now + 5100, tc.now + 8400, tc.now + 12600]
        var ships = [
            { mmsi: 366999001, name: "CHESAPEAKE TRADER", position: { lat: 38.955, lon: -76.44 }, ghost: { lat: 38.962, lon: -76.468 },
              cpa_m: 240, tcpa_s: 2400, alarm: null, alarm_in_s: 1500, still: false, lost: false },
            { mmsi: 366999002, name: "OSPREY", position: { lat: 38.975, lon: -76.49 }, ghost: { lat: 38.968, lon: -76.475 },
              cpa_m: 600, tcpa_s: 5200, alarm: null, alarm_in_s: null, still: false, lost: false },
        ]
        return JSON.stringify({
            vessel: { position: { value: { lat: 38.965, lon: -76.478 }, stale: false } },
            ships: ships,
            route_plan: { leave_unix: following ? tc.now - 600 : tc.now + 1800, movable: !following, arrivals: arrivals },
            ghost: { lat: 38.958, lon: -76.452, deg: 110, phase: "underway" },
            course_ghost: { lat: 38.961, lon: -76.466, deg: 95, phase: "underway" },
            settings: { "alarms.ships_distance": 926 }
        })
    }
    function wind(from) {
        var out = []
        for (var t = from; t < from + 5 * 3600; t += 300)
            out.push({ t: t, kn: 7 + 9 * Math.sin((t - from) / 7000), from: 200, heading: 110 + (t - from) / 600, gust: null })
        return out
    }

    function initTestCase() {
        verify(folder !== "", "NAVORIN_SHOT_DIR names the prepared folder")
    }

    function shoot(name) {
        tryVerify(function() { return chart.map.styleLoaded }, 20000)
        wait(2500)
        var img = grabImage(scene)
        img.save(tc.folder + "/" + name + ".png")
    }

    function test_following_ahead() {
        feed.setState(state(true))
        feed.poll()
        win.windAlongData = wind(tc.now - 600)
        win.windForecast = { times: [tc.now, tc.now + 3 * 3600, tc.now + 6 * 3600], last_unix: tc.now + 48 * 3600 }
        win.selectedShips = [366999001]
        win.watchedShips = [366999002]
        win.watchedViews = [feed.bridge.shipList[1]]
        win.openWatch = 366999002
        chart.labelTideOn = true
        chart.chartTide = { height_m: 0.4, station: "Annapolis (US Naval Academy)", at: tc.now + 3600 }
        win.timeOffset = 3600 - 120
        shoot("tools-following-ahead")
    }

    function test_planned_now() {
        feed.setState(state(false))
        feed.poll()
        win.windAlongData = wind(tc.now + 1800)
        win.selectedShips = []
        win.watchedShips = []
        win.openWatch = 0
        win.timeOffset = 0
        win.layersOpen = true
        chart.following = false
        chart.labelTideOn = false
        shoot("tools-planned-now")
    }

    // The same scene by night: the chart repainted and every colour of the tools through Theme.
    function test_night_ahead() {
        var styles = styleMaker.make(tc.folder + "/data", tc.folder + "/charts")
        var night = styles.repaint("file://" + tc.folder + "/data/shot.style.json", "night")
        verify(night !== "")
        Theme.styles = styles
        Theme.palette = "night"
        try {
            chart.styleUrl = night
            test_following_ahead()
            shoot("tools-night-ahead")
        } finally {
            Theme.palette = "day"
            Theme.styles = null
            chart.styleUrl = "file://" + tc.folder + "/data/shot.style.json"
        }
    }
}
