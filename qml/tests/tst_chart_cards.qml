import QtQuick
import QtTest
import Navorin
import NavorinTest

// The Chart page's cards over the chart, in the main window over a scripted core: the north
// marker keeps below the cards along the top, and the layers card scrolls when it is taller
// than the room beside the buttons.
TestCase {
    id: test
    name: "ChartCards"
    when: windowShown

    ScriptedFeed { id: feed }

    // Colours stay day colours, styles are named after their palette, icons are files.
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20], bounds: [-77, 38, -76, 39] } }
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
    function state(parts) {
        var doc = { settings: { values: {} } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function open(w, h) {
        state({})
        var win = createTemporaryObject(mainComponent, test, { startView: "40,-70,10" })
        verify(win)
        win.width = w
        win.height = h
        tryCompare(win.contentItem, "height", h)
        tryVerify(function () { return win.chartView && win.chartView.northMarker.visible })
        return win
    }
    function box(item) { var p = item.mapToItem(null, 0, 0); return Qt.rect(p.x, p.y, item.width, item.height) }
    function apart(a, b) { return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y }

    function test_northMarkerKeepsBelowTheTopCards_data() {
        return [
            { tag: "800x480 banner", w: 800, h: 480 },
            { tag: "800x480 banner and route bar", w: 800, h: 480, route: true },
            { tag: "1280x800 banner", w: 1280, h: 800 },
            { tag: "1280x800 banner and route bar", w: 1280, h: 800, route: true },
        ]
    }
    function test_northMarkerKeepsBelowTheTopCards(d) {
        var w = open(d.w, d.h)
        var parts = { charts: { action: "get", indicator: "yellow", indicator_text: "" } }
        if (d.route) parts.route = { waypoints: [[40, -70.1], [40.1, -70]], following: false }
        state(parts)
        tryCompare(w, "bannerShown", true)
        tryCompare(w.banner, "visible", true)
        compare(w.routeBar.visible, !!d.route)
        var marker = w.chartView.northMarker
        tryVerify(function () { return apart(box(marker), box(w.banner)) }, 1000, "the marker is clear of the banner")
        if (d.route) verify(apart(box(marker), box(w.routeBar)), "the marker is clear of the route bar")
        // Still at the top middle of the map, just below the cards.
        fuzzyCompare(marker.x + marker.width / 2, w.chartView.width / 2, 0.5)
        verify(marker.y < w.chartView.height / 2 - marker.height)
        // Gone, the banner gives its room back.
        w.bannerDismissed = w.bannerKey
        tryVerify(function () { return box(marker).y < box(w.banner).y + w.banner.height })
    }

    function test_layersCardScrollsWithAHint() {
        var w = open(800, 480)
        w.layersOpen = true
        tryVerify(function () { return w.layersCard && w.layersCard.visible })
        var card = w.layersCard, flick = card.flick
        verify(flick.contentHeight > flick.height + 40, "at 800x480 the notes are taller than the card")
        verify(card.y + card.height <= w.stage.y + w.stage.height - 12 + 0.5)
        var below = findChild(card, "moreBelow"), above = findChild(card, "moreAbove")
        verify(below.visible && !above.visible)
        flick.contentY = flick.contentHeight - flick.height
        tryVerify(function () { return !below.visible && above.visible })
        // On a large screen all of it shows, and no hint.
        w.width = 1280; w.height = 800
        tryCompare(w.contentItem, "height", 800)
        tryVerify(function () { return flick.contentHeight <= flick.height + 0.5 })
        verify(!below.visible && !above.visible)
    }
}
