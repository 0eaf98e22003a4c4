import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../tests"

// Pictures of the Storage page, day and night, at 1000x700: the routes, tracks and markers of
// a GPX file imported into the real core through the places list, the import panel, the
// places list on a stand-in USB drive and the save-first question; the dashboards and charts
// sections over a scripted core (no dashboard page and no installed charts in this build).
// Not part of the test run: NAVORIN_QML_TEST=BUILD/qml/navorin_qml_test
// qml/e2etests/storage_core_test.py --shots OUT_DIR makes them.
TestCase {
    id: test
    name: "StoragePageShots"
    visible: true
    when: windowShown
    width: 1000
    height: 700

    RealCore { id: real }
    ScriptedFeed { id: feed }
    Component { id: appComponent; StorageTestApp {} }
    Component { id: dashComponent; StorageTestDashboards {} }
    Component { id: pageComponent; StoragePage {} }

    readonly property string dir: real.env("NAVORIN_E2E_DIR")
    readonly property string out: real.env("NAVORIN_SHOTS")
    property var core: null
    property var page: null
    property var app: null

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
    function shot(p, name) {
        settle(p)
        waitForRendering(p, 2000)
        var done = false
        p.grabToImage(function (r) { r.saveToFile(out + "/storage-" + name + "-" + Theme.palette + ".png"); done = true })
        tryVerify(function () { return done }, 10000)
    }
    function icons(palette) {
        var kinds = ["marker", "fish", "crab_pot", "rock", "obstruction", "anchorage", "favorite", "dive"]
        var m = {}
        kinds.forEach(function (k) {
            m[k] = testChartStyles.markerIcon(k, Theme.keep("#f08c00"), Theme.keep("#1e2a33"), Theme.c("#ffffff"), "marker-" + k + "-" + palette)
        })
        return m
    }

    function initTestCase() {
        Theme.styles = testChartStyles
        core = real.start(dir + "/settings.db")
        tryVerify(function () { return core.settingsReady }, 10000)
        app = appComponent.createObject(test, { core: core })
        page = pageComponent.createObject(test, { core: core, app: app, width: 1000, height: 700 })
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
        core.trackShow(core.tracks[0].id, true)
        tryVerify(function () { return core.tracks.some(function (t) { return t.shown }) }, 10000)
    }

    function test_shots_data() { return [{ tag: "day", palette: "day" }, { tag: "night", palette: "night" }] }
    function test_shots(row) {
        Theme.palette = row.palette
        app.markerIcons = icons(row.palette)
        page.section = "routes"
        page.picked = "route:" + page.routeRows[0].id
        shot(page, "routes")
        page.section = "tracks"
        shot(page, "tracks")
        page.section = "markers"
        page.picked = "marker:" + page.markerRows[0].index
        shot(page, "markers")
        // Export mode with the tick boxes.
        page.section = "tracks"
        page.startExport()
        shot(page, "tracks-export")
        page.exporting = false
        // The import panel over the markers (two are here already now).
        page.section = "markers"
        page.importPick()
        tap(page, "trip.gpx")
        tryVerify(function () { return page.importing }, 10000)
        shot(page, "import")
        core.importClose()
        tryVerify(function () { return !page.importing }, 10000)
        // The places list for an export, on the stand-in drive.
        page.section = "routes"
        page.startExport()
        page.exportPick()
        tap(page, "USB drive STICK")
        tryVerify(function () { return page.places.open === "/dev/sdz1" && String(page.places.path) !== "" }, 10000)
        shot(page, "places")
        page.placesFor = ""
        page.exporting = false

        // Dashboards and charts over a scripted core.
        var dash = dashComponent.createObject(test, { allDashes: [
            { id: "d1", name: "Default", made: true, layouts: [{ cols: 30, rows: 19, tiles: [1, 2, 3, 4, 5, 6, 7, 8, 9] }] },
            { id: "d2", name: "Anchoring", layouts: [{ cols: 26, rows: 16, tiles: [1, 2, 3, 4, 5, 6, 7] }] },
            { id: "d3", name: "Night watch", hidden: true, layouts: [{ cols: 21, rows: 33, tiles: [1, 2, 3] }] }] })
        feed.setState(JSON.stringify({ settings: { ready: true, values: {} },
            charts: { on_device: [{ title: "Approaches to Annapolis Harbor", charts: 1, size: 2340000 },
                                  { title: "Chesapeake Bay \u2013 Patuxent River and vicinity", charts: 3, size: 57600000 },
                                  { title: "Port of Baltimore", charts: 2, size: 31900000 }] } }))
        feed.poll()
        var app2 = appComponent.createObject(test, { core: feed.bridge, dashboardsItem: dash, markerIcons: app.markerIcons })
        var page2 = pageComponent.createObject(test, { core: feed.bridge, app: app2, width: 1000, height: 700 })
        page.visible = false
        page2.section = "dashboards"
        page2.picked = "dashboard:d3"
        shot(page2, "dashboards")
        page2.section = "charts"
        page2.picked = "chart:Port of Baltimore"
        page2.deleteAsked = true
        shot(page2, "charts")
        page2.destroy()
        app2.destroy()
        dash.destroy()
        page.visible = true
    }

    function test_shots_zz_saveFirst() {
        // The question before a route is loaded over changes: made with the scripted core.
        Theme.palette = "day"
        feed.setState(JSON.stringify({ settings: { ready: true, values: { "nav.route_saved": "r1" } },
            saved_routes: [{ id: "r1", name: "Harbour to Point", points: 3, length_m: 2100 }, { id: "r2", name: "Thomas Point loop", points: 6, length_m: 9300 }],
            route: { waypoints: [[38.97, -76.48], [38.972, -76.47], [38.975, -76.46], [38.98, -76.455]] }, route_unsaved: true }))
        feed.poll()
        var app2 = appComponent.createObject(test, { core: feed.bridge })
        var page2 = pageComponent.createObject(test, { core: feed.bridge, app: app2, width: 1000, height: 700 })
        page.visible = false
        page2.routeAct({ action: "load", id: "r2" })
        shot(page2, "save-first")
        Theme.palette = "night"
        shot(page2, "save-first")
        Theme.palette = "day"
        page2.destroy()
        app2.destroy()
        page.visible = true
    }
}
