import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/StorageRows.js" as Rows

// The Storage page's system Save and Open dialogs (the real FilePicker, Qt's own dialogs drawn
// in the window, driven here by their properties and accept/reject), and its Dashboards
// section over the real Dashboard page in the real window, both over a scripted core.
TestCase {
    id: test
    name: "StorageDialogs"
    visible: true
    when: windowShown
    width: 1000
    height: 700

    ScriptedFeed { id: feed }
    Component { id: appComponent; StorageTestApp {} }
    Component { id: pageComponent; StoragePage {} }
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
            startPage: "storage/dashboards"
        }
    }

    property var values: ({})
    property var parts: ({})
    function state() {
        var doc = { settings: { ready: true, values: values } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function lastSent(cmd) { var l = feed.sent(cmd); return l.length ? l[l.length - 1] : null }
    function lastList() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" })
        return s.length ? s[s.length - 1].value : null
    }
    function echo() {
        var v = JSON.parse(JSON.stringify(values))
        feed.sent("settings_set").forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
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
    function tap(root, text) {
        settle(root)
        var item = find(root, text)
        verify(item, "no " + text)
        mouseClick(item)
    }
    // What the sailor picks in an open dialog: Qt 6.4's own dialog reports what it holds, which
    // its folder and file properties reach only while it is closed, so it is shown again on them.
    function choose(dialog, folder, file) {
        dialog.close()
        dialog.currentFolder = folder ? folder : feed.bridge.folderOfUrl(file)
        dialog.selectedFile = file
        dialog.open()
        verify(dialog.visible)
        dialog.accept()
        verify(!dialog.visible)
    }

    readonly property var routes: [{ id: "north", name: "North Bay run", points: 4, length_m: 9260, saved_unix: 100 },
                                   { id: "home", name: "Home", points: 3, length_m: 1852, saved_unix: 50 }]
    // The page with the system dialogs, its transfer folder one that is there.
    function openWithDialogs() {
        feed.clearCommands()
        values = { "files.folder": "/tmp" }
        parts = { saved_routes: routes }
        state()
        var app = createTemporaryObject(appComponent, test, { core: feed.bridge, fileDialogs: true })
        var page = createTemporaryObject(pageComponent, test, { core: feed.bridge, app: app, width: 1000, height: 700 })
        verify(page)
        tryCompare(page.pickerLoader, "status", Loader.Ready)
        verify(page.pickerLoader.item.saveDialog, "the system dialogs, not a stand-in")
        return page
    }

    // Names travel as file URLs made by QUrl: whatever the letters, the core gets the path chosen.
    // Files to open must be there (the dialog refuses others): the fixtures' folder has them.
    readonly property string fixtures: feed.bridge.localPathOf(Qt.resolvedUrl("data/files")) + "/Båt #1 100% sure"
    function test_exportAndImportThroughTheDialogs_data() {
        return [
            { tag: "plain", folder: "/tmp/boat", name: "trip.gpx", open: "trip.gpx" },
            { tag: "spaces, hash, percent", folder: "/tmp/Bådar #1 100% sure", name: "Tidelark markers é #2.gpx", open: "Tur å 50% #2.gpx" },
            { tag: "looks encoded", folder: "/tmp/a%20b", name: "50%25 done #.gpx", open: "a%20b #.gpx" },
            { tag: "beyond ASCII", folder: "/tmp/Sjø/日本", name: "Ångström ü.gpx", open: "日本 Ångström ü.gpx" },
            { tag: "question mark", folder: "/tmp/what?", name: "really?.gpx", open: "trip.gpx" }
        ]
    }
    function test_exportAndImportThroughTheDialogs(row) {
        var page = openWithDialogs()
        var core = feed.bridge
        var picker = page.pickerLoader.item
        var save = picker.saveDialog, open = picker.openDialog
        page.startExport()
        page.exportPick()
        // The dialog shows, in the transfer folder, proposing the export's name there.
        tryCompare(save, "visible", true)
        compare(String(save.currentFolder), "file:///tmp")
        compare(String(save.selectedFile), String(core.fileInFolder(core.transferFolder(), page.exportName + ".gpx")))
        compare(save.nameFilters, ["GPX files (*.gpx)"])
        compare(save.defaultSuffix, "gpx")
        // The sailor goes to another folder and names the file.
        var folder = core.localFileUrl(row.folder)
        var file = core.fileInFolder(folder, row.name)
        compare(core.localPathOf(file), row.folder + "/" + row.name)
        choose(save, folder, file)
        compare(lastSent("export"), { cmd: "export", path: row.folder + "/" + row.name, routes: ["north", "home"],
                                      tracks: [], markers: [], dashboards: [] })
        compare(lastSent("settings_set"), { cmd: "settings_set", key: "files.folder", value: row.folder })
        verify(!page.exporting)
        // Import: the Open dialog, and the file it gives read as that path.
        page.importPick()
        tryCompare(open, "visible", true)
        compare(open.nameFilters, ["GPX files (*.gpx)", "All files (*)"])
        compare(String(open.currentFolder), "file:///tmp")
        choose(open, null, core.fileInFolder(core.localFileUrl(fixtures), row.open))
        compare(lastSent("import_read"), { cmd: "import_read", path: fixtures + "/" + row.open })
        compare(lastSent("settings_set"), { cmd: "settings_set", key: "files.folder", value: fixtures })
        compare(feed.sent("export").length, 1)
    }

    // Dashboards files have their own filter and ending; a dialog cancelled sends nothing.
    function test_dashboardsFilesAndCancel() {
        var page = openWithDialogs()
        var picker = page.pickerLoader.item
        page.section = "dashboards"
        page.startExport()
        page.exportPick()
        tryCompare(picker.saveDialog, "visible", true)
        compare(picker.saveDialog.nameFilters, ["Dashboards (*.tldash)"])
        compare(picker.saveDialog.defaultSuffix, "tldash")
        verify(String(picker.saveDialog.selectedFile).indexOf("dashboards") > 0)
        verify(/\.tldash$/.test(String(picker.saveDialog.selectedFile)))
        picker.saveDialog.reject()
        verify(!picker.saveDialog.visible)
        compare(feed.sent("export").length, 0)
        verify(page.exporting, "cancelled, the ticks stay for another try")
        page.importPick()
        tryCompare(picker.openDialog, "visible", true)
        compare(picker.openDialog.title, "Import")
        compare(picker.openDialog.nameFilters, ["Dashboards (*.tldash)", "All files (*)"])
        picker.openDialog.reject()
        compare(feed.sent("import_read").length, 0)
        compare(feed.sent("settings_set").filter(function (c) { return c.key === "files.folder" }).length, 0)
    }

    // ---- the Dashboards section over the real Dashboard page
    function openWindow() {
        feed.clearCommands()
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "files.folder": "/tmp",
                   "dashboards.shown": "d1", "dashboards.list": [
            { id: "d1", name: "Sail", layouts: [{ cols: 8, rows: 5, tiles: [{ id: "t1", type: "number", path: "navigation.speedOverGround", x: 0, y: 0, w: 3, h: 2 }] }] },
            { id: "d2", name: "Anchor", style: { gap: 12 }, layouts: [{ cols: 8, rows: 5, tiles: [] }] },
            { id: "d3", name: "Night", hidden: true, layouts: [{ cols: 8, rows: 5, tiles: [] }] }] }
        parts = {}
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.storagePage.width > 0 })
        compare(w.storagePage.section, "dashboards")
        compare(w.storagePage.dashboards, w.dashboardPage)
        return w
    }
    function ids(list) { return list.map(function (d) { return d.id }) }

    function test_dashboardsSectionOverTheDashboardPage() {
        var w = openWindow()
        var sp = w.storagePage, dp = w.dashboardPage
        compare(ids(sp.dashRows), ["d1", "d2", "d3"])
        compare(sp.dashShownCount, 2)
        // Unhide.
        tap(sp, "Night")
        tap(sp, "Unhide")
        compare(ids(lastList().filter(function (d) { return d.hidden !== true })), ["d1", "d2", "d3"])
        echo()
        compare(dp.dashes.length, 3)
        // Rename.
        tap(sp, "Anchor")
        tap(sp, "Rename")
        keyClick(Qt.Key_A, Qt.ControlModifier)
        "Harbour".split("").forEach(function (c) { keyClick(c) })
        tap(sp, "Save name")
        compare(sp.renaming, false, "the row leaves rename mode")
        compare(find(sp, "Save name"), null)
        compare(lastList()[1].name, "Harbour")
        compare(lastList()[1].style, { gap: 12 }, "the rest of the dashboard is kept")
        echo()
        verify(find(sp, "Harbour"))
        // Move: the first one's grip dragged below the second.
        sp.picked = ""
        settle(sp)
        var list = sp.dashList
        var first = list.rowItems.itemAt(0), second = list.rowItems.itemAt(1)
        first.gripPressed(first.y + 10)
        first.gripMoved(first.y + 10 + first.height / 2 + second.height / 2 + 12)
        compare(list.dragTo, 1)
        first.gripReleased()
        compare(ids(lastList()), ["d2", "d1", "d3"])
        echo()
        compare(ids(dp.dashes), ["d2", "d1", "d3"], "the swipe order is the Dashboard page's")
        // Hide the one shown: the Dashboard page moves on to another.
        compare(dp.dash.id, "d1")
        tap(sp, "Sail")
        tap(sp, "Hide")
        echo()
        verify(dp.dash.id !== "d1")
        compare(dp.dashes.map(function (d) { return d.id }), ["d2", "d3"])
        // Show one: the Dashboard page, on it.
        tap(sp, "Night")
        tap(sp, "Show")
        compare(w.page, "dashboard")
        compare(dp.dash.id, "d3")
        w.page = "storage"
        // Delete, after asking.
        tap(sp, "Night")
        tap(sp, "Delete")
        tap(sp, "Confirm")
        compare(sp.picked, "", "the row is un-picked")
        compare(sp.deleteAsked, false)
        compare(ids(lastList()), ["d2", "d1"])
        echo()
        compare(ids(sp.dashRows), ["d2", "d1"])
    }

    // A row dragged by its grip follows the finger one to one, while the finger moves.
    function test_dashboardRowFollowsTheFinger() {
        var w = openWindow()
        var sp = w.storagePage
        settle(sp)
        var list = sp.dashList
        var first = list.rowItems.itemAt(0)
        waitForItemPolished(first)
        // The finger's points on the list, which does not move; the grip is the row's left 44 px.
        var at = first.mapToItem(list, 20, first.height / 2)
        mousePress(list, at.x, at.y)
        compare(list.dragFrom, 0)
        // In steps, as a finger moves: each event is read after the row has moved with the last.
        for (var i = 1; i <= 12; ++i) mouseMove(list, at.x, at.y + 10 * i)
        fuzzyCompare(list.dragDy, 120, 0.5)
        compare(first.shift, list.dragDy)
        if (shotsDir !== "") { waitForRendering(w.contentItem); grabImage(w.contentItem).save(shotsDir + "/storage-dashboard-drag.png") }
        mouseMove(list, at.x, at.y + 60)
        fuzzyCompare(list.dragDy, 60, 0.5)
        mouseRelease(list, at.x, at.y + 60)
    }

    // A dashboards file read by the core is added by the Dashboard page, under new ids and
    // free names; then all of them go out through the system Save dialog, in swipe order.
    function test_dashboardsImportAndExportOverTheDashboardPage() {
        var w = openWindow()
        var sp = w.storagePage, dp = w.dashboardPage
        w.fileDialogs = true
        tryCompare(sp.pickerLoader, "status", Loader.Ready)
        var picker = sp.pickerLoader.item
        sp.importPick()
        tryCompare(picker.openDialog, "visible", true)
        var core = feed.bridge
        var dir = core.localPathOf(Qt.resolvedUrl("data/files")) + "/Båt #1 100% sure"
        choose(picker.openDialog, null, core.fileInFolder(core.localFileUrl(dir), "Trip 50%.tldash"))
        compare(lastSent("import_read").path, dir + "/Trip 50%.tldash")
        parts = { "import": { file_name: "Trip 50%.tldash", routes: [], tracks: [], markers: [], error: null, dashboards: [
            { id: "d1", name: "Sail", made: true, hidden: true, layouts: [{ cols: 26, rows: 16, tiles: [{ id: "t1", type: "clock", x: 0, y: 0, w: 3, h: 2 }] }] },
            { id: "x9", name: "Racing", style: { colors: "dark" }, layouts: [{ cols: 26, rows: 16, tiles: [] }] }] } }
        state()
        tap(sp, "Add 2 dashboards")
        var l = lastList()
        compare(l.length, 5)
        compare(ids(l.slice(0, 3)), ["d1", "d2", "d3"])
        verify(ids(l).slice(3).every(function (id) { return ["d1", "d2", "d3"].indexOf(id) < 0 }), "new ids")
        compare(l[3].name, "Sail (2)")
        compare(l[3].hidden, undefined)
        compare(l[3].made, undefined)
        compare(l[4].style, { colors: "dark" })
        compare(feed.sent("import_close").length, 1)
        parts = {}
        echo()
        compare(sp.dashRows.length, 5)
        compare(dp.allDashes.length, 5)
        // Export every one.
        sp.startExport()
        compare(sp.chosen.length, 5)
        sp.exportPick()
        tryCompare(picker.saveDialog, "visible", true)
        choose(picker.saveDialog, null, core.fileInFolder(core.localFileUrl("/tmp/Båt #1"), "All ø.tldash"))
        var e = lastSent("export")
        compare(e.path, "/tmp/Båt #1/All ø.tldash")
        compare(ids(e.dashboards), ids(dp.allDashes))
        compare(e.dashboards[2].hidden, true)
        e.dashboards.forEach(function (d) { compare(d.made, undefined) })
    }
}
