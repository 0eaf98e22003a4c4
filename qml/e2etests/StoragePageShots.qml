import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../tests"

// Pictures of the Storage page in the real window over the real core, day and night, at
// 1280x800 and 800x480: the routes, tracks and markers of a GPX file imported through the
// places list, three dashboards (one hidden), the NOAA cell US4MD81M installed, the export
// tick boxes, the import panel and the places list on a stand-in USB drive; and the question
// to save a changed route, over a scripted core. Not part of the test run:
// NAVORIN_QML_TEST=BUILD/qml/navorin_qml_test qml/e2etests/storage_core_test.py --shots OUT_DIR
TestCase {
    id: test
    name: "StoragePageShots"
    when: windowShown

    RealCore { id: real }
    ScriptedFeed { id: feed }
    TestStyles { id: styleMaker }
    Component { id: appComponent; StorageTestApp {} }
    Component { id: pageComponent; StoragePage {} }
    Component {
        id: mainComponent
        Main {
            core: real.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: styleMaker.blankStyleUrl(real.env("NAVORIN_SHOTS_DATA"))
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "storage/routes"
        }
    }

    readonly property string dir: real.env("NAVORIN_E2E_DIR")
    readonly property string out: real.env("NAVORIN_SHOTS")
    property var w: null

    function settle(root) {
        if (!root) return
        for (var i = 0; i < root.children.length; ++i) settle(root.children[i])
        if (root.forceLayout) root.forceLayout()
    }
    function find(root, text) {
        if (!root || !root.visible) return null
        if (root.text === text && root.width > 0) return root
        for (var i = 0; i < root.children.length; ++i) {
            var f = find(root.children[i], text)
            if (f) return f
        }
        return null
    }
    function tap(p, text) {
        var item = null
        tryVerify(function () { settle(p); item = find(p, text); return item !== null }, 10000, "no " + text)
        mouseClick(item)
    }
    function shot(name) {
        settle(w.contentItem)
        wait(300)
        waitForRendering(w.contentItem, 2000)
        grabImage(w.contentItem).save(out + "/storage-" + name + "-" + Theme.palette + "-" + w.width + "x" + w.height + ".png")
    }
    function window(size) {
        var win = mainComponent.createObject(test, { startSize: size })
        verify(win)
        tryCompare(win.contentItem, "width", Number(size.split("x")[0]), 10000)
        return win
    }
    // Notices of what was done last (an import) go after six seconds, or at a tap.
    function noticesGone() {
        tryVerify(function () { return w.noticeText === "" }, 20000, "notice: " + w.noticeText)
    }
    function palette(p) {
        w.core.setSetting("display.palette", p)
        tryCompare(Theme, "palette", p, 10000)
    }

    function initTestCase() {
        verify(dir !== "" && out !== "", "run by storage_core_test.py --shots")
        real.open(dir + "/settings.db", dir + "/charts")
        tryVerify(function () { return real.bridge.settingsReady }, 10000)
        w = window("1280x800")
        var page = w.storagePage
        // The file's routes, tracks and markers, imported through the places list.
        var adds = [["routes", "Add 2 routes"], ["tracks", "Add 2 tracks"], ["markers", "Add 3 markers"]]
        adds.forEach(function (a) {
            page.section = a[0]
            page.importPick()
            tap(page, "trip.gpx")
            tryVerify(function () { return page.importing }, 10000)
            tap(page, a[1])
            tryVerify(function () { return !page.importing && page.sectionTotal > 0 }, 10000)
        })
        // One track on the chart, as a sailor would have it.
        w.core.trackShow(w.core.tracks[0].id, true)
        tryVerify(function () { return w.core.tracks.some(function (t) { return t.shown }) }, 10000)
        // Three dashboards: the two built in, and one more the sailor made, named and hid.
        var dash = w.dashboardsItem
        dash.newDashboard(true)
        tryCompare(page.dashRows, "length", 3, 10000)
        var made = page.dashRows[2].id
        dash.renameDash(made, "Night watch")
        tryVerify(function () { return page.dashRows[2].name === "Night watch" }, 10000)
        dash.hideDash(made, true)
        tryVerify(function () { return page.dashRows[2].hidden === true }, 10000)
        // The cell the script put in the charts folder, recorded and built into a chart set.
        tryVerify(function () { return page.onDevice.length === 1 && !page.chartJob }, 120000, "the installed chart")
    }

    function sections(tag) {
        var page = w.storagePage
        page.section = "routes"
        page.picked = "route:" + page.rowItem(0).id
        shot("routes" + tag)
        page.section = "tracks"
        page.picked = "track:" + page.rowItem(0).id
        shot("tracks" + tag)
        page.section = "markers"
        page.picked = "marker:" + page.listRows[0]
        shot("markers" + tag)
        page.section = "dashboards"
        page.picked = "dashboard:" + page.dashRows[2].id
        shot("dashboards" + tag)
        page.section = "charts"
        page.picked = "chart:" + page.chartRows[0].title
        shot("charts" + tag)
        page.deleteAsked = true
        shot("charts-delete" + tag)
        page.picked = ""
        // Export mode with the tick boxes.
        page.section = "tracks"
        page.startExport()
        shot("tracks-export" + tag)
        page.exporting = false
        // The import panel over the markers (the three are here already now).
        page.section = "markers"
        page.importPick()
        shot("places-import" + tag)
        tap(page, "trip.gpx")
        tryVerify(function () { return page.importing }, 10000)
        shot("import" + tag)
        w.core.importClose()
        tryVerify(function () { return !page.importing }, 10000)
        // The places list for an export, on the stand-in drive.
        page.section = "routes"
        page.startExport()
        page.exportPick()
        tap(page, "USB drive STICK")
        tryVerify(function () { return page.places.open === "/dev/sdz1" && String(page.places.path) !== "" }, 10000)
        shot("places-export" + tag)
        page.placesFor = ""
        page.exporting = false
    }

    function test_shots_data() { return [{ tag: "day", palette: "day" }, { tag: "night", palette: "night" }] }
    function test_shots(row) {
        palette(row.palette)
        noticesGone()
        sections("")
    }

    function test_shots_small() {
        // The smallest screen: the same sections at 800x480, day and night.
        var big = w
        big.visible = false
        w = window("800x480")
        ;["day", "night"].forEach(function (p) {
            palette(p)
            noticesGone()
            sections("")
        })
        palette("day")
        w.destroy()
        w = big
        w.visible = true
    }

    function test_shots_zz_saveFirst() {
        // The question before a route is loaded over changes: made with the scripted core.
        feed.setState(JSON.stringify({ settings: { ready: true, values: { "nav.route_saved": "r1" } },
            saved_routes: [{ id: "r1", name: "Harbour to Point", points: 3, length_m: 2100 }, { id: "r2", name: "Thomas Point loop", points: 6, length_m: 9300 }],
            route: { waypoints: [[38.97, -76.48], [38.972, -76.47], [38.975, -76.46], [38.98, -76.455]] }, route_unsaved: true }))
        feed.poll()
        var app2 = appComponent.createObject(test, { core: feed.bridge })
        // Over the real window's page, so that it is painted in a window.
        var page2 = pageComponent.createObject(w.contentItem, { core: feed.bridge, app: app2, width: w.width, height: w.height, z: 1000 })
        page2.routeAct({ action: "load", id: "r2" })
        ;["day", "night"].forEach(function (p) {
            palette(p)
            shot("save-first")
        })
        palette("day")
        page2.destroy()
        app2.destroy()
    }
}
