import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H

// The window's blocking layers (first-run notice, boat Wi-Fi question), the notice chip and the
// core's errors on it, the hosted pages, the touch-target screen and the benchmark path, over
// a scripted core.
TestCase {
    id: test
    name: "WindowLayers"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20], bounds: [-77, 38, -76, 39] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return String(day) }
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
            scripted: false
        }
    }
    QtObject { id: counter; property real fps: 0 }
    SignalSpy { id: touchLines; signalName: "logged" }

    property var doc: ({})
    property int noticeSeq: 0
    // Sections are kept between calls: each call changes only those it names.
    function state(parts) {
        for (var k in parts) doc[k] = parts[k]
        if (!doc.settings) doc.settings = { ready: true, values: {} }
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function settings(values, ready, error) {
        state({ settings: { ready: ready === undefined ? true : ready, values: values, last_error: error === undefined ? null : error } })
    }
    function notice(text) { state({ notice: { seq: ++noticeSeq, text: text } }) }
    function sent(cmd) {
        return feed.commands().map(function (c) { return JSON.parse(c) }).filter(function (c) { return c.cmd === cmd })
    }
    function open(props) {
        doc = {}
        state({ settings: { ready: false, values: {} } })
        feed.clearCommands()
        var w = createTemporaryObject(mainComponent, test, props || {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        return w
    }
    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children || []
        for (var i = 0; i < kids.length; ++i) {
            var f = find(kids[i], name)
            if (f) return f
        }
        return null
    }
    function click(item) { waitForRendering(item, 2000); mouseClick(item, item.width / 2, item.height / 2) }
    // A tap on the chart clear of the cards, which opens a spot unless something blocks it.
    function tapChart(w) { mouseClick(w.contentItem, w.width - 160, w.height - 90) }
    readonly property var accepted: ({ "app.notice_accepted": true })

    // ---- first-run notice

    function test_firstRunShownWhen_data() {
        return [
            { tag: "settings not ready", ready: false, values: {}, shown: false },
            { tag: "first start", ready: true, values: {}, shown: true },
            { tag: "accepted", ready: true, values: { "app.notice_accepted": true }, shown: false },
            { tag: "false", ready: true, values: { "app.notice_accepted": false }, shown: true },
            { tag: "null", ready: true, values: { "app.notice_accepted": null }, shown: true },
            { tag: "the text true", ready: true, values: { "app.notice_accepted": "true" }, shown: true },
            { tag: "the number 1", ready: true, values: { "app.notice_accepted": 1 }, shown: true },
            { tag: "benchmark", ready: true, values: {}, props: { bench: true }, shown: false },
            { tag: "screenshot run", ready: true, values: {}, props: { scripted: true }, shown: false }
        ]
    }
    function test_firstRunShownWhen(row) {
        var w = open(row.props)
        settings(row.values, row.ready)
        compare(w.firstRunNotice.visible, row.shown)
        compare(w.boatWifiAsk.visible, false)
    }

    function test_firstRunBlocksAndWaitsForTheCore() {
        var w = open()
        settings({})
        var n = w.firstRunNotice
        verify(n.visible)
        compare(find(n, "acceptText").text, "I understand")
        compare(find(n, "noticeBody").text,
                "Tidelark Navorin is a navigation aid, not a certified navigation system. Don't rely on it as your only means of navigation.\n\n"
                + "Charts can be out of date or wrong, and a GPS can fail or be off. Keep a lookout, and check with official charts and other sources.")
        // Taps, right clicks and wheel turns beside the card reach nothing under it.
        tapChart(w)
        mouseClick(w.contentItem, w.width - 160, w.height - 90, Qt.RightButton)
        var zoom = w.map.zoomLevel
        mouseWheel(w.contentItem, w.width - 160, w.height - 90, 0, 120)
        compare(w.map.zoomLevel, zoom)
        // A press that slides off the button accepts nothing.
        var button = find(n, "acceptButton")
        waitForRendering(button, 2000)
        mousePress(button, button.width / 2, button.height / 2)
        mouseMove(button, button.width / 2 + 20, button.height / 2, -1, Qt.LeftButton)
        mouseMove(button, button.width + 80, button.height / 2, -1, Qt.LeftButton)
        mouseRelease(button, button.width + 80, button.height / 2)
        compare(sent("settings_set").length, 0)
        // The tap sends the acceptance; the notice stays until the settings come back.
        click(button)
        compare(sent("settings_set"), [{ cmd: "settings_set", key: "app.notice_accepted", value: true }])
        verify(n.visible)
        settings(accepted)
        verify(!n.visible)
        // Nothing was opened under the notice; with it gone a tap reaches the chart.
        compare(w.tapAt, null)
        compare(sent("explain_at").length, 0)
        tapChart(w)
        tryVerify(function () { return w.tapAt !== null })
        compare(sent("explain_at").length, 1)
    }

    function test_cardWidthFollowsTheWindow_data() {
        return [{ tag: "400 wide", size: "400x700", card: 368 }, { tag: "1280 wide", size: "1280x800", card: 560 }]
    }
    function test_cardWidthFollowsTheWindow(row) {
        var w = open({ startSize: row.size })
        settings({})
        compare(w.firstRunNotice.card.width, row.card)
        settings(accepted)
        state({ network: { wifi: ["Boat"], boat_wifi: "", trusted: false } })
        compare(w.boatWifiAsk.card.width, row.card)
        // The cards grow with their words, never cut them off.
        compare(w.boatWifiAsk.card.height, w.boatWifiAsk.column.implicitHeight + 48)
        verify(w.boatWifiAsk.card.height <= w.height)
    }

    // ---- boat Wi-Fi question

    function test_boatWifiShownWhen_data() {
        var asked = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        return [
            { tag: "on Wi-Fi, nothing set", values: accepted, net: { wifi: ["MarinaGuest"], boat_wifi: "" }, shown: true },
            { tag: "wired only", values: accepted, net: { wifi: [], boat_wifi: "" }, shown: false },
            { tag: "no network section", values: accepted, net: null, shown: false },
            { tag: "notice not yet accepted", values: {}, net: { wifi: ["MarinaGuest"], boat_wifi: "" }, shown: false },
            { tag: "already asked", values: asked, net: { wifi: ["MarinaGuest"], boat_wifi: "" }, shown: false },
            { tag: "asked as text", values: { "app.notice_accepted": true, "connections.boat_wifi_asked": "true" },
              net: { wifi: ["MarinaGuest"], boat_wifi: "" }, shown: true },
            { tag: "boat network set in Settings", values: accepted, net: { wifi: ["MarinaGuest"], boat_wifi: "Boat" }, shown: false },
            { tag: "benchmark", values: accepted, net: { wifi: ["MarinaGuest"], boat_wifi: "" }, props: { bench: true }, shown: false },
            { tag: "screenshot run", values: accepted, net: { wifi: ["MarinaGuest"], boat_wifi: "" }, props: { scripted: true }, shown: false }
        ]
    }
    function test_boatWifiShownWhen(row) {
        var w = open(row.props)
        settings(row.values)
        state({ network: row.net })
        compare(w.boatWifiAsk.visible, row.shown)
        verify(!(w.boatWifiAsk.visible && w.firstRunNotice.visible))
    }

    function test_boatWifiQuestion() {
        var w = open()
        settings(accepted)
        var ask = w.boatWifiAsk
        // On a wired network nothing is asked; joining Wi-Fi brings the question, naming the
        // first network, its name as plain text.
        state({ network: { wifi: [], boat_wifi: "", trusted: false } })
        verify(!ask.visible)
        state({ network: { wifi: ["<b>Marina</b> & Co", "Other"], boat_wifi: "", trusted: false } })
        verify(ask.visible)
        var body = find(ask, "boatWifiBody")
        compare(body.textFormat, Text.PlainText)
        verify(body.text.indexOf("This plotter is on \u201c<b>Marina</b> & Co\u201d.\n\n") === 0)
        verify(body.text.indexOf("You can change this later in Settings \u2192 Connections.") > 0)
        compare(find(ask, "boatWifiNo").text, "No")
        compare(find(ask, "boatWifiYes").text, "Yes, this is my boat network")
        // Taps beside the card do nothing.
        tapChart(w)
        compare(w.tapAt, null)
        // "Yes" has the core store the network; the question waits for its answer.
        click(find(ask, "boatWifiYesButton"))
        compare(sent("boat_wifi_trust").length, 1)
        compare(sent("settings_set").length, 0)
        verify(ask.visible)
        state({ network: { wifi: ["<b>Marina</b> & Co"], boat_wifi: "<b>Marina</b> & Co", trusted: true } })
        verify(!ask.visible)
    }

    function test_boatWifiNoAndLeavingWifi() {
        var w = open()
        settings(accepted)
        var ask = w.boatWifiAsk
        state({ network: { wifi: ["MarinaGuest"], boat_wifi: "" } })
        verify(ask.visible)
        // Leaving Wi-Fi hides it; another network brings it back with that name.
        state({ network: { wifi: [], boat_wifi: "" } })
        verify(!ask.visible)
        state({ network: { wifi: ["Harbour"], boat_wifi: "" } })
        verify(ask.visible)
        verify(find(ask, "boatWifiBody").text.indexOf("\u201cHarbour\u201d") > 0)
        click(find(ask, "boatWifiNoButton"))
        compare(sent("settings_set"), [{ cmd: "settings_set", key: "connections.boat_wifi_asked", value: true }])
        compare(sent("boat_wifi_trust").length, 0)
        settings({ "app.notice_accepted": true, "connections.boat_wifi_asked": true })
        verify(!ask.visible)
        state({ network: { wifi: ["Elsewhere"], boat_wifi: "" } })
        verify(!ask.visible)
    }

    // A blocking layer never outlives its reason, whatever the page: no hidden layer keeps taps.
    function test_noHiddenModalLayer() {
        var w = open()
        settings({})
        verify(w.firstRunNotice.visible)
        w.page = "storage"
        verify(w.firstRunNotice.visible)
        w.page = "chart"
        settings(accepted)
        verify(!w.firstRunNotice.visible && !w.boatWifiAsk.visible)
        tapChart(w)
        tryVerify(function () { return w.tapAt !== null })
    }

    // ---- notice chip

    function test_noticeChip() {
        var w = open()
        settings(accepted)
        var chip = w.noticeChip
        verify(!chip.visible)
        notice("Route saved")
        verify(chip.visible)
        compare(find(chip, "noticeLabel").text, "Route saved")
        compare(find(chip, "noticeLabel").textFormat, Text.PlainText)
        // The six seconds run out.
        compare(w.noticeTimer.interval, 6000)
        verify(H.fire(w.noticeTimer))
        verify(!chip.visible)
        // The same text again under a new number is shown again, with its own six seconds.
        notice("Route saved")
        verify(chip.visible)
        verify(w.noticeTimer.running)
        // A newer notice replaces the one shown; an empty one hides the chip.
        notice("<i>Track</i> saved")
        compare(find(chip, "noticeLabel").text, "<i>Track</i> saved")
        notice("")
        verify(!chip.visible)
        // A tap hides it at once; the next shows normally.
        notice("Chart updated")
        click(chip)
        verify(!chip.visible)
        compare(w.tapAt, null)
        H.fire(w.noticeTimer)
        notice("Chart removed")
        verify(chip.visible)
        verify(w.noticeTimer.running)
        // The window's own notices take the same way.
        w.showNotice("Stopped recording")
        compare(find(chip, "noticeLabel").text, "Stopped recording")
    }

    function test_noticeChipPlaceAndSize() {
        var w = open()
        settings(accepted)
        var chip = w.noticeChip
        notice("Short")
        waitForRendering(chip, 2000)
        verify(chip.height >= 52)
        // On the Chart page the lane ends left of the chart's buttons down its right edge.
        var laneRight = Math.min(w.pageLane.x + w.pageLane.width, w.chartArea.x + w.chartArea.width - 148)
        compare(chip.x + chip.width / 2, (w.pageLane.x + laneRight) / 2)
        compare(chip.y, w.stage.y + w.routeBarShift + (w.bannerShown ? 90 : 12))
        var oneLine = chip.height
        // A long notice wraps within the lane less 24 and grows in height.
        notice(new Array(60).join("a long notice "))
        compare(chip.width, laneRight - w.pageLane.x - 24)
        if (w.layersButton) verify(chip.x + chip.width < w.layersButton.mapToItem(w.contentItem, 0, 0).x, "left of the chart's buttons")
        verify(chip.height > oneLine)
        // On the other pages it sits 12 below the stage's top, centred on the whole stage and
        // as wide as the stage less 24 (Storage and Settings have their section list at the
        // left: the chip lies over the page all the same).
        var pages = ["dashboard", "storage", "settings", "charts"]
        for (var i = 0; i < pages.length; ++i) {
            w.page = pages[i]
            compare(chip.y, w.stage.y + 12, pages[i])
            compare(chip.x + chip.width / 2, w.stage.x + w.stage.width / 2, pages[i])
            compare(chip.width, w.stage.width - 24, pages[i])
            verify(chip.visible)
        }
        notice("Short")
        for (i = 0; i < pages.length; ++i) {
            w.page = pages[i]
            compare(chip.x + chip.width / 2, w.stage.x + w.stage.width / 2, pages[i] + ", a short notice")
        }
    }

    function test_noticeChipHiddenInTheBenchmark() {
        var w = open({ bench: true })
        settings(accepted)
        notice("Route saved")
        compare(w.noticeText, "Route saved")
        verify(!w.noticeChip.visible)
    }

    // ---- the core's errors reach the screen

    function test_coreErrorsOnTheChip_data() {
        return [
            { tag: "settings file that can't be opened", parts: { settings: { ready: false, values: {}, last_error: "Couldn't open the settings: file is not a database" } },
              cleared: { settings: { ready: false, values: {}, last_error: null } }, text: "Couldn't open the settings: file is not a database", held: true },
            { tag: "charts folder that can't be used", parts: { charts: { last_error: "Can't use the charts folder /x/charts: Not a directory" } },
              cleared: { charts: { last_error: null } }, text: "Can't use the charts folder /x/charts: Not a directory" },
            { tag: "chart job", parts: { charts: { last_error: "Couldn't reach NOAA to check for new charts. Is the internet connected?" } },
              cleared: { charts: { last_error: null } }, text: "Couldn't reach NOAA to check for new charts. Is the internet connected?" },
            { tag: "forecast download", parts: { weather: { error: "Couldn't reach NOAA for the forecast.", detail: "timeout" } },
              cleared: { weather: { error: null, detail: null } }, text: "Couldn't reach NOAA for the forecast." },
            { tag: "markup stays words", parts: { charts: { last_error: "Can't use the charts folder /x/<b>c</b>: Permission denied" } },
              cleared: { charts: { last_error: null } }, text: "Can't use the charts folder /x/<b>c</b>: Permission denied" }
        ]
    }
    function test_coreErrorsOnTheChip(row) {
        var w = open()
        settings(accepted)
        state(row.parts)
        var chip = w.noticeChip
        verify(chip.visible)
        compare(find(chip, "noticeLabel").text, row.text)
        // The same error staying in the state is told once, not at every poll.
        if (row.held) {
            verify(!w.noticeTimer.running)
            click(chip)
        } else {
            verify(w.noticeTimer.running)
            H.fire(w.noticeTimer)
        }
        state({ vessel: H.vessel(38.9, -76.4) })
        state(row.parts)
        verify(!chip.visible)
        // Cleared and back again, it is told again.
        state(row.cleared)
        verify(!chip.visible)
        state(row.parts)
        verify(chip.visible)
    }

    function test_errorsAlreadyThereAtTheStart() {
        doc = {}
        state({ settings: { ready: false, values: {}, last_error: "Couldn't open the settings: unable to open database file" } })
        var w = createTemporaryObject(mainComponent, test, {})
        tryVerify(function () { return w.contentItem.width > 0 })
        verify(w.noticeChip.visible)
        compare(w.noticeText, "Couldn't open the settings: unable to open database file")
        // No first-run notice over settings that can't be opened.
        verify(!w.firstRunNotice.visible)
    }

    // Errors that come together are all shown; a notice of the core's in between starts afresh
    // after the settings error, which stays.
    function test_errorsTogetherAreJoined() {
        var w = open()
        state({ settings: { ready: false, values: {}, last_error: "Couldn't open the settings: file is not a database" } })
        state({ charts: { last_error: "Can't use the charts folder /c: Not a directory" } })
        compare(w.noticeText, "Couldn't open the settings: file is not a database\nCan't use the charts folder /c: Not a directory")
        verify(w.noticeChip.height >= 52 + 18)
        notice("Route saved")
        compare(w.noticeText, "Couldn't open the settings: file is not a database\nRoute saved")
        state({ weather: { error: "Couldn't reach NOAA for the forecast." } })
        compare(w.noticeText, "Couldn't open the settings: file is not a database\nCouldn't reach NOAA for the forecast.")
        click(w.noticeChip)
        compare(w.noticeText, "")
        state({ charts: { last_error: "Couldn't reach NOAA to check for new charts. Is the internet connected?" } })
        compare(w.noticeText, "Couldn't reach NOAA to check for new charts. Is the internet connected?")
    }

    // While the settings can't be opened, what says so (and a change refused for it), and a file
    // kept aside or found empty, stay on the chip until tapped; a later error or notice comes
    // after them, with its own six seconds. An ordinary refused change keeps the six seconds.
    function test_settingsErrorsStayUntilTapped_data() {
        var unopened = "Couldn't open the settings: file is not a database"
        var refused = "Setting not changed: the settings can't be opened (file is not a database)"
        var aside = "Your settings couldn't be read (it isn't a settings database): the file is kept as settings-unreadable.db, and the usual settings are used."
        var empty = "The settings file was empty, so the usual settings are used: dashboards, connections, brightness and the rest are as they first were."
        return [
            { tag: "settings can't be opened", parts: { settings: { ready: false, values: {}, last_error: unopened } }, text: unopened, held: true },
            { tag: "a change refused while they can't be", before: { settings: { ready: false, values: {}, last_error: unopened } },
              parts: { settings: { ready: false, values: {}, last_error: refused }, notice: { seq: 50, text: refused } }, text: refused, held: true },
            { tag: "a file kept aside", parts: { settings: { ready: true, values: accepted, last_error: aside }, notice: { seq: 51, text: aside } }, text: aside, held: true },
            { tag: "an empty file", parts: { settings: { ready: true, values: accepted, last_error: empty }, notice: { seq: 52, text: empty } }, text: empty, held: true },
            { tag: "an ordinary refusal", parts: { settings: { ready: true, values: accepted, last_error: "must be from 5 to 500 m" },
              notice: { seq: 53, text: "Setting not changed: must be from 5 to 500 m" } }, text: "Setting not changed: must be from 5 to 500 m", held: false }
        ]
    }
    function test_settingsErrorsStayUntilTapped(row) {
        var w = open()
        settings(accepted)
        if (row.before) {
            state(row.before)
            click(w.noticeChip)
        }
        state(row.parts)
        var chip = w.noticeChip
        compare(w.noticeText, row.text)
        if (!row.held) {
            verify(w.noticeTimer.running)
            verify(H.fire(w.noticeTimer))
            verify(!chip.visible)
            return
        }
        verify(!w.noticeTimer.running)
        // A chart error a moment later joins it, and its own six seconds leave the settings text.
        var charts = "Couldn't read the chart catalogue: the answer is not a catalogue"
        state({ charts: { last_error: charts } })
        compare(w.noticeText, row.text + "\n" + charts)
        verify(H.fire(w.noticeTimer))
        compare(w.noticeText, row.text)
        verify(!w.noticeTimer.running)
        verify(chip.visible)
        // So does a notice of the core's or the window's.
        notice("Route saved")
        compare(w.noticeText, row.text + "\nRoute saved")
        w.showNotice("Stopped recording")
        compare(w.noticeText, row.text + "\nStopped recording")
        // A tap ends it; the next notice has its six seconds again.
        click(chip)
        verify(!chip.visible)
        notice("Chart updated")
        compare(w.noticeText, "Chart updated")
        verify(H.fire(w.noticeTimer))
        verify(!chip.visible)
    }

    // A read-only file is told by the core's notice; its "last_error" in the ready settings is
    // the settings page's to show, not a second chip.
    function test_readySettingsErrorIsNotToldTwice() {
        var w = open()
        settings(accepted, true, "Settings changes can't be saved: the file /s.db is read-only")
        verify(!w.noticeChip.visible)
    }

    // ---- hosted pages

    // The map credit line: where it shows, its credit and the zoom the user asked for.
    function test_mapCreditLine_data() {
        return [
            { tag: "world map on the chart page", page: "chart", zoom: 8.99, show: undefined, text: "World map: Natural Earth. Not for navigation", shown: true },
            { tag: "zoom asked, rounded down", page: "chart", zoom: 8.99, show: true, text: "Zoom 8.9 · World map: Natural Earth. Not for navigation", shown: true },
            { tag: "a whole level", page: "chart", zoom: 12, show: true, text: "Zoom 12.0 · World map: Natural Earth. Not for navigation", shown: true },
            { tag: "only exactly true", page: "chart", zoom: 12, show: "true", text: "World map: Natural Earth. Not for navigation", shown: true },
            { tag: "a chart set", page: "chart", zoom: 12, chartset: true, text: "NOAA ENC data. Test only: not for navigation", shown: true },
            { tag: "chart manager: no zoom", page: "charts", zoom: 12, show: true, text: "World map: Natural Earth. Not for navigation", shown: true },
            { tag: "chart manager with its list", page: "charts", list: true, zoom: 12, text: "World map: Natural Earth. Not for navigation", shown: true },
            { tag: "storage page", page: "storage", zoom: 12, show: true, shown: false },
            { tag: "settings page", page: "settings", zoom: 12, show: true, shown: false },
        ]
    }
    function test_mapCreditLine(d) {
        var w = open()
        var values = {}
        if (d.show !== undefined) values["display.show_zoom"] = d.show
        settings(values)
        if (d.chartset) state({ charts: { chartset: "chartset-1" } })
        compare(w.chartMode, !!d.chartset)
        w.chartView.map.zoomLevel = d.zoom
        if (d.page === "charts") w.charts.open()
        else w.page = d.page
        compare(w.mapCredit.visible, d.shown)
        if (!d.shown) return
        compare(w.mapCredit.text, d.text)
        compare(w.mapCredit.textFormat, Text.PlainText)
        // It stands on a plate of the palette's ground, its words inside it.
        var c = w.mapCredit
        var ground = Qt.color(Theme.c("#ffffff"))
        compare([c.color.r, c.color.g, c.color.b], [ground.r, ground.g, ground.b])
        verify(c.color.a >= 0.8, "the plate hides the chart's labels under the words")
        verify(c.words.x >= 0 && c.words.y >= 0 && c.words.x + c.words.width <= c.width && c.words.y + c.words.height <= c.height)
        var at = c.mapToItem(w.contentItem, c.width, c.height)
        var box = Qt.rect(at.x - c.width, at.y - c.height, c.width, c.height)
        if (d.page !== "charts") {
            compare(at.x, w.chartArea.x + w.chartArea.width - 4)
            compare(at.y, w.chartArea.y + w.chartArea.height - 4)
            return
        }
        // In the chart manager it lies over neither its action bar nor its list's footer.
        w.charts.listOpen = !!d.list
        var m = w.charts
        var bar = m.bar.mapToItem(w.contentItem, 0, 0)
        at = c.mapToItem(w.contentItem, c.width, c.height)
        box = Qt.rect(at.x - c.width, at.y - c.height, c.width, c.height)
        compare(at.y, bar.y - 4, "just above the action bar")
        var covers = function (item) {
            var p = item.mapToItem(w.contentItem, 0, 0)
            return box.x < p.x + item.width && p.x < box.x + box.width && box.y < p.y + item.height && p.y < box.y + box.height
        }
        verify(!covers(m.bar), "not over the action bar")
        compare(m.panel.visible, !!d.list)
        if (d.list) {
            verify(m.sideList, "the window is wider than high")
            verify(!covers(m.panel), "not over the list, its footer included")
            compare(at.x, m.panel.mapToItem(w.contentItem, 0, 0).x - 4)
        } else {
            compare(at.x, w.chartArea.x + w.chartArea.width - 4)
        }
    }

    // A page opened before it was made, or while it is being made between frames, is there at once.
    function test_pageOpenedEarly() {
        state({ settings: { ready: false, values: {} } })
        var w = createTemporaryObject(mainComponent, test, {})
        verify(w)
        verify(!w.firstFrameDrawn)
        compare(w.storagePage, null)
        w.page = "storage"
        verify(w.storagePage !== null)
        verify(w.storagePage.visible)
        tryVerify(function () { return w.firstFrameDrawn })
        w.page = "settings"
        verify(w.settingsPage !== null)
        verify(w.settingsPage.visible && !w.storagePage.visible)
    }

    // The script heap is collected at most once a second, 50 ms after a poll (halfway to the
    // next), never in the poll's own work.
    function test_collectionBetweenPolls() {
        var w = open()
        settings(accepted)
        tryVerify(function () { return w.firstFrameDrawn })
        tryVerify(function () { return w.collectedAt > 0 }, 3000, "a first collection after a poll")
        verify(!w.collector.running)
        var at = w.collectedAt
        settings(accepted)
        verify(!w.collector.running, "not again within the second")
        w.collectedAt = Date.now() - 1000
        settings(accepted)
        verify(w.collector.running, "a poll a second on starts the next")
        compare(w.collector.interval, 50)
        tryVerify(function () { return w.collectedAt > at })
        // A collection draws nothing: a window at rest draws no frame for it (a Timer on the
        // animation clock made one at every start).
        var frames = 0
        var count = function () { ++frames }
        w.frameSwapped.connect(count)
        tryVerify(function () { var before = frames; wait(300); return frames === before }, 10000)
        frames = 0
        at = w.collectedAt
        w.collectedAt = Date.now() - 1000
        settings(accepted)
        tryVerify(function () { return w.collectedAt > at })
        wait(100)
        w.frameSwapped.disconnect(count)
        compare(frames, 0)
    }

    // Over the dashboard the window clears to the dashboard's colour, which the page then does
    // not paint again; over the chart it keeps the sea's.
    function test_dashboardBackgroundIsTheWindows() {
        var w = open()
        settings(accepted)
        w.page = "dashboard"
        compare(String(w.color), String(w.dashboardPage.backgroundColor))
        verify(!w.dashboardPage.paintsBackground)
        w.page = "chart"
        compare(String(w.color), String(Theme.c("#a9cde8")))
    }

    function test_hostedPages() {
        var w = open()
        settings(accepted)
        // Pages not shown at the start have their files read after the first frame, and are
        // made when first opened.
        tryVerify(function () {
            return [w.hostedPages.storageHost, w.hostedPages.settingsHost].every(function (h) {
                return h.component !== null && h.component.status === Component.Ready
            })
        }, 5000)
        verify(w.storagePage === null && w.settingsPage === null, "neither page is made before it is opened")
        w.page = "storage"
        w.page = "settings"
        verify(w.storagePage !== null && w.settingsPage !== null)
        var table = [
            { page: "dashboard", item: w.dashboardPage, z: -1 },
            { page: "storage", item: w.storagePage, z: 0, name: "Storage" },
            { page: "settings", item: w.settingsPage, z: 0, name: "Settings" }
        ]
        var pages = ["chart", "dashboard", "storage", "settings", "charts"]
        for (var p = 0; p < pages.length; ++p) {
            w.page = pages[p]
            for (var i = 0; i < table.length; ++i) {
                var row = table[i]
                compare(row.item.visible, row.page === pages[p], row.name + " on " + pages[p])
                compare(row.item.z, row.z)
                compare([row.item.width, row.item.height], [w.stage.width, w.stage.height])
                // The Dashboard page leaves the window while out of sight (its tiles follow the
                // boat); it comes back on the stage.
                if (row.page === "dashboard" && pages[p] !== "dashboard") {
                    compare(row.item.parent, null)
                    continue
                }
                var at = row.item.mapToItem(w.contentItem, 0, 0)
                compare([at.x, at.y], [w.stage.x, w.stage.y])
                // A page that is built has no placeholder's name.
                if (row.name && row.item.name !== undefined) compare(row.item.name, row.name)
            }
        }
        compare(w.dashboardPage.window, w)
        compare(w.storagePage.core, w.core)
        compare(w.settingsPage.app, w)
        // The Settings page's way to the chart manager; the same objects all along.
        var settingsItem = w.settingsPage
        w.page = "settings"
        w.settingsPage.openCharts()
        compare(w.page, "charts")
        compare(w.settingsPage, settingsItem)
        // The Storage page covers the chart and its cards.
        w.page = "storage"
        tapChart(w)
        compare(w.tapAt, null)
        compare(sent("explain_at").length, 0)
    }

    // ---- touch targets

    function test_touchTargets() {
        var w = open({ touchTargets: true, startSize: "1280x800" })
        settings(accepted)
        var s = w.touchTest
        verify(s.visible)
        compare(s.z, 950)
        compare([s.width, s.height], [1280, 800])
        var say = find(s, "touchInstruction")
        compare(say.text, "Tap the middle of crosshair 1, as exactly as you can.")
        compare(find(s, "crosshair1").x, 128 - 30)
        compare(find(s, "crosshair5").y, 400 - 30)
        // Each row: where the tap lands, and whether it counts.
        var taps = [
            { x: 127.5, y: 81, taken: true, line: "TOUCH 1 127.5 81.0 target 128.0 80.0 size 1280 800" },
            { x: 1152 - 121, y: 80, taken: false },                      // 121 px from crosshair 2
            { x: 1152, y: 80 + 120, taken: true, line: "TOUCH 2 1152.0 200.0 target 1152.0 80.0 size 1280 800" },
            { x: 1152, y: 720, taken: false },                           // right on crosshair 4 while 3 is next
            { x: 130, y: 718, taken: true, line: "TOUCH 3 130.0 718.0 target 128.0 720.0 size 1280 800" },
            { x: 1150.25, y: 721, taken: true, line: "TOUCH 4 1150.3 721.0 target 1152.0 720.0 size 1280 800" },
            { x: 640, y: 400, taken: true, line: "TOUCH 5 640.0 400.0 target 640.0 400.0 size 1280 800" },
            { x: 640, y: 400, taken: false }                             // a sixth tap
        ]
        var count = 0
        touchLines.clear()
        touchLines.target = s
        for (var i = 0; i < taps.length; ++i) {
            var t = taps[i]
            compare(s.take(t.x, t.y), t.taken, "tap " + i)
            if (t.taken) {
                ++count
                compare(touchLines.signalArguments[touchLines.count - 1][0], t.line)
            }
            compare(s.taps.length, count)
            compare(touchLines.count, count)
        }
        compare(say.text, "Done. Red dots show where the taps landed.")
        // A real tap goes through the screen's handler; nothing behind it reacts.
        var w2 = open({ touchTargets: true, startSize: "1280x800" })
        settings(accepted)
        touchLines.clear()
        touchLines.target = w2.touchTest
        mouseClick(w2.contentItem, 130, 82)
        tryCompare(w2.touchTest.taps, "length", 1)
        compare(touchLines.signalArguments[0][0], "TOUCH 1 130.0 82.0 target 128.0 80.0 size 1280 800")
        compare(find(w2.touchTest, "tapDot").x, 125)
        compare(w2.tapAt, null)
        compare(find(w2.touchTest, "crosshair2").children[2].color, "#ea580c")
        compare(find(w2.touchTest, "crosshair1").children[2].color, "#1b1f24")
    }

    function test_touchSizeWrittenPlain() {
        var w = open({ touchTargets: true, startSize: "801x481" })
        settings(accepted)
        w.touchTest.anchors.fill = undefined
        w.touchTest.width = 800.5
        touchLines.clear()
        touchLines.target = w.touchTest
        verify(w.touchTest.take(80, 48))
        compare(touchLines.signalArguments[0][0], "TOUCH 1 80.0 48.0 target 80.1 48.1 size 800.5 481")
    }

    // ---- benchmark

    function test_benchmarkPath_data() {
        var chart = [-77, 38, -76, 39]
        return [
            { tag: "chart t=0", mode: "panzoom", chartMode: true, bounds: chart, t: 0, at: [38.5, -76.5, 14.5] },
            { tag: "chart t=0.5", mode: "panzoom", chartMode: true, bounds: chart, t: 0.5, at: [38.5, -76.5, 14.5] },
            { tag: "chart t=0.25", mode: "panzoom", chartMode: true, bounds: chart, t: 0.25, at: [38.5, -76.5 + 0.35, 14.5 - 1.5] },
            { tag: "chart pan", mode: "pan", chartMode: true, bounds: chart, t: 0.25, at: [38.5, -76.5 + 0.35, 15] },
            { tag: "world t=0", mode: "panzoom", chartMode: false, bounds: [], t: 0, at: [47.65, -122.45, 12.5] },
            { tag: "world pan", mode: "pan", chartMode: false, bounds: [], t: 0.1, zoom: 12.5 },
            { tag: "bounds not four numbers", mode: "panzoom", chartMode: true, bounds: [-77, 38, -76], t: 0, at: [47.65, -122.45, 12.5] },
            { tag: "unknown mode pans and zooms", mode: "spin", chartMode: true, bounds: chart, t: 1 / 12, at: [38.5 + 0.35 * Math.sin(Math.PI / 3), -76.5 + 0.35 * 0.5, 16] },
            { tag: "drag leaves the map alone", mode: "drag", chartMode: true, bounds: chart, t: 0.25, at: null }
        ]
    }
    function test_benchmarkPath(row) {
        var props = { bench: true, benchMode: row.mode }
        if (row.chartMode)
            props = Object.assign(props, { fixedStyleUrl: Qt.resolvedUrl("maplibre/water.style.json"), fixedBounds: row.bounds, fixedContours: [2, 5] })
        var w = open(props)
        compare(w.chartMode, row.chartMode)
        var p = w.benchRun.place(row.t)
        if (row.at === null) { compare(p, null); return }
        if (row.zoom !== undefined) { compare(p.zoom, row.zoom); return }
        fuzzyCompare(p.lat, row.at[0], 1e-9)
        fuzzyCompare(p.lon, row.at[1], 1e-9)
        fuzzyCompare(p.zoom, row.at[2], 1e-9)
    }

    // A poll that changes only what no one sees draws no frame: on a small board every frame
    // fills the whole window. The connection's rate changes at every poll (the settings page is
    // hidden), and so do the words of the no-position card while it is hidden by a position.
    function test_hiddenChangesDrawNoFrame() {
        var w = open()
        settings(accepted)
        var conn = function (rate) {
            return [{ id: "manual", kind: "tcp", label: "127.0.0.1:10110", status: "receiving", rate: rate,
                      sentences: rate * 10, data: ["GNSS"] }]
        }
        var frames = 0
        var count = function () { ++frames }
        w.frameSwapped.connect(count)
        state({ vessel: H.vessel(38.9, -76.4, 90, 5), connections: conn(1) })
        tryVerify(function () { return w.core.hasPosition && w.map.styleLoaded })
        // The Settings page, made and left, stays made behind the chart.
        w.page = "settings"
        w.page = "chart"
        verify(w.settingsPage !== null)
        // The start settles: the chart's pictures come in, then nothing for a while.
        tryVerify(function () { var before = frames; wait(300); return frames === before }, 10000)
        frames = 0
        for (var i = 2; i < 8; ++i) {
            state({ connections: conn(i) })
            // A frame for it would follow at once (the next turn of the event loop).
            wait(30)
        }
        compare(frames, 0)
        // What is shown still draws.
        w.settingsPage.section = "connections"
        w.page = "settings"
        tryVerify(function () { return frames > 0 })
        w.frameSwapped.disconnect(count)
    }

    function test_benchmarkBox() {
        var w = open({ bench: true })
        var box = w.benchRun
        verify(box.visible)
        var text = find(box, "fpsText")
        compare(text.text, "…")
        w.frameCounter = counter
        compare(text.text, "0.0 fps")
        counter.fps = 58.26
        compare(text.text, "58.3 fps")
        var at = box.mapToItem(w.contentItem, 0, 0)
        compare([at.x, at.y], [w.stage.x + 8, w.stage.y + 8])
        // The animation moves the shown chart's map along the path.
        tryVerify(function () { return box.t > 0 })
        var p = box.place(box.t)
        verify(Math.abs(w.map.zoomLevel - p.zoom) < 1e-6)
        verify(Math.abs(w.map.coordinate[0] - p.lat) < 1e-6)
        // Without the benchmark the phase stays 0 and the box hidden.
        var v = open()
        compare(v.benchRun.t, 0)
        verify(!v.benchRun.visible)
        compare(v.benchRun.place(0.3), null)
    }
}
