import QtQuick
import QtTest
import Navorin
import NavorinTest

// The Storage and Settings pages opened while the window is still making them between frames,
// in a test file of its own: the first window of a fresh engine still has their files to read.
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
}
