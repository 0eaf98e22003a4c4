import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H

// The Storage and Settings pages opened while the window is still reading their files, in a test
// file of its own: the first window of a fresh engine still has their files to read. Then the
// pages let go out of sight and made again as they were left.
TestCase {
    id: test
    name: "WindowPages"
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
        }
    }

    // Both pages are asked for in the very frame that starts making them in the background:
    // each is finished with its core and window, never made again without them.
    function test_pagesOpenedWhileBeingMade() {
        failOnWarning(/Required property/)
        feed.setState(JSON.stringify({ settings: { ready: true, values: {} } }))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, {})
        verify(w)
        var asked = false
        var open = function () {
            if (asked || !w.firstFrameDrawn) return
            asked = true
            verify(w.storagePage === null && w.settingsPage === null, "neither page is made yet")
            w.page = "storage"
            w.page = "settings"
        }
        w.afterAnimating.connect(open)
        tryVerify(function () { return asked })
        w.afterAnimating.disconnect(open)
        tryVerify(function () { return w.storagePage !== null && w.settingsPage !== null })
        for (var p of [w.storagePage, w.settingsPage]) {
            compare(p.core, feed.bridge)
            compare(p.app, w)
        }
        verify(w.settingsPage.visible && !w.storagePage.visible)
        w.page = "storage"
        verify(w.storagePage.visible && !w.settingsPage.visible)
    }

    // Every key at its default, as the core publishes it, so that the Settings page has rows.
    function fullState(sections) {
        var values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        JSON.parse(feed.coreSchema()).settings.forEach(function (d) { if (values[d.key] === undefined) values[d.key] = d["default"] })
        feed.setState(H.state(sections || {}, values))
        feed.poll()
    }
    function openWindow() {
        fullState()
        var w = createTemporaryObject(mainComponent, test, { startPage: "dashboard" })
        verify(w)
        tryVerify(function () { return w.firstFrameDrawn && w.contentItem.width > 0 })
        return w
    }
    // Watched as properties: one becomes null when its page is destroyed.
    property var leftSettings: null
    property var leftStorage: null
    function farthest(flick) { return Math.max(0, flick.contentHeight - flick.height) }

    // Left for a while, both pages go (their objects with them) and come back as the sailor left
    // them: section, scroll, the advanced rows, the sort, the search and the ticks.
    function test_pagesLetGoAndMadeAgain() {
        var w = openWindow()
        w.hostedPages.letGoAfter = 100
        w.page = "settings"
        var sp = w.settingsPage
        sp.section = "boat"
        sp.showAdvanced = true
        waitForRendering(sp)
        verify(farthest(sp.flick) > 50, "the boat section with its advanced rows scrolls")
        sp.flick.contentY = farthest(sp.flick)
        var settingsY = sp.flick.contentY
        w.page = "storage"
        var st = w.storagePage
        st.section = "tracks"
        st.sortOn("name")
        st.searching = true
        st.search = "bay"
        st.chosen = ["track:t1"]
        var sort = [st.sortBy, st.sortUp]
        leftSettings = sp
        leftStorage = st
        w.page = "dashboard"
        tryVerify(function () { return w.settingsPage === null && w.storagePage === null }, 3000)
        // Let go for good, not only out of the window's hands.
        tryVerify(function () { return leftSettings === null && leftStorage === null }, 3000, "the page objects are destroyed")

        w.page = "settings"
        verify(w.settingsPage !== null, "made again at once")
        compare([w.settingsPage.section, w.settingsPage.showAdvanced], ["boat", true])
        waitForRendering(w.settingsPage)
        compare(w.settingsPage.flick.contentY, settingsY)
        // Its way to the chart manager comes with it.
        w.settingsPage.openCharts()
        compare(w.page, "charts")
        w.page = "storage"
        st = w.storagePage
        compare([st.section, st.sortBy, st.sortUp, st.searching, st.search, st.chosen],
                ["tracks", sort[0], sort[1], true, "bay", ["track:t1"]])
        compare(st.header.searchInput.text, "bay")
    }

    // A page waiting for an answer (save the route before loading another?) stays while the
    // other goes; it goes once answered.
    function test_pageHoldingStays() {
        var w = openWindow()
        w.hostedPages.letGoAfter = 100
        w.page = "storage"
        w.page = "settings"
        w.storagePage.routePending = { action: "clear" }
        w.page = "dashboard"
        // A page goes with a frame drawn for something else, and a dashboard with no feed may
        // draw none for a while on a loaded machine: the test asks for frames while it waits.
        tryVerify(function () { w.update(); return w.settingsPage === null }, 3000)
        // The Storage page's own wait is as long: let it pass twice more.
        wait(250)
        verify(w.storagePage !== null, "the page holding a question stays")
        w.storagePage.routePending = null
        tryVerify(function () { w.update(); return w.storagePage === null }, 3000)
    }

    // A page whose time is up while another where nothing moves is shown draws no frame.
    function test_lettingGoDrawsNoFrame() {
        var w = openWindow()
        w.page = "settings"
        w.page = "storage"
        var frames = 0
        var count = function () { ++frames }
        w.frameSwapped.connect(count)
        var settle = function () { tryVerify(function () { var before = frames; wait(150); return frames === before }, 5000) }
        settle()
        w.hostedPages.letGoAfter = 1200
        leftStorage = w.storagePage
        w.page = "settings"
        settle()
        verify(leftStorage !== null, "not let go yet")
        frames = 0
        // Its time passes with nothing drawn: it waits for a frame drawn for something else.
        wait(1600)
        compare(frames, 0)
        verify(leftStorage !== null, "kept until the window draws")
        w.page = "dashboard"
        tryVerify(function () { return leftStorage === null }, 3000, "let go with the next frame")
        w.frameSwapped.disconnect(count)
    }

    // A page shown again before its time is up is the same page.
    function test_returnInTimeKeepsThePage() {
        var w = openWindow()
        w.page = "settings"
        var sp = w.settingsPage
        w.page = "dashboard"
        w.page = "settings"
        compare(w.settingsPage, sp)
        verify(!w.hostedPages.settingsHost.letGo(), "not let go while shown")
        w.page = "dashboard"
        verify(w.hostedPages.settingsHost.letGo())
        compare(w.settingsPage, null)
    }

    // The Wi-Fi device unplugged while the page was let go: it comes back on a section it has.
    function test_goneSectionNotComeBackTo() {
        var w = openWindow()
        fullState({ wifi: { device: "wlan0", enabled: true, networks: [] } })
        w.page = "settings"
        w.settingsPage.section = "wifi"
        compare(w.settingsPage.current.id, "wifi")
        w.page = "dashboard"
        verify(w.hostedPages.settingsHost.letGo())
        fullState({ wifi: { device: "", enabled: false } })
        w.page = "settings"
        compare(w.settingsPage.current.id, w.settingsPage.section)
        verify(w.settingsPage.section !== "wifi")
    }
}
