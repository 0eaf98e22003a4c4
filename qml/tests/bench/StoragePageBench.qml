import QtQuick
import QtTest
import Navorin
import NavorinTest

// The Storage page of the real window over the real core, with the saved folder that
// bench/frontend/storage_page.py prepares beside NAVORIN_BENCH_DIR/settings.db. Not part of the
// test run: the script runs it once for each folder and prints what it measured. Each figure is
// the time from the action to the next frame swapped (what the sailor waits for), in ms:
// "open" the page shown from the chart (at its routes), "section" the section shown after one
// with no rows ("sectionagain" the second time, its rows' file read), "scroll" the longest of
// 20 steps of 1,200 px down the list, "end" a jump to its end, "tickall" Export (every row ticked), "untick"/"retick" the tick
// box for all, "export" the export handed to the core (and "exported" until the core says it is
// written), "preview" an import preview of NAVORIN_BENCH_IMPORT read by the core and shown,
// "previewtick"/"previewretick" its tick box for all, "previewscroll" its
// longest scroll step. "loaded": from the window's start until the core's list has every item.
TestCase {
    id: bench
    name: "StoragePageBench"
    when: windowShown
    width: 100
    height: 100

    RealCore { id: real }
    TestStyles { id: maker }
    Component {
        id: mainComponent
        Main {
            chartStyles: maker.make(bench.dir + "/data", bench.dir + "/charts")
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("../maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            startSize: real.env("NAVORIN_BENCH_SIZE") || "800x480"
        }
    }

    readonly property string dir: real.env("NAVORIN_BENCH_DIR")
    readonly property string section: real.env("NAVORIN_BENCH_SECTION") || "tracks"
    readonly property int count: Number(real.env("NAVORIN_BENCH_N"))
    readonly property string importFile: real.env("NAVORIN_BENCH_IMPORT")
    readonly property int patience: 600000
    property var w: null
    property real swappedAt: 0
    Connections {
        target: bench.w
        function onFrameSwapped() { bench.swappedAt = Date.now() }
    }

    function say(what, ms) { console.log("storage-bench " + what + " " + ms.toFixed(1)) }
    // The time from `action` to the next frame swapped. The action comes just after a frame,
    // so that the next is not one already on its way without it.
    function timed(what, action) {
        var ms = timedQuiet(action)
        say(what, ms)
        return ms
    }
    function listOf(core) {
        return section === "routes" ? core.savedRoutes : section === "markers" ? core.markers : core.tracks
    }
    function longestScroll(what, list) {
        var most = 0
        for (var i = 0; i < 20; ++i)
            most = Math.max(most, timedQuiet(function () { list.contentY = Math.min(list.contentY + 1200, list.contentHeight) }))
        say(what, most)
    }
    function timedQuiet(action) {
        nextSwap()
        var t0 = Date.now()
        action()
        nextSwap()
        return swappedAt - t0
    }
    // Until the next frame swapped, looked for each millisecond.
    function nextSwap() {
        swappedAt = 0
        w.update()
        var until = Date.now() + patience
        while (swappedAt === 0 && Date.now() < until) wait(1)
        verify(swappedAt > 0, "a frame")
    }

    function test_page() {
        verify(dir !== "" && count > 0, "NAVORIN_BENCH_DIR and NAVORIN_BENCH_N name the folder and its size")
        var core = real.start(dir + "/settings.db")
        var t0 = Date.now()
        w = mainComponent.createObject(bench, { core: core })
        verify(w)
        tryVerify(function () { return core.settingsReady && listOf(core).length === count }, patience, "the core's list")
        say("loaded", Date.now() - t0)
        // Settled on the chart, then the Storage page opened at the section.
        wait(500)
        timed("open", function () { w.page = "storage" })
        var page = w.storagePage
        // The section from one with no rows (the page opens at the routes).
        page.section = "dashboards"
        wait(200)
        timed("section", function () { page.section = section })
        // Again, its rows' file read already: what the list's size costs.
        page.section = "dashboards"
        wait(200)
        timed("sectionagain", function () { page.section = section })
        // (a list that makes every row has no count: the page as it was)
        if (page.listArea.count !== undefined) compare(page.listArea.count, count)
        longestScroll("scroll", page.listArea)
        timed("end", function () {
            var l = page.listArea
            if (l.positionViewAtEnd) l.positionViewAtEnd(); else l.contentY = Math.max(0, l.contentHeight - l.height)
        })
        timed("tickall", function () { page.startExport() })
        compare(page.chosen.length, count)
        // (a page without the box's own tap is given what its tap gave)
        var keys = page.sectionKeys
        timed("untick", function () { if (page.tickAll) page.tickAll.tap(); else page.chosen = [] })
        compare(page.chosen.length, 0)
        timed("retick", function () { if (page.tickAll) page.tickAll.tap(); else page.chosen = keys.slice() })
        compare(page.chosen.length, count)
        var out = dir + "/export-" + section + ".gpx"
        t0 = Date.now()
        timed("export", function () { page.exportChosen("file://" + out) })
        tryVerify(function () { return real.exists(out) && !page.exporting }, patience, "the export")
        say("exported", Date.now() - t0)
        if (importFile !== "" && section === "tracks") {
            t0 = Date.now()
            core.importReadPath(importFile)
            tryVerify(function () { return page.importing && page.importItems.length === count }, patience, "the preview")
            swappedAt = 0
            w.update()
            tryVerify(function () { return swappedAt > 0 }, patience)
            say("preview", swappedAt - t0)
            compare(page.importTicked.length, count)
            timed("previewtick", function () { page.importTickAll([]) })
            timed("previewretick", function () { page.importTickAll(page.importKeys.slice()) })
            if (page.importPanel.items.contentY !== undefined) longestScroll("previewscroll", page.importPanel.items)
            core.importClose()
        }
        w.destroy()
    }
}
