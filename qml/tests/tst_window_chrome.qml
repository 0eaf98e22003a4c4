import QtQuick
import QtTest
import Navorin
import NavorinTest

// The window's own chrome on the boat's small screen and in each palette: the notice chip, the
// chart banner and job chip and the rail, in the real window over a scripted core and the real
// palettes.
TestCase {
    id: test
    name: "WindowChrome"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startView: "38.955,-76.465,14"
        }
    }
    property var doc: ({})
    function state(parts) {
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function settings(values) {
        var v = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        for (var k in values) v[k] = values[k]
        state({ settings: { ready: true, values: v } })
    }
    function open(size, palette) {
        doc = {}
        settings({ "display.palette": palette })
        var w = createTemporaryObject(mainComponent, test, { startSize: size })
        verify(w)
        tryCompare(Theme, "palette", palette)
        tryVerify(function () { return w.contentItem.width > 0 })
        return w
    }
    function sceneRect(w, item) {
        var p = item.mapToItem(w.contentItem, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }
    function crosses(a, b) { return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height }
    function textNamed(item, text) {
        if (!item) return null
        if (item.text === text && item.lineCount !== undefined && item.visible) return item
        for (var i = 0; i < item.children.length; ++i) {
            var f = textNamed(item.children[i], text)
            if (f) return f
        }
        return null
    }
    function cleanup() { Theme.palette = "day" }

    function screens_data() {
        var rows = []
        ;["800x480", "1280x800"].forEach(function (s) {
            ;["day", "dusk", "night"].forEach(function (p) { rows.push({ tag: s + " " + p, size: s, palette: p }) })
        })
        return rows
    }

    // The chip stands off the page's ground and its words off the chip, in every palette.
    function test_noticeChip_data() { return screens_data() }
    function test_noticeChip(row) {
        var w = open(row.size, row.palette)
        var pages = [["settings", function () { return w.settingsPage }, "Settings"],
                     ["storage", function () { return w.storagePage }, "Storage"]]
        for (var i = 0; i < pages.length; ++i) {
            w.page = pages[i][0]
            tryVerify(function () { return pages[i][1]() !== null })
            var page = pages[i][1]()
            w.showNotice("The chart catalogue couldn't be checked: NOAA's chart server didn't answer. The charts list stays as it was.")
            var chip = w.noticeChip
            waitForRendering(chip, 2000)
            verify(chip.visible)
            var label = null
            for (var k = 0; k < chip.children.length; ++k) if (chip.children[k].objectName === "noticeLabel") label = chip.children[k]
            verify(label)
            verify(Theme.contrast(label.color, chip.color) >= 4.5,
                   "words on the chip " + Theme.contrast(label.color, chip.color).toFixed(2) + ":1")
            // The chip's edge: its fill, or a border drawn round it, against the page under it.
            var edge = chip.border.width >= 2 ? chip.border.color : chip.color
            verify(Theme.contrast(edge, page.color) >= 3,
                   "the chip on the page " + Theme.contrast(edge, page.color).toFixed(2) + ":1")
            w.noticeText = ""
        }
    }

    // The chart banner and the job chip along the chart's top keep clear of the card saying why
    // there is no position, and the notice chip keeps below the banner.
    function test_chartTopCards_data() {
        var longWhy = [{ id: "c1", kind: "network", label: "Mast gateway on the boat's network", address: "10.0.0.5:10110",
                         status: "receiving", data: ["GGA"] }]
        var rows = []
        ;["800x480", "1280x800"].forEach(function (s) {
            ;[["short", []], ["long", longWhy]].forEach(function (why) {
                rows.push({ tag: s + " banner " + why[0], size: s, conns: why[1],
                            charts: { action: "get", indicator: "amber", indicator_text: "No charts", installed_count: 0 } })
                rows.push({ tag: s + " job " + why[0], size: s, conns: why[1], charts: { indicator: "amber", installed_count: 1,
                            job: { kind: "install", phase: "building", bytes_done: 45, bytes_total: 100 } } })
            })
        })
        return rows
    }
    function test_chartTopCards(row) {
        var w = open(row.size, "day")
        state({ charts: row.charts, connections: row.conns })
        var card = w.status
        tryVerify(function () { return card.visible })
        var top = row.charts.job ? w.chartStatus : w.banner
        tryVerify(function () { return top.visible })
        waitForRendering(w.contentItem, 2000)
        var others = [card, w.layersButton, w.timeButton]
        for (var i = 0; i < others.length; ++i) {
            if (!others[i] || !others[i].visible) continue
            verify(!crosses(sceneRect(w, top), sceneRect(w, others[i])),
                   "over " + (i === 0 ? "the position card" : "a chart button") + ": " + JSON.stringify(sceneRect(w, top))
                   + " / " + JSON.stringify(sceneRect(w, others[i])))
        }
        verify(sceneRect(w, top).x + sceneRect(w, top).width <= w.width, "inside the window")
        if (!row.charts.job) {
            w.showNotice("Route saved")
            waitForRendering(w.noticeChip, 2000)
            verify(!crosses(sceneRect(w, w.noticeChip), sceneRect(w, w.banner)), "the notice over the banner")
            verify(!crosses(sceneRect(w, w.noticeChip), sceneRect(w, card)), "the notice over the position card")
        }
    }

    // The rail's words and icons read on the rail in every palette, the lit place's on its own
    // lighter box.
    function test_railInks_data() { return screens_data() }
    function test_railInks(row) {
        var w = open(row.size, row.palette)
        w.page = "settings"
        ;["Dashboard", "Chart", "Storage", "Settings"].forEach(function (name) {
            var label = textNamed(w.rail, name)
            verify(label, name)
            var place = label.parent.parent
            var box = null
            for (var i = 0; i < place.children.length; ++i)
                if (place.children[i].radius === 10) box = place.children[i]
            verify(box)
            var ground = box.color.a > 0 ? box.color : w.rail.color
            var got = Theme.contrast(label.color, ground)
            verify(got >= 4.5, name + " " + got.toFixed(2) + ":1")
        })
    }
}
