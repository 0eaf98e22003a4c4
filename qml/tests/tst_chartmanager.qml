import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H
import "../js/ChartWords.js" as Words

// The chart manager page over a scripted core: its words and action bar for each job and
// message, the area it takes from the map, the outlines it puts on the map, and the list.
Item {
    id: top
    width: 1280
    height: 800
    // The page's size; the test window itself keeps its size.
    property real pageW: 1280
    property real pageH: 800

    ScriptedFeed { id: feed }

    // A map that records what is put on it and moves as the real one does.
    Item {
        id: fakeMap
        width: top.pageW; height: top.pageH
        property var coordinate: [38.95, -76.45]
        property real zoomLevel: 7
        property var log: []
        function addStyleParameter(p) { log = log.concat(["add " + p.styleId]) }
        function removeStyleParameter(p) { log = log.concat(["remove " + p.styleId]) }
        function pan(offset) {
            var w = Words.worldSize(zoomLevel)
            var x = Words.mercX(coordinate[1]) - offset.x / w, y = Words.mercY(coordinate[0]) - offset.y / w
            coordinate = [Words.latOf(y), Words.lonOf(x)]
        }
    }

    ChartManager {
        id: manager
        width: top.pageW; height: top.pageH
        map: fakeMap
        core: feed.bridge
    }

    // The window's notice chip over the manager, in a window whose stage is the manager's.
    Item {
        id: chipApp
        property Item contentItem: top
        property Item stage: manager
        property Item pageLane: manager
        property Item chartArea: manager
        property var charts: manager
        property string page: "charts"
        readonly property bool cardsOnPage: page !== "chart"
        property string noticeText: ""
        property bool bench: false
        property var dashboardsItem: null
        property bool bannerShown: false
        property var banner: null
        property real routeBarShift: 0
        property var aheadCard: null
        property var shipAlarmCard: null
    }
    NoticeChip { id: noticeChip; app: chipApp }

    // The manager over a real chart view, moved by fingers.
    Item {
        id: stage
        width: 800; height: 480
        visible: false
        ChartTestWindow { id: win; width: 800; height: 480 }
        ChartView {
            id: chart
            window: win
            anchors.fill: parent
            now: function () { return win.clockNow }
            Component.onCompleted: win.shownChart = chart
        }
        ChartManager {
            id: onChart
            anchors.fill: parent
            map: chart.map
            core: win.feed.bridge
        }
    }

    function charts(c) {
        var base = { job: null, get_count: 0, updates: 0, get_size: 0, groups: [], last_error: null, indicator: "green",
                     indicator_text: "Up to date, checked today", action: null, remove_count: 0, remove_size: 0,
                     installed_count: 0, installed_size: 0, chartset: "", coverage_version: 0, veil_version: 0 }
        for (var k in c) base[k] = c[k]
        return base
    }
    function setCharts(c) {
        feed.setState(H.state({ charts: charts(c) }))
        feed.poll()
    }
    function sent(cmd) { return feed.sent(cmd) }
    function commandNames() { return feed.commands().map(function (t) { return JSON.parse(t).cmd }) }

    TestCase {
        name: "ChartManager"
        when: windowShown
        function click(item) {
            verify(item.visible, "button shown")
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function init() {
            top.pageW = 1280; top.pageH = 800
            manager.close()
            manager.sentArea = null
            fakeMap.coordinate = [38.95, -76.45]
            fakeMap.zoomLevel = 7
            fakeMap.log = []
            top.setCharts({})
            feed.clearCommands()
        }

        // The core's own words for a folder it can't write and for a chart set found damaged.
        readonly property string roText: "The charts folder /tmp/navorin-charts-Qx81Tz/ro can't be written to, so the charts on this "
                                         + "device are shown as they are: getting, updating or removing charts can't be saved there."
        function warningStates() {
            var groups = [{ purpose: "Harbors", entries: [{ title: "Chesapeake Bay - Annapolis Harbor", charts: 2, status: "update", get_size: 250000 },
                                                          { title: "Severn River", charts: 1, status: "missing", get_size: 90000 }] }]
            return [
                { tag: "read-only", ro: true, c: { last_error: roText, indicator: "yellow", indicator_text: "3 charts with updates", action: "update",
                                                   get_count: 3, updates: 3, get_size: 340000, groups: groups, installed_count: 4,
                                                   installed_size: 9000000, remove_count: 2, remove_size: 4000000 } },
                { tag: "damaged, preparing again", c: { indicator: "yellow", indicator_text: "The charts were damaged: preparing them again",
                                                        job: { kind: "upgrade", phase: "building", done: 0, total: 0, bytes_done: 1, bytes_total: 4 },
                                                        groups: groups, installed_count: 4, remove_count: 2, remove_size: 4000000 } },
                { tag: "can't be shown", c: { indicator: "red", indicator_text: "Charts can't be shown: they couldn't be prepared for the map",
                                              action: "review", last_error: "This device's storage is full, so the charts couldn't be prepared for the map.",
                                              groups: groups, installed_count: 4, get_count: 3, updates: 0, get_size: 340000,
                                              remove_count: 2, remove_size: 4000000 } }
            ]
        }
        function sized(rows) {
            var out = []
            for (var s of [[800, 480], [1280, 800]])
                for (var open of [false, true])
                    for (var r of rows)
                        out.push({ tag: r.tag + " " + s[0] + "×" + s[1] + (open ? ", list open" : ""), w: s[0], h: s[1], open: open, c: r.c, ro: !!r.ro })
            return out
        }
        function texts(item, out) {
            if (!item.visible) return out
            if (item.truncated !== undefined && item.text !== undefined && item.text !== "") out.push(item)
            for (var i = 0; i < item.children.length; ++i) texts(item.children[i], out)
            return out
        }
        function rectOf(item) { var p = item.mapToItem(top, 0, 0); return Qt.rect(p.x, p.y, item.width, item.height) }
        function meets(a, b) { return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height }
        function within(a, b) { return a.x >= b.x - 0.5 && a.y >= b.y - 0.5 && a.x + a.width <= b.x + b.width + 0.5 && a.y + a.height <= b.y + b.height + 0.5 }

        // Every word of the bar and of the list's head is whole and inside its card, and the
        // notice that carries the same words keeps off the list.
        function test_warningsWholeAndApart_data() { return sized(warningStates()) }
        function test_warningsWholeAndApart(row) {
            top.pageW = row.w; top.pageH = row.h
            manager.open()
            manager.listOpen = row.open
            top.setCharts(row.c)
            chipApp.noticeText = row.c.last_error || ""
            waitForRendering(manager)
            var bar = manager.bar, panel = manager.panel
            var cards = [{ card: bar, items: texts(bar, []) }]
            if (row.open) cards.push({ card: panel, items: texts(panel, []).filter(function (t) { return t.objectName !== "groupHeading" && t.holds !== "name" }) })
            for (var k of cards) {
                var box = rectOf(k.card)
                for (var t of k.items) {
                    verify(!t.truncated, "cut: " + t.text)
                    verify(within(rectOf(t), box), "outside its card: " + t.text + " " + rectOf(t) + " " + box)
                }
            }
            verify(within(rectOf(bar), Qt.rect(0, 0, row.w, row.h)), "the bar is on the screen")
            if (chipApp.noticeText !== "") {
                verify(noticeChip.visible)
                verify(!findChild(noticeChip, "noticeLabel").truncated)
                if (row.open) {
                    verify(!meets(rectOf(noticeChip), manager.listRect), "the notice lies over the list")
                    verify(!meets(rectOf(noticeChip), rectOf(panel.statusLine)))
                }
                verify(!meets(rectOf(noticeChip), rectOf(bar)), "the notice lies over the bar")
            }
            chipApp.noticeText = ""
        }

        // A folder that can't be written: every button that would change the charts is shown
        // off and sends nothing; the list button and the words still work.
        function test_readOnlyButtonsShownOff_data() {
            var ro = warningStates()[0].c, writable = JSON.parse(JSON.stringify(ro))
            writable.last_error = "A download failed. Is the internet connected? Try again to carry on where it stopped."
            return [{ tag: "read-only", c: ro, off: true }, { tag: "writable", c: writable, off: false }]
        }
        function test_readOnlyButtonsShownOff(row) {
            top.pageW = 800; top.pageH = 480
            manager.open()
            manager.listOpen = true
            top.setCharts(row.c)
            var bar = manager.bar, panel = manager.panel
            for (var b of [bar.actionButton, panel.checkButton, panel.updateAllButton, panel.removeButton]) {
                verify(b.visible, b.text + " shown")
                compare(b.enabled, !row.off, b.text)
                verify(b.height >= 48 && b.width >= 48, b.text + " is a target")
            }
            verify(bar.listButton.enabled)
            feed.clearCommands()
            for (var c of [bar.actionButton, panel.checkButton, panel.updateAllButton])
                mouseClick(c, c.width / 2, c.height / 2)
            mouseClick(panel.removeButton, panel.removeButton.width / 2, panel.removeButton.height / 2)
            var names = commandNames().filter(function (n) { return n !== "charts.set_area" })
            if (row.off) {
                compare(names, [])
                verify(!manager.confirmRemove)
            } else {
                verify(names.length >= 3, JSON.stringify(names))
            }
            manager.confirmRemove = false
        }

        function test_words_data() {
            return [
                { tag: "99,999 B", f: "size", v: 99999, want: "under 0.1 MB" },
                { tag: "100,000 B", f: "size", v: 100000, want: "0.1 MB" },
                { tag: "9,960,000 B", f: "size", v: 9960000, want: "10.0 MB" },
                { tag: "10,000,000 B", f: "size", v: 10000000, want: "10 MB" },
                { tag: "10,500,000 B", f: "size", v: 10500000, want: "11 MB" },
                { tag: "12,345,678 B", f: "size", v: 12345678, want: "12 MB" },
                { tag: "0 charts", f: "charts", v: 0, want: "0 charts" },
                { tag: "1 chart", f: "charts", v: 1, want: "1 chart" },
                { tag: "2 charts", f: "charts", v: 2, want: "2 charts" },
                { tag: "current", f: "status", v: "current", want: "On this device", colour: "#237a34" },
                { tag: "missing", f: "status", v: "missing", want: "Not downloaded", colour: "#5b6670" },
                { tag: "update", f: "status", v: "update", want: "Update available", colour: "#8f5d12" },
                { tag: "withdrawn", f: "status", v: "withdrawn", want: "Withdrawn: don't rely on it", colour: "#b42318" },
                { tag: "unknown status", f: "status", v: "odd", want: "Withdrawn: don't rely on it", colour: "#b42318" },
                { tag: "green", f: "indicator", v: "green", colour: "#2f9e44" },
                { tag: "yellow", f: "indicator", v: "yellow", colour: "#b28000" },
                { tag: "red", f: "indicator", v: "red", colour: "#d92d20" },
                { tag: "no indicator", f: "indicator", v: undefined, colour: "#d92d20" }
            ]
        }
        function test_words(row) {
            if (row.f === "size") compare(manager.sizeText(row.v), row.want)
            if (row.f === "charts") compare(manager.chartsText(row.v), row.want)
            if (row.f === "status") {
                compare(manager.statusText(row.v), row.want)
                compare(String(manager.statusColour(row.v)), row.colour)
            }
            if (row.f === "indicator") compare(String(manager.indicatorColour(row.v)), row.colour)
        }

        // Every job of the core and every message: the bar's lines and buttons.
        function test_barForEachState_data() {
            function job(kind, phase, done, total, bd, bt, current) {
                return { kind: kind, phase: phase, done: done, total: total, bytes_done: bd, bytes_total: bt, current: current }
            }
            return [
                { tag: "get starts", c: { job: job("get", "downloading", 0, 0, 0, 0) }, main: "Downloading charts…", bar: 0.05, button: "Stop" },
                { tag: "first of three", c: { job: job("get", "downloading", 0, 3, 0, 3000, "US4MD81M") }, main: "Downloading US4MD81M (1 of 3)", bar: 0, button: "Stop" },
                { tag: "installing the last", c: { job: job("get", "installing", 2, 3, 3000, 3000, "US5MD1AA") }, main: "Installing US5MD1AA (3 of 3)", bar: 1, button: "Stop" },
                { tag: "stays at a failed last cell", c: { job: job("update", "downloading", 3, 3, 3000, 3000, "US5MD1AA") }, main: "Downloading US5MD1AA (3 of 3)", bar: 1, button: "Stop" },
                { tag: "building", c: { job: job("get", "building", 3, 3, 999, 1000) }, main: "Preparing the charts for the map… 99%", bar: 0.999, button: "Stop" },
                { tag: "building past its total", c: { job: job("get", "building", 3, 3, 1200, 1000) }, main: "Preparing the charts for the map… 100%", bar: 1, button: "Stop" },
                { tag: "building, no steps yet", c: { job: job("get", "building", 3, 3, 0, 0) }, main: "Preparing the charts for the map…", bar: 0.05, button: "Stop" },
                { tag: "catalogue", c: { job: job("catalogue", "checking", 0, 0, 0, 0) }, main: "Checking NOAA for new charts…", bar: 0.05, button: "Stop" },
                { tag: "upgrade checking", c: { job: job("upgrade", "checking", 0, 0, 0, 0) }, main: "Checking NOAA for new charts…", bar: 0.05, button: "Stop" },
                { tag: "upgrade building", c: { job: job("upgrade", "building", 0, 0, 1, 4) }, main: "Updating your charts to show more detail… 25%", bar: 0.25, button: "Stop" },
                { tag: "remove", c: { job: job("remove", "downloading", 0, 0, 0, 0) }, main: "Removing charts…", bar: 0.05, button: "Stop" },
                { tag: "remove rebuilding", c: { job: job("remove", "building", 0, 0, 1, 2) }, main: "Preparing the charts for the map… 50%", bar: 0.5, button: "Stop" },
                { tag: "three to get", c: { get_count: 3, updates: 1, get_size: 2500000, groups: [{}] }, main: "3 charts to get · 2.5 MB", second: "In the 100 × 100 nm box. Move the map to move the box; zoom in for less.", button: "Get" },
                { tag: "three updates", c: { get_count: 3, updates: 3, get_size: 2500000, groups: [{}] }, main: "3 updates · 2.5 MB", button: "Update" },
                { tag: "one update", c: { get_count: 1, updates: 1, get_size: 50000, groups: [{}] }, main: "1 update · under 0.1 MB", button: "Update" },
                { tag: "one to get", c: { get_count: 1, updates: 0, get_size: 12345678, groups: [{}] }, main: "1 chart to get · 12 MB", button: "Get" },
                { tag: "no charts here", c: {}, main: "No charts here: NOAA charts cover US waters", button: "" },
                { tag: "all here", c: { groups: [{ purpose: "Harbors", entries: [] }], installed_count: 1, chartset: "chartset-2" }, main: "All charts here are on this device", button: "" },
                // On the device but not on the map: no chart set to draw them.
                { tag: "here, but one can't be read", c: { groups: [{ purpose: "Harbors", entries: [] }], installed_count: 2, unreadable_cell: "US4MD81M" },
                  main: "Charts here can't be shown", button: "" },
                { tag: "here, but no chart set", c: { groups: [{ purpose: "Harbors", entries: [] }], installed_count: 1,
                  last_error: "This device's storage is full, so the charts couldn't be prepared for the map." },
                  main: "Charts here can't be shown", red: true, button: "" },
                { tag: "stopped", c: { last_error: "Stopped. Charts already downloaded are kept." }, second: "Stopped. Charts already downloaded are kept.", red: true, button: "" },
                { tag: "download failed", c: { get_count: 1, groups: [{}], last_error: "A download failed. Is the internet connected? Try again to carry on where it stopped." },
                  second: "A download failed. Is the internet connected? Try again to carry on where it stopped.", red: true, button: "Get" },
                { tag: "catalogue failed", c: { last_error: "Couldn't reach NOAA to check for new charts. Is the internet connected?" },
                  second: "Couldn't reach NOAA to check for new charts. Is the internet connected?", red: true, button: "" },
                { tag: "other failure", c: { last_error: "US4MD81M.000 is too big" }, second: "US4MD81M.000 is too big", red: true, button: "" }
            ]
        }
        function test_barForEachState(row) {
            manager.open()
            top.setCharts(row.c)
            var bar = manager.bar
            if (row.main !== undefined) compare(bar.mainLine.text, row.main)
            compare(bar.actionButton.visible, row.button !== "")
            if (row.button !== "") compare(bar.actionButton.text, row.button)
            compare(bar.track.visible, !!row.c.job)
            compare(bar.secondLine.visible, !row.c.job)
            if (row.bar !== undefined) fuzzyCompare(bar.progressBar.width / bar.track.width, row.bar, 0.002)
            if (row.second !== undefined) compare(bar.secondLine.text, row.second)
            if (row.red) compare(String(bar.secondLine.color), "#d92d20")
            // The window's status chip says the same as the bar.
            compare(manager.progressText, row.c.job ? bar.mainLine.text : "")
        }

        function test_progressNeverRunsBackwards() {
            manager.open()
            var j = { kind: "get", phase: "downloading", done: 1, total: 2, bytes_done: 600, bytes_total: 1000, current: "B" }
            top.setCharts({ job: j })
            compare(manager.progress, 0.6)
            // A server that restarts a download sends fewer bytes done: the bar stays.
            top.setCharts({ job: { kind: "get", phase: "downloading", done: 1, total: 2, bytes_done: 400, bytes_total: 1000, current: "B" } })
            compare(manager.progress, 0.6)
            compare(manager.bar.progressBar.width, manager.bar.track.width * 0.6)
            top.setCharts({ job: { kind: "get", phase: "installing", done: 1, total: 2, bytes_done: 1000, bytes_total: 1000, current: "B" } })
            compare(manager.progress, 1)
            // Building counts its own steps from nothing; its share then only grows.
            top.setCharts({ job: { kind: "get", phase: "building", done: 2, total: 2, bytes_done: 5, bytes_total: 10 } })
            compare(manager.bar.mainLine.text, "Preparing the charts for the map… 50%")
            top.setCharts({ job: { kind: "get", phase: "building", done: 2, total: 2, bytes_done: 3, bytes_total: 10 } })
            compare(manager.bar.mainLine.text, "Preparing the charts for the map… 50%")
            top.setCharts({ job: { kind: "get", phase: "building", done: 2, total: 2, bytes_done: 30, bytes_total: 10 } })
            compare(manager.bar.mainLine.text, "Preparing the charts for the map… 100%")
            compare(manager.bar.progressBar.width, manager.bar.track.width)
            top.setCharts({})
            compare(manager.progress, 0)
            // A build that begins with the downloads' totals still in the job starts from nothing.
            top.setCharts({ job: { kind: "get", phase: "installing", done: 0, total: 1, bytes_done: 1000, bytes_total: 1000, current: "A" } })
            top.setCharts({ job: { kind: "get", phase: "building", done: 1, total: 1, bytes_done: 1000, bytes_total: 1000 } })
            compare(manager.bar.mainLine.text, "Preparing the charts for the map… 0%")
            top.setCharts({ job: { kind: "get", phase: "building", done: 1, total: 1, bytes_done: 3, bytes_total: 40 } })
            compare(manager.bar.mainLine.text, "Preparing the charts for the map… 7%")
            top.setCharts({})
        }

        function test_getSendsTheAreaFirstAndStopCancels() {
            manager.open()
            top.setCharts({ get_count: 1, groups: [{}] })
            verify(manager.areaTimer.running)
            click(manager.bar.actionButton)
            compare(commandNames(), ["charts_set_area", "charts_get"])
            verify(!manager.areaTimer.running)
            top.setCharts({ job: { kind: "get", phase: "downloading", done: 0, total: 1, bytes_done: 0, bytes_total: 10, current: "A" } })
            feed.clearCommands()
            click(manager.bar.actionButton)
            compare(commandNames(), ["charts_cancel"])
            // The button follows the core, not the tap.
            compare(manager.bar.actionButton.text, "Stop")
        }

        // A cell that no build can read: named with the reader's message, and offered for removal.
        function test_unreadableCell_data() {
            return [
                { tag: "the core names it", c: { unreadable_cell: "US4MD81M", unreadable_title: "Chesapeake Bay & Annapolis",
                  last_error: "The chart Chesapeake Bay & Annapolis (US4MD81M) on this device can't be read, so the charts shown are not up to date. Remove it, or get it again." },
                  button: "Remove Chesapeake Bay & Annapolis" },
                { tag: "only the reader's message", c: { last_error: "couldn't read the chart: /data/charts/cells/US4MD81M/US4MD81M.000: record 3 is cut short" } },
                { tag: "message with the name first", c: { last_error: "couldn't read the chart: US4MD81M: US4MD81M.000: record 3 is cut short" } }
            ]
        }
        function test_unreadableCell(row) {
            manager.open()
            top.setCharts(row.c)
            compare(manager.badCell, "US4MD81M")
            compare(manager.bar.secondLine.text, row.c.last_error)
            compare(manager.bar.secondLine.wrapMode, Text.Wrap)
            compare(manager.bar.removeBadButton.text, row.button || "Remove US4MD81M")
            // The button keeps the words beside it on the bar.
            verify(manager.bar.removeBadButton.x + manager.bar.removeBadButton.width <= manager.bar.width)
            click(manager.bar.removeBadButton)
            compare(H.lastSent(feed, "charts_remove").name, "US4MD81M")
            // Not while a job runs, nor for other failures.
            top.setCharts({ unreadable_cell: "US4MD81M", job: { kind: "remove", phase: "downloading" } })
            verify(!manager.bar.removeBadButton.visible)
            top.setCharts({ last_error: "A download failed. Is the internet connected? Try again to carry on where it stopped." })
            verify(!manager.bar.removeBadButton.visible)
        }

        function test_barPlace_data() {
            return [
                { tag: "1280 wide", w: 1280, h: 800, list: false, width: 680, x: 300, stacked: false },
                { tag: "1280 with the list", w: 1280, h: 800, list: true, width: 680, x: (860 - 680) / 2, stacked: false },
                { tag: "800 with the list", w: 800, h: 480, list: true, width: 472, x: 12, stacked: true },
                { tag: "544 room", w: 544, h: 400, list: false, width: 520, x: 12, stacked: false },
                { tag: "543 room", w: 543, h: 400, list: false, width: 519, x: 12, stacked: true },
                { tag: "portrait sheet", w: 480, h: 800, list: true, width: 456, x: 12, stacked: true }
            ]
        }
        function test_barPlace(row) {
            top.pageW = row.w; top.pageH = row.h
            manager.open()
            manager.listOpen = row.list
            var bar = manager.bar
            compare(bar.width, row.width)
            compare(bar.x, row.x)
            compare(bar.stacked, row.stacked)
            var sheet = row.list && row.w < row.h ? manager.panel.height : 0
            compare(bar.y + bar.height, row.h - 12 - sheet)
            compare(bar.listButton.text, row.list ? "Hide list" : "List")
        }

        // The area from the map's view: the box when it fits, else what is on the screen.
        function test_areaFromTheView_data() {
            return [
                { tag: "zoomed out: the box", lat: 38.95, lon: -76.45, zoom: 7, boxed: true },
                { tag: "zoomed in: the screen", lat: 38.95, lon: -76.45, zoom: 11, boxed: false },
                { tag: "near the pole the box stops at 85°", lat: 84.5, lon: 0, zoom: 3, boxed: true, north: 85 },
                { tag: "over 180° the box is cut", lat: 52, lon: 179.5, zoom: 6, boxed: true, east: 180 },
                { tag: "the whole world: still the box", lat: 0, lon: 0, zoom: 0.5, boxed: true }
            ]
        }
        function test_areaFromTheView(row) {
            fakeMap.coordinate = [row.lat, row.lon]
            fakeMap.zoomLevel = row.zoom
            manager.open()
            compare(manager.boxed, row.boxed)
            var a = manager.shownArea
            if (row.boxed) {
                var c = manager.toLonLat(manager.visibleRect.width / 2, manager.visibleRect.height / 2)
                fuzzyCompare(a[1], Math.max(-85, c[1] - 50 / 60), 1e-9)
                fuzzyCompare(a[3], Math.min(85, c[1] + 50 / 60), 1e-9)
                fuzzyCompare(a[0], Math.max(-180, c[0] - 50 / 60 / Math.cos(c[1] * Math.PI / 180)), 1e-9)
                verify(manager.box.visible)
            } else {
                compare(a, manager.visibleArea)
                verify(!manager.box.visible)
            }
            if (row.north !== undefined) compare(a[3], row.north)
            if (row.east !== undefined) compare(a[2], row.east)
            verify(a[0] >= -180 && a[2] <= 180 && a[1] >= -85 && a[3] <= 85)
            // The box's frame is drawn where the map shows the area.
            var p = manager.toScreen(a[0], a[3])
            compare(manager.box.x, p.x)
        }

        function test_exactly100NmIsBoxed() {
            manager.open()
            // Find the zoom at which the visible height is exactly 100 nm, then a hair beyond.
            var lo = 4, hi = 12
            for (var i = 0; i < 60; ++i) {
                fakeMap.zoomLevel = (lo + hi) / 2
                if (Math.min(manager.visibleEwNm, manager.visibleNsNm) >= 100) lo = fakeMap.zoomLevel
                else hi = fakeMap.zoomLevel
            }
            fakeMap.zoomLevel = lo
            verify(manager.boxed)
            fakeMap.zoomLevel = lo + 0.002
            verify(!manager.boxed)
        }

        function test_sendingTheArea() {
            manager.open()
            compare(sent("charts_set_area").length, 0)
            verify(H.fire(manager.areaTimer))
            var s = H.lastSent(feed, "charts_set_area")
            compare([s.west, s.south, s.east, s.north], manager.shownArea)
            // Closing and opening again over the same place sends nothing.
            manager.close()
            manager.open()
            verify(!H.fire(manager.areaTimer) || sent("charts_set_area").length === 1)
            compare(sent("charts_set_area").length, 1)
            // Moving the map sends the new area once the timer fires; closing mid-pause sends at once.
            fakeMap.coordinate = [39.2, -76.2]
            verify(manager.areaTimer.running)
            manager.confirmRemove = true
            manager.close()
            compare(sent("charts_set_area").length, 2)
            verify(!manager.areaTimer.running)
            verify(!manager.confirmRemove)
            compare(manager.shownArea, null)
        }

        // A layer needs its source: the source goes on first and comes off last.
        function test_overlayOrder() {
            manager.open()
            compare(fakeMap.log, ["add chart-coverage", "add chart-coverage-fill", "add chart-coverage-line"])
            manager.open()
            compare(fakeMap.log.length, 3)
            manager.close()
            compare(fakeMap.log.slice(3), ["remove chart-coverage-line", "remove chart-coverage-fill", "remove chart-coverage"])
            compare(manager.coverageFill.paint["fill-opacity"], ["case", ["get", "installed"], 0, 0.15])
            compare(manager.coverageLine.paint["line-color"], ["case", ["get", "installed"], "#2b8a3e", "#8c96a0"])
            compare(manager.coverageLine.paint["line-width"], ["case", ["get", "installed"], 2, 1.2])
        }

        // An outline across 180° is drawn as its two halves, not as a band round the world.
        function test_coverageAcrossTheDateLine() {
            var ring = [[179, 51], [-179, 51], [-179, 52], [179, 52], [179, 51]]
            var text = JSON.stringify({ type: "FeatureCollection", features: [
                { type: "Feature", properties: { installed: true, title: "Adak" }, geometry: { type: "Polygon", coordinates: [ring] } },
                { type: "Feature", properties: { installed: false }, geometry: { type: "Polygon", coordinates: [[[-76, 38], [-75, 38], [-75, 39], [-76, 38]]] } }] })
            feed.setCoverage(text)
            top.setCharts({ coverage_version: 7 })
            var doc = JSON.parse(manager.coverageSource.data)
            compare(doc.features.length, 3)
            var xs = doc.features.slice(0, 2).map(function (f) {
                var r = f.geometry.coordinates[0]
                return [Math.min.apply(null, r.map(function (p) { return p[0] })), Math.max.apply(null, r.map(function (p) { return p[0] }))]
            })
            compare(xs, [[179, 180], [-180, -179]])
            compare(doc.features[1].properties.title, "Adak")
            // Text without such an outline passes unchanged, and rubbish draws nothing.
            compare(Words.coverageForMap('{"type":"FeatureCollection","features":[]}'), '{"type":"FeatureCollection","features":[]}')
            compare(JSON.parse(Words.coverageForMap("{not json")).features.length, 0)
        }

        function test_panKeepsTheBoxOverTheSamePlace_data() {
            // At 800 × 480 the bar beside the list is too narrow for two columns and grows taller.
            return [{ tag: "side list", w: 1280, h: 800 }, { tag: "sheet", w: 480, h: 800 },
                    { tag: "side list, stacked bar", w: 800, h: 480 }]
        }
        function test_panKeepsTheBoxOverTheSamePlace(row) {
            top.pageW = row.w; top.pageH = row.h
            fakeMap.zoomLevel = 6
            manager.open()
            waitForRendering(manager)
            var c0 = manager.toLonLat(manager.visibleRect.width / 2, manager.visibleRect.height / 2)
            var h0 = manager.bar.height
            manager.listOpen = true
            waitForRendering(manager)  // the bar laid out again
            if (row.w === 800) verify(manager.bar.stacked && manager.bar.height > h0, "the bar stacked")
            var c1 = manager.toLonLat(manager.visibleRect.width / 2, manager.visibleRect.height / 2)
            fuzzyCompare(c1[0], c0[0], 1e-9)
            fuzzyCompare(c1[1], c0[1], 1e-6)
            manager.listOpen = false
            waitForRendering(manager)
            compare(manager.bar.height, h0)
            fuzzyCompare(fakeMap.coordinate[0], 38.95, 1e-9)
            fuzzyCompare(fakeMap.coordinate[1], -76.45, 1e-9)
            // Toggling the list while closed moves nothing.
            manager.close()
            var before = fakeMap.coordinate
            manager.listOpen = true
            manager.listOpen = false
            compare(fakeMap.coordinate, before)
        }
    }

    TestCase {
        name: "ChartList"
        when: windowShown
        function click(item) {
            verify(item.visible, "button shown")
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function init() {
            top.pageW = 1280; top.pageH = 800
            manager.close()
            top.setCharts({})
            manager.open()
            manager.listOpen = true
            feed.clearCommands()
        }

        function test_panelPlace_data() {
            return [
                { tag: "1280 × 800", w: 1280, h: 800, pw: 420, ph: 800, x: 860, y: 0, r: 0 },
                { tag: "1024 × 600", w: 1024, h: 600, pw: 389.12, ph: 600, x: 1024 - 389.12, y: 0, r: 0 },
                { tag: "800 × 480", w: 800, h: 480, pw: 304, ph: 480, x: 496, y: 0, r: 0 },
                { tag: "700 × 700", w: 700, h: 700, pw: 300, ph: 700, x: 400, y: 0, r: 0 },
                { tag: "480 × 800", w: 480, h: 800, pw: 480, ph: 400, x: 0, y: 400, r: 12 },
                { tag: "480 × 801", w: 480, h: 801, pw: 480, ph: 401, x: 0, y: 400, r: 12 }
            ]
        }
        function test_panelPlace(row) {
            top.pageW = row.w; top.pageH = row.h
            var p = manager.panel
            fuzzyCompare(p.width, row.pw, 1e-9)
            compare(p.height, row.ph)
            fuzzyCompare(p.x, row.x, 1e-9)
            compare(p.y, row.y)
            compare(p.radius, row.r)
            compare(manager.listRect, Qt.rect(p.x, p.y, p.width, p.height))
            manager.listOpen = false
            compare(manager.listRect, Qt.rect(0, 0, 0, 0))
            verify(!p.visible)
        }

        function test_rows() {
            top.setCharts({ groups: [
                { purpose: "Approaches", entries: [{ title: "Chesapeake Bay & Annapolis", charts: 3, status: "update", get_size: 2500000 }] },
                { purpose: "Harbors", entries: [
                    { title: "Annapolis Harbor", charts: 1, status: "current", get_size: 0 },
                    { title: "Severn River <b>and</b> a title far too long to fit in one row of the list at all", charts: 1, status: "missing", get_size: 50000 },
                    { title: "Old chart", charts: 2, status: "withdrawn", get_size: 0 }] }],
                indicator: "yellow", indicator_text: "1 chart with updates", action: "update",
                installed_count: 3, installed_size: 7400000 })
            var p = manager.panel
            verify(!p.emptyText.visible)
            var headings = [], entries = []
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var c = item.children[i]
                    if (c.objectName === "groupHeading") headings.push(c)
                    if (c.objectName === "entryRow") entries.push(c)
                    walk(c)
                }
            }
            walk(p.rows)
            compare(headings.map(function (h) { return h.text }), ["Approaches", "Harbors"])
            compare(headings[1].font.capitalization, Font.AllUppercase)
            compare(entries.map(function (e) { return e.detailText }), ["3 charts · 2.5 MB", "1 chart", "1 chart · under 0.1 MB", "2 charts"])
            compare(entries.map(function (e) { return e.statusWord.text }),
                    ["Update available", "On this device", "Not downloaded", "Withdrawn: don't rely on it"])
            compare(entries.map(function (e) { return e.statusWord.font.bold }), [true, true, false, true])
            compare(entries[0].height, 44)
            // Titles are plain text; a long one is cut, its status word is not.
            compare(entries[2].titleText.indexOf("<b>"), 13)
            verify(entries[2].statusWord.x + entries[2].statusWord.width <= entries[2].width + 0.5)
            compare(entries[2].statusWord.width, entries[2].statusWord.implicitWidth)
            compare(p.statusLine.text, "1 chart with updates")
            compare(String(p.dot.color), "#b28000")
            compare(p.totals.text, "3 charts on this device, 7.4 MB")
            verify(p.updateAllButton.visible)
            click(p.updateAllButton)
            click(p.checkButton)
            compare(commandNames(), ["charts_update_all", "charts_refresh"])
            // While a job runs: Check now is off and Update all is hidden.
            top.setCharts({ action: "update", job: { kind: "catalogue", phase: "checking" } })
            verify(!p.checkButton.enabled)
            verify(!p.updateAllButton.visible)
            top.setCharts({ action: "check" })
            verify(p.checkButton.enabled)
            verify(!p.updateAllButton.visible)
        }

        function test_emptyAndMissingFields() {
            feed.setState(H.state({ charts: {} }))
            feed.poll()
            var p = manager.panel
            verify(p.emptyText.visible)
            compare(p.emptyText.text, "No charts here. NOAA charts cover US waters.")
            compare(p.statusLine.text, "")
            compare(String(p.dot.color), "#d92d20")
            compare(p.removeButton.text, "No charts here to remove")
            verify(!p.removeButton.enabled)
            compare(p.totals.text, "0 charts on this device, under 0.1 MB")
        }

        function test_removeAsksFirst() {
            top.setCharts({ remove_count: 1, remove_size: 12345678, groups: [{ purpose: "Harbors", entries: [] }] })
            var p = manager.panel
            compare(p.removeButton.text, "Remove 1 chart here (12 MB)")
            verify(p.removeButton.enabled)
            click(p.removeButton)
            verify(manager.confirmRemove)
            compare(p.questionText.text, "Remove 1 chart from this device? They can be downloaded again later.")
            top.setCharts({ remove_count: 2, remove_size: 12345678 })
            compare(p.questionText.text, "Remove 2 charts from this device? They can be downloaded again later.")
            click(p.cancelButton)
            verify(!manager.confirmRemove)
            compare(feed.commands().length, 0)
            // Remove pressed within half a second of a pan sends the new area first.
            click(p.removeButton)
            fakeMap.coordinate = [39.0, -76.3]
            verify(manager.areaTimer.running)
            click(p.confirmButton)
            compare(commandNames(), ["charts_set_area", "charts_remove_area"])
            verify(!manager.confirmRemove)
            // A change of area closes the question.
            click(p.removeButton)
            fakeMap.coordinate = [39.1, -76.3]
            H.fire(manager.areaTimer)
            verify(!manager.confirmRemove)
            fakeMap.coordinate = [38.95, -76.45]
        }

        function test_jobDisablesRemove() {
            top.setCharts({ remove_count: 1, remove_size: 10, job: { kind: "get", phase: "downloading" } })
            verify(!manager.panel.removeButton.enabled)
            verify(!manager.panel.checkButton.enabled)
        }

        // A stopped get leaves the list as the core had it before.
        function test_cancelledJobKeepsTheList() {
            var groups = [{ purpose: "Approaches", entries: [{ title: "Chesapeake Bay & Annapolis", charts: 1, status: "current", get_size: 0 }] }]
            top.setCharts({ groups: groups, installed_count: 1, installed_size: 3000000 })
            top.setCharts({ groups: groups, installed_count: 1, installed_size: 3000000,
                            job: { kind: "get", phase: "downloading", done: 0, total: 1, bytes_done: 10, bytes_total: 100, current: "US5MD1AA" } })
            top.setCharts({ groups: groups, installed_count: 1, installed_size: 3000000, chartset: "chartset-1", last_error: "Stopped. Charts already downloaded are kept." })
            compare(manager.panel.totals.text, "1 chart on this device, 3.0 MB")
            compare(manager.bar.secondLine.text, "Stopped. Charts already downloaded are kept.")
            compare(manager.bar.mainLine.text, "All charts here are on this device")
        }

        function test_wheelOverThePanelStaysThere() {
            var before = fakeMap.coordinate
            mouseWheel(manager.panel, 20, 20, 0, -120)
            mouseWheel(manager.bar, 20, 20, 0, -120)
            compare(fakeMap.coordinate, before)
        }
    }

    TestCase {
        name: "ChartManagerOnTheChart"
        when: windowShown

        function init() {
            stage.visible = true
            win.setState({})
            win.chartsItem = onChart
            chart.following = false
            chart.map.coordinate = [38.95, -76.45]
            chart.map.zoomLevel = 11
            onChart.close()
            onChart.sentArea = null
            win.feed.clearCommands()
        }
        function cleanup() { onChart.close(); stage.visible = false }
        function drag(x0, y0, dx, dy) {
            var t = touchEvent(stage)
            t.press(0, stage, x0, y0).commit()
            for (var i = 1; i <= 30; ++i) {
                t.move(0, stage, x0 + dx * i / 30, y0 + dy * i / 30).commit()
                wait(2)
            }
            t.release(0, stage, x0 + dx, y0 + dy).commit()
        }

        // A finger moves the map and the area follows it; the area goes to the core once the
        // map has rested.
        function test_dragChoosesTheArea() {
            onChart.open()
            H.fire(onChart.areaTimer)
            var first = onChart.shownArea
            compare(H.lastSent(win.feed, "charts_set_area").west, first[0])
            drag(300, 200, -200, 100)
            var moved = onChart.shownArea
            verify(moved[0] > first[0] && moved[1] > first[1], JSON.stringify([first, moved]))
            verify(onChart.areaTimer.running)
            verify(H.fire(onChart.areaTimer))
            var s = H.lastSent(win.feed, "charts_set_area")
            compare([s.west, s.south, s.east, s.north], moved)
            compare(win.feed.sent("charts_set_area").length, 2)
        }

        // Zooming out until 100 nm fit makes the area the box.
        function test_zoomOutGivesTheBox() {
            onChart.open()
            verify(!onChart.boxed)
            chart.map.zoomLevel = 6.5
            verify(onChart.boxed)
            fuzzyCompare(onChart.shownArea[3] - onChart.shownArea[1], 100 / 60, 1e-6)
        }

        // Fingers on the open list do not move the map.
        function test_dragOnTheListLeavesTheMap() {
            onChart.open()
            onChart.listOpen = true
            var before = chart.map.coordinate
            drag(700, 200, -150, 0)
            fuzzyCompare(chart.map.coordinate[1], before[1], 1e-9)
            onChart.listOpen = false
        }
    }
}
