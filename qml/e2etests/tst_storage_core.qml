import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/StorageRows.js" as Rows
import "../tests"

// The Storage page against the real core (started by storage_core_test.py with HOME, a GPX
// file in the transfer folder and a stand-in USB drive behind a fake lsblk): a file imported
// through the places list shows in each section; routes go out to the drive, tracks and
// markers to this device; files the readers refuse are refused in their words, and a failed
// export leaves the file it would have replaced as it was; Qt's own file dialogs write and read
// a file of an odd name.
TestCase {
    id: test
    name: "StorageCore"
    visible: true
    when: windowShown
    width: 1000
    height: 700

    RealCore { id: real }
    Component { id: appComponent; StorageTestApp {} }
    Component { id: dashComponent; StorageTestDashboards {} }
    Component { id: pageComponent; StoragePage {} }

    // How long a wait for the real core's answer may take: ample, for a machine loaded by a
    // build beside the tests (each wait ends as soon as its answer is there).
    readonly property int patience: 30000
    readonly property string dir: real.env("NAVORIN_E2E_DIR")
    readonly property string home: dir + "/home"
    readonly property string transfer: home + "/Documents/Tidelark"
    readonly property string stick: real.env("NAVORIN_E2E_STICK")
    property var core: null
    property var page: null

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
    function tap(text) {
        var item = null
        tryVerify(function () { settle(page); item = find(page, text); return item !== null }, patience, "no " + text)
        mouseClick(item)
    }
    function shows(text) {
        tryVerify(function () { settle(page); return find(page, text) !== null }, patience, "not shown: " + text)
    }

    function initTestCase() {
        verify(dir !== "", "NAVORIN_E2E_DIR names the test's folder")
        core = real.start(dir + "/settings.db")
        tryVerify(function () { return core.settingsReady }, patience)
        // Made to last the whole test case, not one function.
        var dash = dashComponent.createObject(test, { allDashes: [] })
        var app = appComponent.createObject(test, { core: core, dashboardsItem: dash })
        page = pageComponent.createObject(test, { core: core, app: app, width: 1000, height: 700 })
        verify(page)
    }

    // Import the file "trip.gpx" of the transfer folder in the section shown, adding all.
    function importTrip(section, addText) {
        page.section = section
        page.importPick()
        shows("This device")
        tap("trip.gpx")
        tryVerify(function () { return page.importing }, patience)
        shows(addText)
        tap(addText)
        tryVerify(function () { return !page.importing }, patience)
    }

    function test_1_importShowsInEachSection() {
        importTrip("routes", "Add 2 routes")
        tryCompare(page, "sectionTotal", 2, patience)
        shows("Harbour to Point")
        shows("Point # 2 \u00e5 100%")
        importTrip("tracks", "Add 2 tracks")
        tryCompare(page, "sectionTotal", 2, patience)
        shows("Morning run")
        importTrip("markers", "Add 3 markers")
        tryCompare(page, "sectionTotal", 3, patience)
        shows("Green can")
        // The same file again: its waypoints are here already.
        page.importPick()
        tap("trip.gpx")
        shows("Here already")
        tap("Cancel")
        tryVerify(function () { return !page.importing }, patience)
    }

    function test_2_exportToTheDriveAndHere() {
        // Routes to the stand-in USB drive.
        page.section = "routes"
        page.startExport()
        compare(page.chosen.length, 2)
        page.exportPick()
        shows("USB drive STICK")
        tap("USB drive STICK")
        tryVerify(function () { return page.places.path === stick && page.places.open === "/dev/sdz1" }, patience)
        shows("USB drive STICK")
        verify(page.placesPanel.canSave)
        tap("Save here")
        tryVerify(function () { return real.files(stick).length === 1 }, patience)
        compare(real.files(stick)[0], page.exportName + ".gpx")
        // Tracks and markers to this device's transfer folder.
        page.section = "tracks"
        page.startExport()
        page.exportPick()
        tryVerify(function () { return page.places.path === transfer }, patience)
        tap("Save here")
        page.section = "markers"
        page.startExport()
        page.exportPick()
        tryVerify(function () { return page.places.path === transfer }, patience)
        tap("Save here")
        tryVerify(function () { return real.exists(transfer + "/Tidelark markers " + Rows.dateStamp(new Date()) + ".gpx") }, patience)
        verify(real.exists(transfer + "/Tidelark tracks " + Rows.dateStamp(new Date()) + ".gpx"))
        // The folder of this device is remembered for the next time.
        // core.settings is read afresh each time: a copy taken once would never change.
        tryVerify(function () { return core.settings["files.folder"] === transfer }, patience)
    }

    // A name with spaces, '#', '%' and letters beyond ASCII reaches the disk as it was chosen,
    // through the dialogs' path (file URLs both ways).
    function test_3_oddNamesThroughUrls() {
        page.section = "markers"
        page.startExport()
        var file = core.fileInFolder(core.localFileUrl(dir + "/b\u00e5t #1"), "Sj\u00f8 100% #2.gpx")
        page.exportChosen(file)
        tryVerify(function () { return real.exists(dir + "/b\u00e5t #1/Sj\u00f8 100% #2.gpx") }, patience)
        compare(core.localPathOf(page.folderOf(file)), dir + "/b\u00e5t #1")
    }

    function test_4_failuresSayWhyAndKeepFiles() {
        // Over a file that is there already: refused in words, the file as it was.
        var kept = dir + "/b\u00e5t #1/kept.gpx"
        var before = real.readFile(kept)
        verify(before.length > 0)
        page.section = "markers"
        page.startExport()
        page.exportChosen(core.localFileUrl(kept))
        tryVerify(function () { return String(core.savedError).indexOf("Couldn't export: ") === 0 }, patience)
        shows(String(core.savedError))
        compare(real.readFile(kept), before)
        // Not GPX: the reader's words, and nothing to add.
        page.section = "routes"
        page.importPick()
        tap("notes.gpx")
        tryVerify(function () { return page.importing }, patience)
        var error = String(page.importFile.error)
        verify(error.indexOf("Couldn't read this file: ") === 0, error)
        shows(error)
        verify(!find(page, "Add"))
        tap("Close")
        tryVerify(function () { return !page.importing }, patience)
        // Not a dashboards file.
        page.section = "dashboards"
        page.importPick()
        tap("wrong.tldash")
        tryVerify(function () { return page.importing }, patience)
        compare(String(page.importFile.error), "Couldn't read this file: it isn't a dashboards file")
        shows("Couldn't read this file: it isn't a dashboards file")
        tap("Close")
        tryVerify(function () { return !page.importing }, patience)
    }

    // Qt's own Save and Open dialogs, drawn in the window: the markers go out under an odd name
    // in an odd folder, the folder is remembered, and the same file is read back in.
    function test_5_systemDialogs() {
        var dash = dashComponent.createObject(test, { allDashes: [] })
        var app = appComponent.createObject(test, { core: core, dashboardsItem: dash, fileDialogs: true })
        var p = pageComponent.createObject(test, { core: core, app: app, width: 1000, height: 700 })
        tryCompare(p.pickerLoader, "status", Loader.Ready)
        var picker = p.pickerLoader.item
        verify(picker.saveDialog, "the system dialogs, not a stand-in")
        // Qt's dialog reports what it holds, which its folder and file reach only while closed.
        function choose(dialog, file) {
            dialog.close()
            dialog.currentFolder = core.folderOfUrl(file)
            dialog.selectedFile = file
            dialog.open()
            verify(dialog.visible)
            dialog.accept()
        }
        p.section = "markers"
        tryCompare(p, "sectionTotal", 3, patience)
        p.startExport()
        p.exportPick()
        tryCompare(picker.saveDialog, "visible", true)
        compare(core.localPathOf(picker.saveDialog.currentFolder), transfer)
        var odd = dir + "/b\u00e5t #1"
        var file = core.fileInFolder(core.localFileUrl(odd), "Sj\u00f8 dialog 50% #3.gpx")
        choose(picker.saveDialog, file)
        tryVerify(function () { return real.exists(odd + "/Sj\u00f8 dialog 50% #3.gpx") }, patience)
        tryVerify(function () { return core.settings["files.folder"] === odd }, patience)
        p.importPick()
        tryCompare(picker.openDialog, "visible", true)
        compare(core.localPathOf(picker.openDialog.currentFolder), odd)
        choose(picker.openDialog, file)
        tryVerify(function () { return p.importing }, patience)
        compare(p.importFile.file_name, "Sj\u00f8 dialog 50% #3.gpx")
        compare(p.importItems.length, 3)
        tryVerify(function () { settle(p); return find(p, "Here already") !== null }, patience)
        core.importClose()
        tryVerify(function () { return !p.importing }, patience)
        p.destroy()
        app.destroy()
    }
}
