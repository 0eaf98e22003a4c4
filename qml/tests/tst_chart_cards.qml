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

    // Every visible word under an item, with the words it was given and whether it was cut.
    function textsIn(item, out) {
        out = out || []
        if (!item || !item.visible || item.opacity === 0) return out
        if (item.truncated !== undefined && item.text !== undefined && item.text !== "") out.push(item)
        for (var i = 0; i < item.children.length; ++i) textsIn(item.children[i], out)
        return out
    }
    // Following, with a tap card beside it or not: the route bar's times, distances, bearings,
    // speed and fuel are never cut, however little room the lane leaves it.
    function test_routeBarKeepsItsValuesWhole_data() {
        return [
            { tag: "800x480", w: 800, h: 480 },
            { tag: "800x480 tap card", w: 800, h: 480, card: true },
            { tag: "1280x800", w: 1280, h: 800 },
            { tag: "1280x800 tap card", w: 1280, h: 800, card: true },
        ]
    }
    function test_routeBarKeepsItsValuesWhole(d) {
        var w = open(d.w, d.h)
        var parts = {
            route: { waypoints: [[40, -70.1], [40.1, -70], [40.2, -70.05]], following: true, next: 0,
                     to_next: { distance_m: 1093, bearing_deg: 137 }, next_eta_s: 525, final_eta_s: 7430,
                     vmg_knots: 4.1, remaining_m: 27400, next_fuel_l: 1.25, final_fuel_l: 17.5 },
            // Under way: the speed box takes its place at the lane's end.
            vessel: { position: { value: { lat: 40, lon: -70.1 }, stale: false }, sog_knots: { value: 5 }, moving: true }
        }
        if (d.card) {
            w.tapAt = [40.05, -70.02]
            parts.explain = { seq: 1, lat: 40.05, lon: -70.02, position: "40°03.000′ N  070°01.200′ W", entries: [], note: "Nothing charted here." }
        }
        state(parts)
        tryCompare(w.routeBar, "visible", true)
        if (d.card) tryCompare(w.explainPanelItem, "visible", true)
        tryCompare(w, "speedShown", true)
        waitForRendering(w.routeBar)
        var texts = textsIn(w.routeBar)
        verify(texts.length > 0)
        var all = texts.map(function (t) { return t.text }).join(" | ").replace(/\u00a0/g, " ")
        verify(all.indexOf("137° T") >= 0 && all.indexOf("VMG") >= 0, all)
        var bar = box(w.routeBar)
        texts.forEach(function (t) {
            verify(!t.truncated, "cut: " + t.text)
            var b = box(t)
            verify(b.x >= bar.x && b.x + t.contentWidth <= bar.x + bar.width + 0.5, "outside the bar: " + t.text)
        })
        if (d.card) {
            var panel = box(w.explainPanelItem)
            verify(apart(bar, panel), "the route bar lies over the tap card")
        }
    }
}
