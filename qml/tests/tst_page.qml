import QtQuick
import QtTest
import Navorin
import NavorinTest

// The chart page's window over a scripted core: pages, the stage, the time shown, the tapped
// spot and the cards over the chart.
TestCase {
    id: test
    name: "ChartPage"
    when: windowShown

    ScriptedFeed { id: feed }

    // Colours stay day colours, styles are named after their palette, icons are files.
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        property int prepared: 0
        function prepare(name) { prepared++; return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20], bounds: [-77, 38, -76, 39] } }
        function repaint(url, palette) { return palette === "day" || url === "" ? url : url + "#" + palette }
        function colour(day, palette, keep) { return String(day) }
        function vividColour(day, palette) { return String(day) }
        function boatIcon(fill, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function markerIcon(kind, fill, ink, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function windScale(palette) { return ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"] }
    }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: styles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
        }
    }

    property var base: ({})
    function state(parts) {
        var doc = { settings: { values: {} } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function sent(cmd) {
        return feed.commands().map(function (c) { return JSON.parse(c) }).filter(function (c) { return c.cmd === cmd })
    }
    function open(props) {
        state({})
        var w = createTemporaryObject(mainComponent, test, props || {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        return w
    }

    function test_startPages_data() {
        return [
            { tag: "settings/units", start: "settings/units", page: "settings", section: ["units"] },
            { tag: "storage/tracks", start: "storage/tracks", page: "storage", section: ["tracks"] },
            { tag: "dashboard/t2", start: "dashboard/t2", page: "dashboard", section: ["t2"] },
            { tag: "charts opens the chart manager", start: "charts", page: "charts", section: undefined },
            { tag: "empty stays on chart", start: "", page: "chart", section: undefined },
            { tag: "unknown page is kept", start: "sky", page: "sky", section: undefined }
        ]
    }
    function test_startPages(row) {
        var w = open({ startPage: row.start })
        compare(w.page, row.page)
        compare(w.pageSections[row.page], row.section)
        compare(w.chartShown, row.page === "chart")
    }

    // Opening on the dashboard, the hidden Chart page parts come after the first frame; a page
    // or a dialog wanting them before then has them at once.
    function test_chartPartsOfADashboardStart_data() {
        return [
            { tag: "left alone", act: "" },
            { tag: "the Chart page at once", act: "chart" },
            { tag: "the Settings page at once", act: "settings" },
            { tag: "a marker asked for at once", act: "marker" }
        ]
    }
    function test_chartPartsOfADashboardStart(row) {
        state({})
        var w = createTemporaryObject(mainComponent, test, { startPage: "dashboard" })
        var parts = function () {
            return [w.chartView, w.timeBar, w.speedDialog, w.markerDialog, w.routeDialog, w.routeNameDialog,
                    w.trackSavedDialog, w.layersCard, w.windKey].map(function (p) { return p !== null })
        }
        var none = [false, false, false, false, false, false, false, false, false]
        var all = [true, true, true, true, true, true, true, true, true]
        compare(w.page, "dashboard")
        compare(parts(), none, "nothing before the first frame")
        compare(w.charts.map, null)
        if (row.act === "chart" || row.act === "settings") {
            w.page = row.act
            compare(parts(), all, "made at once")
            compare(w.chartView.visible, row.act === "chart")
        } else if (row.act === "marker") {
            w.openMarkerPick([38.9, -76.4])
            compare(parts(), all, "made at once")
            compare(w.markerSpot, [38.9, -76.4])
            compare(w.markerDialog.visible, false, "shown on the Chart page only")
        }
        tryVerify(function () { return parts().every(function (p) { return p }) }, 5000, "made after the first frame")
        compare(w.chartView.viewName, "home")
        compare(w.chartView.visible, w.page === "chart")
        compare(w.charts.map, w.chartView.map)
        verify(w.homeChartStarted)
        compare(w.timeBar.visible, false)
        w.page = "chart"
        compare(w.chartView.visible, true)
    }

    // Under the Storage and Settings pages the Home chart is out of sight: it takes no ships and
    // keeps no camera on the boat, so that a page where nothing moves draws no frame. The chart
    // manager's page shows its map; back on the Chart page the ships come in again.
    function test_coveredHomeChartRests() {
        var w = open()
        var v = w.chartView
        state({ vessel: { position: { value: { lat: 38.97, lon: -76.47 }, stale: false } },
                ships: [{ mmsi: 366000001, position: { lat: 38.9, lon: -76.4 } }] })
        compare(v.styleObjects.aisSource.feedOn, true)
        var pages = ["storage", "settings", "charts", "chart"]
        for (var i = 0; i < pages.length; ++i) {
            w.page = pages[i]
            var seen = pages[i] === "chart" || pages[i] === "charts"
            compare(v.visible, seen, pages[i])
            compare(v.seen, seen, pages[i])
            compare(v.styleObjects.aisSource.feedOn, seen, pages[i])
            if (!seen)
                compare(v.keepTimer.running, false, pages[i])
        }
    }

    // A file URL is made by QUrl: '#', '%' and spaces in a path stay part of the file's name.
    function test_fileUrlKeepsOddNames() {
        var w = open()
        compare(w.fileUrl("/tmp/fish #1 100%.png"), "file:///tmp/fish%20%231%20100%25.png")
        compare(w.fileUrl(""), "")
        // The Storage page stands over the window's page area, shown while its page is.
        w.page = "storage"
        var found = null
        function look(item) {
            if (!item || found) return
            if (item.sectionList !== undefined && item.routeAct !== undefined) { found = item; return }
            for (var i = 0; i < item.children.length; ++i) look(item.children[i])
        }
        look(w.contentItem)
        verify(found)
        verify(found.visible)
        w.page = "chart"
        verify(!found.visible)
    }

    function test_escClosesTheCardFirst() {
        var w = open()
        w.tapAt = [47, -122]
        w.escapePressed()
        compare(w.tapAt, null)
        compare(w.page, "chart")
        w.escapePressed()
        compare(w.page, "chart")
        w.page = "settings"
        w.escapePressed()
        compare(w.page, "chart")
    }

    function test_railAndStage() {
        var w = open({ startSize: "900x1000" })
        tryCompare(w.contentItem, "height", 1000)
        compare(w.rail.vertical, false)
        compare(w.rail.height, 68)
        compare(w.stage.height, 1000 - 68)
        compare(w.stage.x, 0)
        w.width = 1280; w.height = 800
        tryCompare(w.contentItem, "height", 800)
        compare(w.rail.vertical, true)
        compare(w.rail.width, 88)
        compare(w.stage.x, 88)
        compare(w.stage.width, 1280 - 88)
        // The chart manager lights Settings, and closing it goes back to the chart.
        w.page = "charts"
        compare(w.rail.page, "settings")
        verify(w.charts.opened)
        w.charts.close()
        compare(w.page, "chart")
        compare(w.rail.items.length, 5)
        compare(w.rail.items[4].label, "Full screen")
    }

    function test_startView() {
        compare(open({ startView: "47.6,-122.4,12" }).hasStartView, true)
        compare(open({ startView: "47.6,-122.4" }).hasStartView, false)
        compare(open({ startView: "47.6,-122.4,12,3" }).hasStartView, false)
        compare(open({ startView: "47.6,x,12" }).hasStartView, false)
    }

    function test_styleAndPalette() {
        var w = open()
        compare(w.styleUrl, Qt.resolvedUrl("maplibre/plain.style.json"))
        compare(w.chartMode, false)
        compare(w.safetyContour, 5)
        state({ charts: { chartset: "chartset-4" }, settings: { values: { "display.palette": "night", "boat.safety_depth": 6 } } })
        compare(w.dayStyleUrl, Qt.resolvedUrl("maplibre/water.style.json") + "?chartset-4")
        compare(w.styleUrl, w.dayStyleUrl + "#night")
        compare(w.chartMode, true)
        compare(w.safetyContour, 10)
        compare(w.shallowContour, 2)
        compare(w.deepContour, 20)
        // A fixed chart wins and the chart set is never prepared.
        var f = open({ fixedStyleUrl: Qt.resolvedUrl("maplibre/water.style.json"), fixedContours: [3] })
        state({ charts: { chartset: "chartset-5" } })
        compare(f.chartset, {})
        compare(f.dayStyleUrl, Qt.resolvedUrl("maplibre/water.style.json"))
        compare(f.chartContours, [3])
    }

    function test_timeOffsetLimitsAndAsks() {
        var w = open()
        w.setTimeOffset(400 * 86400)
        compare(w.timeOffset, 31536000)
        compare(sent("clock_shift").pop().seconds, 31536000)
        w.setTimeOffset(0)
        var shifts = sent("clock_shift").length
        // Before now, without a track: the time stays at now and nothing more is sent.
        w.setTimeOffset(-3600)
        compare(w.timeOffset, 0)
        compare(sent("clock_shift").length, shifts)
        // A track recorded for two hours lets the time go back along it.
        w.clockNow = Date.now()
        state({ track_recording: { start_unix: w.clockNow / 1000 - 7200, first_unix: w.clockNow / 1000 - 7200, points: 3 } })
        fuzzyCompare(w.earliestOffset, -7200, 2)
        w.scrubTo(-44)
        compare(w.timeOffset, -30)
        w.scrubTo(-46)
        compare(w.timeOffset, -60)
        w.timeFine = true
        w.scrubTo(-44.4)
        compare(w.timeOffset, -44)
        // A change of page goes back to now.
        w.page = "storage"
        compare(w.timeOffset, 0)
        compare(w.timeFine, false)
        compare(w.earliestOffset, 0)
    }

    function test_tideAskedOncePer250ms() {
        var w = open()
        w.tapAt = [47.6, -122.4]
        var before = sent("tide_at").length
        w.setTimeOffset(600)
        w.setTimeOffset(1200)
        compare(sent("tide_at").length, before, "nothing asked while the time slides")
        // Once the slide's timer has run out it has had its chance to ask again.
        tryVerify(function () { return sent("tide_at").length > before && !w.timeState.tideSlide.running }, 5000)
        compare(sent("tide_at").length, before + 1)
    }

    function test_answersTakenForTheSpotOnly() {
        var w = open()
        w.tapAt = [47.6, -122.4]
        state({ explain: { seq: 1, lat: 47.6 + 2e-9, lon: -122.4, entries: [] } })
        compare(w.explained, null)
        state({ explain: { seq: 2, lat: 47.6 + 5e-10, lon: -122.4, entries: [] } })
        verify(w.explained !== null)
        compare(w.explainShown, true)
        state({ tide: { lat: 47.6, lon: -122.4, stations: [{ id: "s1" }], chosen: "s2" } })
        compare(w.tide, null)
        state({ tide: { seq: 4, lat: 47.6, lon: -122.4, stations: [{ id: "s1" }], chosen: "s2" } })
        verify(w.tide !== null)
        compare(w.tideStation, null)
    }

    function test_closingTheSpotClearsOnce() {
        var w = open()
        var before = ["tide_clear", "current_clear", "wind_clear"].map(function (c) { return sent(c).length })
        w.tapAt = [47.6, -122.4]
        w.tapAt = [47.7, -122.4]
        compare(sent("tide_clear").length, before[0])
        w.tapAt = null
        compare(sent("tide_clear").length, before[0] + 1)
        compare(sent("current_clear").length, before[1] + 1)
        compare(sent("wind_clear").length, before[2] + 1)
    }

    function test_watchedShipsFollowTheList() {
        var w = open()
        state({ ships: [{ mmsi: 1, position: { lat: 1, lon: 1 } }, { mmsi: 2, position: { lat: 2, lon: 2 } }] })
        w.setWatching(1, true); w.setWatching(2, true); w.setWatching(2, true)
        compare(w.watchedShips, [1, 2])
        w.openWatch = 2
        state({ ships: [{ mmsi: 1, position: { lat: 1, lon: 1 } }] })
        compare(w.watchedShips, [1])
        compare(w.openWatch, 0)
    }

    function test_layerSwitchesGoToTheSettings() {
        var w = open()
        w.setLayer("tides", true)
        w.setLayer("ais", false)
        var s = sent("settings_set")
        compare(s[s.length - 2].key, "map.tides")
        compare(s[s.length - 2].value, true)
        compare(s[s.length - 1].key, "map.ais")
        compare(s[s.length - 1].value, false)
    }

    function test_cardVisibility() {
        var w = open()
        // No position and nothing connected: the box says why.
        compare(w.status.visible, true)
        compare(w.status.reason, "Not connected")
        state({ vessel: { position: { value: { lat: 1, lon: 2 }, stale: false } } })
        compare(w.status.visible, false)
        state({ vessel: { position: { value: { lat: 1, lon: 2 }, stale: true } } })
        compare(w.status.reason, "Position lost: last known shown in gray")

        // Dangers ahead: an alert with words shows the card, on the chart and the dashboard only.
        state({ ahead: { active: true, alert: true, warning: "Rock 0.2 nm ahead", can_ack: true, sounding: false, hazards: [] } })
        compare(w.aheadCard.visible, true)
        state({ ahead: { active: true, alert: true, warning: null, hazards: [] } })
        compare(w.aheadCard.visible, false)
        compare(w.aheadAlert, true)
        state({ ahead: { active: true, alert: true, warning: "Rock", hazards: [] } })
        w.page = "storage"
        compare(w.aheadCard.visible, false)
        w.page = "chart"

        // A ship alarm needs the ship in the list, and sounding.
        state({ alarm: { sounding: true, ships: [9] }, ships: [] })
        compare(w.shipAlarmCard.visible, false)
        state({ alarm: { sounding: true, ships: [9] }, ships: [{ mmsi: 9, name: "TEST FERRY", cpa_m: 555.6, tcpa_s: 240, position: { lat: 0, lon: 0 } }] })
        compare(w.shipAlarmCard.visible, true)
        compare(w.shipAlarmCard.words, "TEST FERRY will pass 0.30 nm away in 4 min")
        // On a page the card is not shown on, its ship is not looked for at each report and
        // nothing of it is laid out (each layout draws a frame of a page at rest); its words
        // are there on the way back.
        function laidOut(item) {
            var found = []
            if (item.hasOwnProperty("textFormat") && item.text !== "") found.push(item.text)
            for (var i = 0; i < item.children.length; ++i) found = found.concat(laidOut(item.children[i]))
            return found
        }
        w.page = "storage"
        state({ alarm: { sounding: true, ships: [9] }, ships: [{ mmsi: 9, name: "TEST FERRY", cpa_m: 740.8, tcpa_s: 240, position: { lat: 0, lon: 0 } }] })
        compare(w.alarmShip, null)
        compare(laidOut(w.shipAlarmCard).filter(function (t) { return t.indexOf("TEST FERRY") >= 0 }), [])
        w.page = "chart"
        compare(w.shipAlarmCard.words, "TEST FERRY will pass 0.40 nm away in 4 min")
        compare(laidOut(w.shipAlarmCard).filter(function (t) { return t.indexOf("TEST FERRY") >= 0 }),
                ["TEST FERRY will pass 0.40 nm away in 4 min"])
        state({ alarm: { sounding: true, ships: [9], anchor: { alarm: "dragging", distance_m: 38 } }, ships: [{ mmsi: 9, name: "TEST FERRY", position: { lat: 0, lon: 0 } }] })
        compare(w.shipAlarmCard.words, "Anchor dragging: 38 m from the anchor")
        state({ alarm: { sounding: false, ships: [9] }, ships: [{ mmsi: 9, name: "TEST FERRY", position: { lat: 0, lon: 0 } }] })
        compare(w.shipAlarmCard.visible, false)
    }

    // The alarm's ship is taken again only when what the card says of it changes, and the card
    // keeps up with each change it would show.
    function test_alarmShipTakenWhenItsWordsChange() {
        var w = open()
        var spy = createTemporaryObject(spyComponent, test, { target: w, signalName: "alarmShipChanged" })
        function ferry(fields) {
            var s = { mmsi: 9, name: "TEST FERRY", cpa_m: 555.6, tcpa_s: 240, position: { lat: 0, lon: 0 } }
            for (var k in fields) s[k] = fields[k]
            return { alarm: { sounding: true, ships: [9] }, ships: [s, { mmsi: 7, position: { lat: 1, lon: 1 } }] }
        }
        var steps = [
            // [what came, taken again ("now", "soon": within a second, "no"), the card's words then]
            [ferry({}), "now", "TEST FERRY will pass 0.30 nm away in 4 min"],
            [ferry({ position: { lat: 0.001, lon: 0 } }), "no", "TEST FERRY will pass 0.30 nm away in 4 min"],
            [ferry({ cpa_m: 556.0, tcpa_s: 242 }), "no", "TEST FERRY will pass 0.30 nm away in 4 min"],
            [ferry({ cpa_m: 740.8 }), "soon", "TEST FERRY will pass 0.40 nm away in 4 min"],
            [ferry({ cpa_m: 50 }), "soon", "TEST FERRY is on a collision course, 4 min away"],
            [ferry({ cpa_m: 50, name: "OTHER" }), "soon", "OTHER is on a collision course, 4 min away"],
            [{ alarm: { sounding: true, ships: [9, 7] }, ships: ferry({ cpa_m: 50, name: "OTHER" }).ships }, "now",
             "OTHER is on a collision course, 4 min away (and 1 more)"],
            // Another second ship, as many named: only the first ship's own figures can change.
            [{ alarm: { sounding: true, ships: [9, 8] }, ships: ferry({ cpa_m: 50, tcpa_s: 600, name: "OTHER" }).ships }, "soon",
             "OTHER is on a collision course, 10 min away (and 1 more)"],
            [{ alarm: { sounding: true, ships: [] }, ships: [] }, "now", ""],
            [{ alarm: { sounding: true, ships: [] }, ships: [{ mmsi: 7, position: { lat: 2, lon: 1 } }] }, "no", ""],
            // A ship the alarm names before the list has it is taken when it comes, at once.
            [{ alarm: { sounding: true, ships: [7] }, ships: [{ mmsi: 8, position: { lat: 2, lon: 1 } }] }, "no", ""],
            [{ alarm: { sounding: true, ships: [7] }, ships: [{ mmsi: 7, name: "LATE", cpa_m: 300, tcpa_s: 60, position: { lat: 2, lon: 1 } }] },
             "now", "LATE will pass 0.16 nm away in 1 min"],
            [{ alarm: { sounding: true, ships: [] }, ships: [] }, "now", ""],
        ]
        for (var i = 0; i < steps.length; ++i) {
            var before = spy.count, words = w.shipAlarmCard.words
            state(steps[i][0])
            var when = steps[i][1]
            compare(spy.count > before, when === "now", "step " + i)
            if (when === "soon") {
                compare(w.shipAlarmCard.words, words, "step " + i + " at once")
                tryVerify(function () { return spy.count > before }, 1500, "step " + i)
            } else if (when === "no") {
                wait(1100)
                compare(spy.count, before, "step " + i + " after a second")
            }
            compare(w.shipAlarmCard.words, steps[i][2], "step " + i)
        }
        compare(w.alarmShip, null)
    }

    function test_bannerAndOffer() {
        // The offer waits for the chart's start; a start view starts it at once.
        var w = open({ startView: "40,-70,10" })
        tryVerify(function () { return w.topLane.width >= 380 })
        state({ charts: { action: "update", indicator: "yellow", indicator_text: "Updates are out", offer: { lat: 40, lon: -70, at: "map" } } })
        compare(w.bannerShown, true)
        compare(w.offerShown, false)
        w.bannerDismissed = w.bannerKey
        compare(w.bannerShown, false)
        compare(w.offerShown, true)
        state({ charts: { action: "update", indicator: "yellow", indicator_text: "2 updates are out" } })
        compare(w.bannerShown, true)
        // A job hides the banner and shows the chip.
        state({ charts: { action: "get", indicator_text: "", job: { kind: "get", phase: "downloading", current: "US5", done: 0, total: 2 } } })
        compare(w.bannerShown, false)
        compare(w.chartStatus.visible, true)
        // "Not now" sends only the dismissal.
        state({ charts: { offer: { lat: 40, lon: -70, at: "map" } } })
        var dismissed = sent("charts_offer_dismiss").length, areas = sent("charts_set_area").length
        w.answerOffer(false)
        compare(sent("charts_offer_dismiss").length, dismissed + 1)
        compare(sent("charts_set_area").length, areas)
    }

    function test_routeBarAndSelection() {
        var w = open()
        state({ route: { waypoints: [[1, 1], [1, 2], [1, 3]], legs: [{ distance_m: 3704 }, { distance_m: 4074.4 }], following: false } })
        compare(w.routeBar.visible, true)
        compare(w.routeBar.planSize, "3 route points · 4.2 nm")
        w.selectedWp = 2
        state({ route: { waypoints: [[1, 1], [1, 2]], following: false } })
        compare(w.selectedWp, -1)
        w.routeBar.followOrStop()
        compare(sent("route_follow").pop().on, true)
        verify(w.routeBarShift > 0)
    }

    // At 800x480, following a route with a ship alarm and dangers ahead: the boat stays in
    // the part of the chart that the route bar and the red cards leave free.
    function test_followedBoatClearOfTheCards() {
        var w = open({ startSize: "800x480" })
        tryVerify(function () { return w.chartView.map.height > 0 })
        state({ vessel: { position: { value: { lat: 38.97, lon: -76.47 }, stale: false }, sog_knots: { value: 5 } },
                route: { waypoints: [[38.97, -76.47], [38.9, -76.4], [38.8, -76.35]], legs: [{ distance_m: 9000 }, { distance_m: 12000 }],
                         following: true, next: 1 },
                ahead: { active: true, alert: true, warning: "Rock 0.2 nm ahead", can_ack: true, sounding: true, hazards: [] },
                alarm: { sounding: true, ships: [9] },
                ships: [{ mmsi: 9, name: "TEST FERRY", cpa_m: 555.6, tcpa_s: 240, position: { lat: 38.98, lon: -76.46 } }] })
        verify(w.routeBar.visible && w.shipAlarmCard.visible && w.aheadCard.visible)
        var c = w.chartView
        c.following = true
        var boat = c.mapToItem(w.contentItem, c.boatOnScreen.x, c.boatOnScreen.y)
        var cards = [w.routeBar, w.aheadCard, w.shipAlarmCard]
        for (var i = 0; i < cards.length; ++i) {
            var r = cards[i].mapToItem(w.contentItem, 0, 0)
            verify(boat.y - 20 > r.y + cards[i].height, "the boat's icon (" + boat.y + ") clears card " + i + " (bottom " + (r.y + cards[i].height) + ")")
        }
        verify(boat.y + 20 < c.mapToItem(w.contentItem, 0, c.height).y, "the boat is on the chart")
        // North up, the middle of the free part.
        fuzzyCompare(c.boatOnScreen.y, w.chartTopCover + (c.height - w.chartTopCover) / 2, 0.5)
        c.map.zoomLevel = 14
        c.keepOnBoat()
        var p = c.latLonToScreen(38.97, -76.47)
        fuzzyCompare(p.y, c.boatOnScreen.y, 1.5, "the map keeps the boat there")
    }

    function test_brightnessDims() {
        var w = open()
        state({ settings: { values: { "display.brightness": 40 } } })
        fuzzyCompare(w.brightness, 0.4, 1e-9)
        state({ settings: { values: { "display.brightness": 40 } }, display: { hardware: "backlight" } })
        compare(w.brightness, 0.4)
    }

    Component { id: fieldComponent; TextInput { width: 200; height: 30 } }
    Component { id: spyComponent; SignalSpy {} }
    function test_keyboardComesAndGoes() {
        // The "keyboard" option: it comes up by itself for a field; Hide keeps it away for that
        // field only; the stage ends above it.
        var w = open({ keyboardAlways: true })
        var a = createTemporaryObject(fieldComponent, w.contentItem)
        var b = createTemporaryObject(fieldComponent, w.contentItem)
        w.requestActivate()
        a.forceActiveFocus()
        tryCompare(w, "typingInto", a)
        compare(w.keyboardShown, true)
        compare(w.stage.height, w.contentItem.height - w.keyboard.height)
        w.keyboard.hideAsked()
        compare(w.keyboardShown, false)
        b.forceActiveFocus()
        compare(w.keyboardShown, true)
        a.forceActiveFocus()
        compare(w.keyboardShown, false)
        a.readOnly = true
        compare(w.typingInto, null)
    }

    function test_hitTests() {
        var w = open({ startView: "10,20,12" })
        var c = w.chartView
        tryVerify(function () { return c.map.width > 0 })
        var mid = Qt.point(c.map.width / 2, c.map.height / 2)
        var east = c.screenToLatLon(mid.x + 25, mid.y)
        var south = c.screenToLatLon(mid.x, mid.y + 25)
        var far = c.screenToLatLon(mid.x + 300, mid.y)
        state({ vessel: { position: { value: { lat: far[0], lon: far[1] }, stale: false } },
                ships: [{ mmsi: 5, position: { lat: east[0], lon: east[1] } },
                        { mmsi: 6, still: true, position: { lat: east[0], lon: east[1] } },
                        { mmsi: 7, position: { lat: far[0], lon: far[1] }, ghost: { lat: south[0], lon: south[1] } }],
                markers: [{ lat: south[0], lon: south[1], shown: false, icon: "fish" },
                          { lat: south[0], lon: south[1], shown: true, icon: "fish" },
                          { lat: south[0], lon: south[1], shown: true, icon: "rock" }] })
        // 25 px from a ship and from a marker at zoom 12: both found (reach 30.8 px); the
        // hidden marker never, and of two at one distance the first.
        compare(w.shipsAt(mid), [5, 6])
        compare(w.markerAt(mid), 1)
        compare(w.boatAt(mid), false)
        // With the time ahead, a ghost counts.
        w.setTimeOffset(3600)
        compare(w.shipsAt(mid), [5, 6, 7])
        w.setTimeOffset(0)
        // Below zoom 9: no markers, and still ships are not drawn, so not found unless in alarm.
        c.map.zoomLevel = 8.5
        mid = Qt.point(c.map.width / 2, c.map.height / 2)
        var near = c.screenToLatLon(mid.x + 25, mid.y)
        state({ ships: [{ mmsi: 5, position: { lat: near[0], lon: near[1] } }, { mmsi: 6, still: true, position: { lat: near[0], lon: near[1] } },
                        { mmsi: 8, still: true, alarm: "close", position: { lat: near[0], lon: near[1] } }],
                markers: [{ lat: near[0], lon: near[1], shown: true, icon: "fish" }] })
        compare(w.shipsAt(mid), [5, 8])
        compare(w.markerAt(mid), -1)
    }

    function test_trackReach() {
        var w = open({ startView: "10,20,12" })
        var c = w.chartView
        tryVerify(function () { return c.map.width > 0 })
        var mid = Qt.point(c.map.width / 2, c.map.height / 2)
        var a = c.screenToLatLon(mid.x - 100, mid.y + 25), b = c.screenToLatLon(mid.x + 100, mid.y + 25)
        var line = function (dy) {
            var p = c.screenToLatLon(mid.x - 100, mid.y + dy), q = c.screenToLatLon(mid.x + 100, mid.y + dy)
            return JSON.stringify({ type: "FeatureCollection", features: [
                { type: "Feature", properties: { id: "t1" }, geometry: { type: "MultiLineString", coordinates: [[[p[1], p[0]], [q[1], q[0]]]] } },
                { type: "Feature", properties: {}, geometry: { type: "MultiLineString", coordinates: [[[p[1], p[0]], [q[1], q[0]]]] } }] })
        }
        w.tracksData = line(25)
        compare(w.trackAt(mid), "")
        w.tracksData = line(20)
        compare(w.trackAt(mid), "t1")
        w.tracksData = "not json"
        compare(w.trackAt(mid), "")
    }

    function test_idleReturnToNow() {
        var w = open()
        state({ settings: { values: { "display.time_return_minutes": 2 } } })
        compare(w.timeState.idle.interval, 120000)
        compare(w.timeState.idle.running, false)
        w.chartView.timelineOpen = true
        compare(w.timeBarOpen, true)
        compare(w.timeState.idle.running, true)
        w.setTimeOffset(1800)
        w.timeState.idle.triggered()
        compare(w.timeOffset, 0)
        compare(w.chartView.timelineOpen, false)
    }

    function test_windKey() {
        var w = open()
        compare(w.windKey.visible, false)
        state({ settings: { values: { "map.wind": true, "units.speed": "kmh" } },
                weather: { downloading: [3, 6], downloading_part: [2, 2], downloading_model: "GFS" } })
        compare(w.windKey.visible, true)
        compare(w.windBandStep, 10)
        compare(w.windProgress, 0.75)
        compare(w.windStatusText(), "Downloading the wind forecast: GFS (2 of 2)…")
        // In km/h the calm band ends at 6 km/h.
        compare(w.windBandColor(5.9 / 1.852), "c0")
        compare(w.windBandColor(6 / 1.852), "c1")
        // Choosing a style while the wind is hidden also shows it, and closes the chooser.
        state({ settings: { values: { "map.wind": true, "map.wind_drawn": false } } })
        w.windStyleOpen = true
        var before = sent("settings_set").length
        var row = findChild(w.windKey, "styleRow-barbs")
        verify(row)
        row.chosenTapped()
        var s = sent("settings_set").slice(before)
        compare(s.map(function (c) { return c.key + "=" + c.value }), ["map.wind_style=barbs", "map.wind_drawn=true"])
        compare(w.windStyleOpen, false)
        // A refused download, automatic ones too, says why beside "No forecast here yet.".
        var why = "The forecast isn't ready yet. Try again later. NOAA's forecast service answered HTTP 404 (not found)."
        state({ settings: { values: { "map.wind": true, "map.wind_drawn": true } }, weather: { failure: why } })
        var line = findChild(w.windKey, "windFailure")
        verify(line)
        compare(w.windStatusText(), "No forecast here yet.")
        compare(line.visible, true)
        compare(line.text, why)
        compare(line.truncated, false)
        state({ settings: { values: { "map.wind": true, "map.wind_drawn": true } }, weather: { failure: why, downloading: [0, 0] } })
        compare(line.visible, false)
    }

    function test_boatAndChartsState() {
        var w = open()
        compare(w.noCharts(), false)
        state({ charts: { installed_count: 0 } })
        compare(w.noCharts(), true)
        state({ vessel: { position: { value: { lat: 1, lon: 2 }, stale: false }, sog_knots: { value: 5 }, orientation: { deg: 45, source: "cog" } },
                track_recording: { start_unix: 5, last: [1.5, 2.5] } })
        compare(w.boatMotionText(), "Speed 5.0 kn, course 045° T")
        compare(w.gpsOk, true)
        compare(JSON.parse(w.trackTailData).geometry.coordinates, [[2.5, 1.5], [2, 1]])
        state({ vessel: { position: { value: { lat: 1, lon: 2 }, stale: true }, sog_knots: { value: 5 }, orientation: { deg: 45, source: "other" } },
                track_recording: { start_unix: 5, last: [1.5, 2.5] } })
        compare(w.boatMotionText(), "Speed 5.0 kn, last course 045° T")
        compare(w.gpsOk, false)
        compare(w.shipOnScreen, true)
        compare(w.trackTailData, w.noShip)
        // A palette's icons are files of their own.
        verify(w.boatIcon.indexOf("boat-red-day") >= 0)
        compare(w.markerName({ name: "", icon: "dive" }), "Dive site")
        compare(w.markerName({ name: "Home reef", icon: "dive" }), "Home reef")
        compare(w.markerLabel("crab_pot"), "Crab pots")
        compare(w.markerLabel("nope"), "Marker")
    }

    function test_chartManagerStopsFollowingAndTurnsNorthUp() {
        var w = open({ startView: "10,20,12" })
        w.chartView.following = true
        w.chartView.mapBearing = 30
        w.charts.open()
        compare(w.page, "charts")
        compare(w.chartView.following, false)
        compare(w.chartView.mapBearing, 0)
    }

    function test_tapAsksTheCore() {
        var w = open({ startView: "10,20,12" })
        var c = w.chartView
        tryVerify(function () { return c.map.width > 0 })
        state({ settings: { values: { "map.tides": true, "map.currents": true } } })
        var before = sent("explain_at").length
        w.layersOpen = true
        w.explainAt(Qt.point(c.map.width / 2, c.map.height / 2))
        var q = sent("explain_at").slice(before)
        compare(q.length, 1)
        fuzzyCompare(q[0].lat, 10, 1e-6)
        fuzzyCompare(q[0].radius_m, 22 * c.metresPerPixel(q[0].lat), 1e-6)
        // Tides drawn at zoom 12: a tap near a station counts as one on it; the curve's day.
        fuzzyCompare(q[0].station_m, q[0].radius_m, 1e-9)
        compare(q[0].to - q[0].from, 172800)
        compare(q[0].from % 600, 0)
        compare(w.layersOpen, false)
        // The current is asked with 2.6 times the reach, the wind at the time shown.
        fuzzyCompare(sent("current_at").pop().reach_m, 2.6 * q[0].radius_m, 1e-6)
        compare(sent("wind_at").pop().at, undefined)
        // Below zoom 10 no station reach goes with the question, and no current is asked.
        c.map.zoomLevel = 9.9
        var currents = sent("current_at").length
        w.explainAt(Qt.point(c.map.width / 2, c.map.height / 2))
        compare(sent("explain_at").pop().station_m, undefined)
        compare(sent("current_at").length, currents)
    }

    function test_layersCardBesideTheButtons() {
        var w = open({ startView: "10,20,12" })
        w.layersOpen = true
        tryVerify(function () { return w.layersButton && w.layersButton.visible })
        tryCompare(w.layersCard, "visible", true)
        var clock = w.timeButton.visible ? w.timeButton : w.layersButton
        var at = clock.mapToItem(null, 0, 0)
        fuzzyCompare(w.layersCard.x + w.layersCard.width, at.x - 10, 0.5)
        fuzzyCompare(w.layersCard.y, w.layersButton.mapToItem(null, 0, 0).y, 0.5)
        verify(w.layersCard.y + w.layersCard.height <= w.stage.y + w.stage.height - 12 + 0.5)
        // Hidden with its button, whatever layersOpen says.
        w.bench = false
        w.layersButton.visible = false
        compare(w.layersCard.visible, false)
        // A tap on the chart that opens the tap card closes it.
        w.layersOpen = true
        w.explainSpot(10, 20)
        compare(w.layersOpen, false)
    }

    function test_timelineStripBelowTheStage() {
        var w = open()
        var full = w.stage.height
        compare(w.timeBar.visible, false)
        w.openTimeBar()
        compare(w.timeBarHeight, 84)
        compare(w.stage.height, full - 84)
        compare(w.timeBar.visible, true)
        compare(w.timeBar.y, w.stage.y + w.stage.height)
        // Closing it on the Chart page returns to now.
        w.setTimeOffset(3600)
        w.closeTimeBar()
        compare(w.timeOffset, 0)
        compare(w.timeBar.visible, false)
        compare(w.stage.height, full)
    }
}
