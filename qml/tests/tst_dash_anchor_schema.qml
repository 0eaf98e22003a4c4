import QtQuick
import QtTest
import Navorin
import NavorinTest

// The anchor tile and its setup take the alarm distance's default and limits from the core's
// settings schema: a schema with another default and range reaches both.
TestCase {
    id: test
    name: "DashAnchorSchema"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: "", contours: [], bounds: [] } }
        function repaint(url, palette) { return url }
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
            startPage: "dashboard"
        }
    }

    // Before the bridge is made, which reads the schema once.
    function initTestCase() {
        var doc = JSON.parse(feed.coreSchema())
        var def = doc.settings.filter(function (d) { return d.key === "anchor.radius" })[0]
        verify(def, "the core's schema has the anchor radius")
        def["default"] = 45
        def.min = 10
        def.max = 500
        feed.setSchema(JSON.stringify(doc))
    }

    function open(units) {
        var values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "units.depth": units,
                       "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 12, rows: 8,
                           tiles: [{ id: "a", type: "anchor", x: 0, y: 0, w: 4, h: 4 }] }] }] }
        feed.clearCommands()
        feed.setState(JSON.stringify({ settings: { ready: true, values: values } }))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        tryCompare(w.dashboardPage.tileRepeater, "count", 1)
        return w
    }

    function test_theDefaultReachesTheTile() {
        var w = open("metres")
        var t = w.dashboardPage.tileRepeater.itemAt(0).item
        tryCompare(t, "distanceText", "Alarm beyond 45 m")
    }

    function test_theRangeReachesTheSetup_data() {
        return [
            { tag: "kept", units: "metres", shown: 45, typed: 120, stored: 120 },
            { tag: "above the top", units: "metres", shown: 45, typed: 900, stored: 500 },
            { tag: "below the foot", units: "metres", shown: 45, typed: 3, stored: 10 },
            { tag: "feet above the top", units: "feet", shown: 150, typed: 3000, stored: 500 }
        ]
    }
    function test_theRangeReachesTheSetup(row) {
        var p = open(row.units).dashboardPage
        p.editing = true
        p.openTile("a")
        compare(p.tileDraft.distance, row.shown)
        p.setDraft("distance", row.typed)
        p.saveDraft()
        var r = feed.sent("settings_set").filter(function (c) { return c.key === "anchor.radius" })
        verify(r.length > 0, "the radius was written")
        fuzzyCompare(r[r.length - 1].value, row.stored, 1e-9)
    }
}
