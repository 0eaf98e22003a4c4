import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/StorageRows.js" as Rows
import "harness.js" as H

// The Storage page over a scripted core: sections and counts, rows, search and sort, tick
// boxes and export, import, the save-first question, dashboards, charts and the places list.
TestCase {
    id: test
    name: "StoragePage"
    visible: true
    when: windowShown
    width: 1000
    height: 700

    ScriptedFeed { id: feed }
    Component { id: appComponent; StorageTestApp {} }
    Component { id: dashComponent; StorageTestDashboards {} }
    Component { id: pageComponent; StoragePage {} }

    readonly property real now: Math.floor(Date.now() / 1000)
    function state(parts, settings) {
        var doc = { settings: { ready: true, values: settings || {} } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function sent(cmd) { return feed.sent(cmd) }
    function lastSent(cmd) { var l = sent(cmd); return l.length ? l[l.length - 1] : null }
    function open(parts, settings, appProps) {
        feed.clearCommands()
        state(parts || {}, settings)
        var props = appProps || {}
        props.core = feed.bridge
        var app = createTemporaryObject(appComponent, test, props)
        var page = createTemporaryObject(pageComponent, test, { core: feed.bridge, app: app, width: 1000, height: 700 })
        verify(page)
        return page
    }
    // The first visible item under `root` whose text is `text` (buttons by their words).
    function find(root, text) {
        if (!root || !root.visible) return null
        if (root.text === text && root.width > 0) return root
        for (var i = 0; i < root.children.length; ++i) {
            var f = find(root.children[i], text)
            if (f) return f
        }
        return null
    }
    // Positioners lay out at the next frame; a tap right after a change needs them placed now.
    function settle(root) {
        if (!root) return
        for (var i = 0; i < root.children.length; ++i) settle(root.children[i])
        if (root.forceLayout) root.forceLayout()
    }
    function click(item) { settle(test); mouseClick(item) }
    function tap(page, text) {
        settle(page)
        var item = find(page, text)
        verify(item, "no " + text)
        // A button's words sit in the button; the tap goes to where they are.
        mouseClick(item)
        return item
    }
    // The shown rows' ids, and their places in the core's list, in the page's order.
    function shownIds(page) {
        var ids = []
        for (var k = 0; k < page.listRows.length; ++k) ids.push(page.rowItem(k).id)
        return ids
    }
    function shownPlaces(page) {
        var at = []
        for (var k = 0; k < page.listRows.length; ++k) at.push(page.listRows[k])
        return at
    }

    readonly property var routes: [
        { id: "north", name: "North Bay run", points: 4, length_m: 9260, saved_unix: now - 3600 },
        { id: "side", name: "bayside", points: 1, length_m: 0, saved_unix: now - 7200 },
        { id: "home", name: "Home", points: 3, length_m: 1852 },
        { id: "home2", name: "Home", points: 2, length_m: 1000, saved_unix: now - 60 }
    ]

    function test_countsAndSizes_data() {
        return [
            { tag: "1 track", n: 1, what: "track", text: "1 track" },
            { tag: "0 tracks", n: 0, what: "track", text: "0 tracks" },
            { tag: "2 dashboards", n: 2, what: "dashboard", text: "2 dashboards" }
        ]
    }
    function test_countsAndSizes(row) {
        compare(Rows.counted(row.n, row.what), row.text)
    }
    function test_sizeText() {
        var cases = [[0, "under 0.1 MB"], [99999, "under 0.1 MB"], [100000, "0.1 MB"], [2340000, "2.3 MB"],
                     [57600000, "58 MB"], [999600000, "1000 MB"], [1e9, "1.0 GB"], [3210000000, "3.2 GB"]]
        cases.forEach(function (c) { compare(Rows.sizeText(c[0]), c[1], String(c[0])) })
        compare(Rows.madeOn({ layouts: [{ cols: 26, rows: 16, tiles: [1, 2, 3, 4, 5, 6, 7] }] }).inches, 12)
        compare(Rows.madeOn({ layouts: [{ cols: 8, rows: 6, tiles: [] }, { cols: 21, rows: 33, tiles: [] }] }).inches, 15)
        compare(Rows.madeOn({ layouts: [] }), null)
    }

    function test_sectionsAndCounts() {
        var page = open({ saved_routes: routes, tracks: [], markers: [{ lat: 1, lon: 2, icon: "fish" }],
                          charts: { on_device: [{ title: "A", charts: 4, size: 10 }, { title: "B", charts: 5, size: 20 },
                                                { title: "C", charts: 3, size: 30 }] } })
        compare(page.sections.map(function (s) { return s.count }), [4, 0, 1, 0, 12])
        page.section = "charts"
        compare(page.sectionTotal, 3)
        compare(page.sectionShown, 3)
        // A section with nothing shows no count and can still be chosen.
        var tracksRow = page.sectionList.rows.itemAt(1)
        verify(find(tracksRow, "Tracks"))
        verify(!find(tracksRow, "0"))
        click(tracksRow)
        compare(page.section, "tracks")
        verify(find(page, "No tracks yet. Tap your boat on the chart and choose Record track."))
        // The space: "—" until counted, then the figures.
        compare(page.use.free === undefined || page.use.free >= -1, true)
    }

    // The keys of the rows the list view shows, in its order.
    function shownKeys(page) {
        settle(page)
        var keys = []
        for (var k = 0; k < page.listArea.count; ++k) keys.push(page.listArea.itemAtIndex(k).key)
        return keys
    }

    function test_searchAndSort() {
        var page = open({ saved_routes: routes })
        // Newest first before any tap; no saved time sorts as oldest.
        compare(shownIds(page), ["home2", "north", "side", "home"])
        page.search = "  BAY "
        compare(shownIds(page), ["north", "side"])
        page.search = "   "
        compare(page.listRows.length, 4)
        page.search = ""
        // Date again: oldest first; Name: A to Z, then Z to A; equal names newer first both ways.
        page.sortOn("date")
        compare(page.sortUp, true)
        compare(page.rowItem(0).id, "home")
        page.sortOn("name")
        compare(shownIds(page), ["side", "home2", "home", "north"])
        // The view follows each new order, a list of as many rows as before.
        compare(shownKeys(page), ["route:side", "route:home2", "route:home", "route:north"])
        page.sortOn("name")
        compare(shownIds(page), ["north", "home2", "home", "side"])
        compare(shownKeys(page), ["route:north", "route:home2", "route:home", "route:side"])
        page.sortOn("date")
        compare(page.sortUp, false)
        // Markers of one second keep the core's order: earlier first when oldest first.
        page.section = "markers"
        state({ saved_routes: routes, markers: [{ lat: 1, lon: 1, at_unix: 100, name: "a" }, { lat: 1, lon: 1, at_unix: 100, name: "b" },
                                                { lat: 1, lon: 1, at_unix: 100, name: "c" }] })
        compare(shownPlaces(page), [2, 1, 0])
        page.sortOn("date")
        compare(shownPlaces(page), [0, 1, 2])
        compare(shownKeys(page), ["marker:0", "marker:1", "marker:2"])
        // A search that finds nothing says so, in the section's words.
        page.section = "markers"
        page.search = " Kelp "
        verify(find(page, "No markers named like \u201cKelp\u201d."))
        compare(page.sectionShown, 0)
        compare(page.sectionTotal, 3)
        // Changing section clears the search and keeps the sort.
        page.section = "routes"
        compare(page.search, "")
        compare(page.sortUp, true)
    }

    function test_searchBoxAndHeader() {
        var page = open({ saved_routes: routes.slice(0, 1) })
        // One route and no way to transfer (the picker not loaded): no header at all.
        page.pickerSource = ""
        page.app.fileDialogs = true
        compare(page.header.visible, false)
        page.app.fileDialogs = false
        verify(find(page, "Import"))
        verify(!find(page, "Date"))
        state({ saved_routes: routes })
        verify(find(page, "Date"))
        verify(!page.searching)
        click(page.header.searchButton)
        verify(page.searching)
        tryVerify(function () { return page.header.searchInput.activeFocus })
        keyClick("H"); keyClick("o")
        compare(page.search, "Ho")
        compare(page.listRows.length, 2)
        page.header.searchInput.text = "x".repeat(101)
        compare(page.header.searchInput.text.length, 100)
        // Closing the search lists everything again.
        click(page.header.searchButton)
        compare(page.search, "")
        compare(page.listRows.length, 4)
    }

    function test_rowsAndButtons() {
        var page = open({ saved_routes: routes, markers: [{ lat: 47.5, lon: -122.25, icon: "fish", name: "" },
                                                          { lat: 47.5, lon: -122.25, icon: "nope", name: "Kelp bed", at_unix: now - 60, shown: false }],
                          tracks: [{ id: "t1", name: "Sunday", length_m: 1852, start_unix: now - 3600 }] },
                        { "nav.route_saved": "north" })
        compare(Rows.routeDetails(routes[2], page.app), "1.0 nm · 3 route points")
        verify(Rows.routeDetails(routes[1], page.app).indexOf(" · 1 route point · saved ") > 0)
        compare(Rows.trackDetails({ length_m: 1852, start_unix: now - 3600 }, page.app), "1.0 nm · " + page.app.pastTime(now - 3600))
        compare(Rows.trackDetails({ length_m: 1852 }, page.app), "1.0 nm")
        // The linked route carries the badge; a tap on it goes to the chart.
        var north = find(page, "North Bay run")
        verify(find(page, "On the chart"))
        click(find(page, "On the chart"))
        compare(page.app.calls, ["showRouteOnChart"])
        // Tap picks; Rename, then another pick closes the rename without sending.
        click(north)
        compare(page.picked, "route:north")
        tap(page, "Rename")
        verify(page.renaming)
        click(find(page, "Home"))
        compare(page.picked, "route:home2")
        verify(!page.renaming)
        tap(page, "Rename")
        page.listRows.length
        var field = find(page, "Home")
        keyClick(Qt.Key_End); keyClick(" "); keyClick("2"); keyClick(Qt.Key_Return)
        compare(lastSent("route_saved_rename"), { cmd: "route_saved_rename", id: "home2", name: "Home 2" })
        compare(page.picked, "")
        // Delete asks, Keep it goes back, Confirm sends and unpicks.
        click(find(page, "bayside"))
        tap(page, "Delete")
        verify(find(page, "Delete this saved route? This can't be undone."))
        tap(page, "Keep it")
        verify(!page.deleteAsked)
        tap(page, "Delete")
        tap(page, "Confirm")
        compare(lastSent("route_saved_delete"), { cmd: "route_saved_delete", id: "side" })
        compare(page.picked, "")
        // Markers: a nameless one is its kind's label, not repeated; an unknown kind has the
        // marker icon; one not shown offers Load.
        page.section = "markers"
        compare(page.rowItem(0).name, "Kelp bed")
        compare(Rows.markerDetails(page.rowItem(1), page.app), page.app.positionText(47.5, -122.25))
        compare(page.iconUrl("nope"), "file:///icons/marker.png")
        compare(page.iconUrl("fish"), "file:///icons/fish%20%231.png")
        click(find(page, "Kelp bed"))
        tap(page, "Load")
        compare(lastSent("marker_show"), { cmd: "marker_show", index: 1, shown: true })
        compare(page.picked, "marker:1")
        // Renaming a nameless marker starts from its kind's label; unchanged sends nothing.
        click(find(page, "Fish"))
        tap(page, "Rename")
        keyClick(Qt.Key_Return)
        compare(sent("marker_rename").length, 0)
        // Tracks: Load draws it on the chart.
        page.section = "tracks"
        click(find(page, "Sunday"))
        tap(page, "Load")
        compare(lastSent("track_show"), { cmd: "track_show", id: "t1", on: true })
    }

    // Tracks recorded within one minute share their default name; their files' numbers tell
    // them apart in the list, by the rule of the core's export (the same table checks both), and
    // a rename still starts from the name as stored.
    function test_tracksOfOneMinuteAreToldApart() {
        var text = feed.readFile(feed.bridge.localPathOf(Qt.resolvedUrl("../../core/routes/testdata/track_names.json")))
        verify(text.length > 0)
        var table = JSON.parse(text).cases
        verify(table.length >= 4)
        var page = open({})
        page.section = "tracks"
        table.forEach(function (c) {
            var tracks = c.tracks.map(function (t, i) { return { id: t[0], name: t[1], start_unix: now - 600 + i } })
            state({ tracks: tracks })
            for (var i = 0; i < tracks.length; ++i) {
                var t = page.tracks[i]
                compare(t.title !== undefined ? t.title : t.name, c.listed[i], c.what + ": " + tracks[i].id)
            }
            // The rows show them so, newest first.
            settle(page)
            var shown = []
            for (var k = 0; k < page.listArea.count; ++k) shown.push(page.listArea.itemAtIndex(k).name)
            compare(shown, c.listed.slice().reverse(), c.what)
        })
        var name = "Track Jan 3, 2027, 04:53"
        state({ tracks: [{ id: "2027-01-03 0453 Track", name: name, start_unix: now - 240 },
                         { id: "2027-01-03 0453 Track (3)", name: name, start_unix: now - 160 }] })
        click(find(page, name + " (3)"))
        compare(page.picked, "track:2027-01-03 0453 Track (3)")
        tap(page, "Rename")
        verify(page.renaming)
        compare(page.listArea.itemAtIndex(0).nameField.text, name)
        keyClick(Qt.Key_Return)
        compare(sent("track_rename").length, 0)
    }

    // A recording tells the tracks again with each point: the rows stay as they are, with the
    // name being typed into one.
    function test_recordingKeepsTheRowBeingRenamed() {
        var tracks = [{ id: "t1", name: "Sunday", start_unix: now - 60 }, { id: "t2", name: "Monday", start_unix: now - 120 }]
        var page = open({ tracks: tracks })
        page.section = "tracks"
        var row = page.listArea.itemAtIndex(0)
        click(find(page, "Sunday"))
        tap(page, "Rename")
        row.nameField.text = "Sunday sail"
        for (var p = 2; p < 5; ++p)
            state({ tracks: tracks, track_recording: { start_unix: now, points: p, length_m: 10 * p }, tracks_version: p })
        compare(page.listArea.itemAtIndex(0), row)
        compare(row.nameField.text, "Sunday sail")
        verify(page.renaming)
        keyClick(Qt.Key_Return)
        compare(lastSent("track_rename"), { cmd: "track_rename", id: "t1", name: "Sunday sail" })
        // A list that did change is shown.
        state({ tracks: tracks.concat([{ id: "t3", name: "Today", start_unix: now }]) })
        compare(page.listArea.count, 3)
        verify(find(page, "Today"))
    }

    function test_followedRouteOffersNoLoad() {
        var page = open({ saved_routes: routes, route: { waypoints: [[1, 2], [3, 4]], following: true } })
        verify(find(page, "Stop following the route on the chart to load another."))
        click(find(page, "Home"))
        verify(find(page, "Rename"))
        verify(!find(page, "Load"))
        verify(!find(page, "Clear"))
    }

    function test_exportTicks() {
        var tracks = []
        for (var i = 0; i < 6; ++i) tracks.push({ id: "t" + i, name: (i < 2 ? "Bay " : "Sea ") + i, start_unix: now - i })
        var page = open({ tracks: tracks })
        page.section = "tracks"
        click(find(page, "Bay 0"))
        tap(page, "Export")
        verify(page.exporting)
        compare(page.picked, "")
        compare(page.chosen.length, 6)
        verify(find(page, "Export 6 tracks"))
        // A track saved meanwhile is listed without a tick.
        state({ tracks: tracks.concat([{ id: "t9", name: "Sea 9", start_unix: now + 60 }]) })
        compare(page.listArea.count, 7)
        compare(shownKeys(page)[0], "track:t9")
        verify(!page.isChosen("track:t9"))
        verify(page.isChosen("track:t5"))
        verify(find(page, "Export 6 tracks"))
        page.search = "bay"
        verify(find(page, "All tracks shown"))
        verify(find(page, "Export 6 tracks"))
        // The tick box for all: none (the hidden four too), then exactly the two listed.
        tap(page, "All tracks shown")
        compare(page.chosen, [])
        var button = page.header.exportButton
        compare(button.text, "Export")
        compare(button.opacity, 0.4)
        click(button)
        compare(page.placesFor, "")
        tap(page, "All tracks shown")
        compare(page.chosen, ["track:t0", "track:t1"])
        // A tap on a row while exporting ticks, never picks.
        click(find(page, "Bay 1"))
        compare(page.chosen, ["track:t0"])
        compare(page.picked, "")
        verify(find(page, "Export 1 track"))
        tap(page, "Cancel")
        verify(!page.exporting)
    }

    // Files are named by QUrl both ways: a name with spaces, '#', '%' and letters beyond ASCII
    // reaches the core as the same local path, and its folder is remembered as that folder.
    function test_exportThroughTheDialogKeepsOddNames() {
        var page = open({ saved_routes: routes, markers: [{ lat: 1, lon: 2 }, { lat: 3, lon: 4 }] },
                        {}, { fileDialogs: true })
        page.pickerSource = Qt.resolvedUrl("StorageTestPicker.qml")
        tryCompare(page.pickerLoader, "status", Loader.Ready)
        verify(page.canTransfer)
        compare(page.exportName, "Tidelark routes " + Rows.dateStamp(new Date()))
        var picker = page.pickerLoader.item
        var folder = feed.bridge.localFileUrl("/tmp/Bådar #1 100% sure")
        page.section = "dashboards"
        compare(page.fileExtension, ".tldash")
        page.section = "markers"
        page.startExport()
        page.exportPick()
        compare(picker.asked.what, "save")
        compare(picker.asked.dashboards, false)
        compare(picker.asked.name, "Tidelark markers " + Rows.dateStamp(new Date()) + ".gpx")
        // The proposed file is the folder's file of that name, whatever the letters in either.
        var asked = feed.bridge.fileInFolder(feed.bridge.localFileUrl("/tmp/a #b"), "Tidelark 50%.gpx")
        compare(feed.bridge.localPathOf(asked), "/tmp/a #b/Tidelark 50%.gpx")
        picker.saveChosen(feed.bridge.fileInFolder(folder, "Tidelark markers é #2.gpx"))
        compare(lastSent("settings_set"), { cmd: "settings_set", key: "files.folder", value: "/tmp/Bådar #1 100% sure" })
        compare(lastSent("export"), { cmd: "export", path: "/tmp/Bådar #1 100% sure/Tidelark markers é #2.gpx",
                                      routes: [], tracks: [], markers: [1, 0], dashboards: [] })
        verify(!page.exporting)
        // From Dashboards the Open dialog is for dashboards files.
        page.section = "dashboards"
        page.importPick()
        compare(picker.asked, { what: "open", folder: String(feed.bridge.transferFolder()), dashboards: true })
        picker.openChosen(feed.bridge.fileInFolder(folder, "Trip 50%.tldash"))
        compare(lastSent("import_read"), { cmd: "import_read", path: "/tmp/Bådar #1 100% sure/Trip 50%.tldash" })
    }

    function test_exportDashboardsInSwipeOrder() {
        var dash = createTemporaryObject(dashComponent, test, {
            allDashes: [{ id: "d1", name: "Sail", made: true, layouts: [{ cols: 26, rows: 16, tiles: [{ id: "t1" }] }] },
                        { id: "d2", name: "Anchor", hidden: true, layouts: [{ cols: 26, rows: 16, tiles: [] }] }] })
        var page = open({}, {}, { dashboardsItem: dash })
        page.section = "dashboards"
        page.startExport()
        page.chosen = ["dashboard:d2", "dashboard:d1"]
        page.exportPick()
        compare(page.placesFor, "export")
        state({ places: { places: [{ id: "device", kind: "device", label: "", size_bytes: 0 }], open: "device", folder: "",
                          path: "/home/boat", folders: [], files: [], busy: false, read_only: false, error: null } })
        verify(find(page, "Export 2 dashboards to"))
        verify(find(page, "As \u201cTidelark dashboards " + Rows.dateStamp(new Date()) + ".tldash\u201d, in the folder above."))
        tap(page, "Save here")
        var e = lastSent("place_export")
        compare(e.name, "Tidelark dashboards " + Rows.dateStamp(new Date()))
        compare(e.dashboards.map(function (d) { return d.id }), ["d1", "d2"])
        compare(e.dashboards[0].made, undefined)
        compare(e.dashboards[1].hidden, true)
        compare(lastSent("settings_set"), { cmd: "settings_set", key: "files.folder", value: "/home/boat" })
        compare(page.placesFor, "")
        compare(lastSent("places_watch").on, false)
    }

    function test_placesList() {
        var page = open({ saved_routes: routes })
        page.importPick()
        compare(lastSent("places_watch").on, true)
        var files = [{ name: "Trip.GPX", path: "/home/boat/Trip.GPX", size_bytes: 2340000, modified_unix: now },
                     { name: "dash.tldash", path: "/home/boat/dash.tldash", size_bytes: 10, modified_unix: now }]
        var base = { places: [{ id: "device", kind: "device", label: "", size_bytes: 0 }], open: "device", folder: "Documents/Trips",
                     path: "/home/boat/Documents/Trips", folders: ["Old"], files: files, busy: false, read_only: false, error: null }
        state({ saved_routes: routes, places: base })
        verify(find(page, "Import routes from"))
        verify(find(page, "Plug in a USB drive or SD card to import from it."))
        verify(find(page, "This device / Documents / Trips"))
        verify(find(page, "Up"))
        compare(page.placeFiles.map(function (f) { return f.name }), ["Trip.GPX"])
        tap(page, "Old")
        compare(lastSent("place_folder").into, "Old")
        // Drives: named by kind and label; read-only ones say why and take no export.
        base.places = base.places.concat([{ id: "/dev/sdc1", kind: "usb", label: "BOAT" }, { id: "/dev/mmc", kind: "sd", label: "" }])
        base.open = "/dev/sdc1"; base.read_only = true; base.folder = ""; base.path = "/media/BOAT"
        state({ saved_routes: routes, places: base })
        verify(find(page, "USB drive BOAT"))
        verify(find(page, "SD card"))
        verify(!find(page, "Plug in a USB drive or SD card to import from it."))
        verify(find(page, "USB drive BOAT") && page.placeWhere === "USB drive BOAT")
        verify(!find(page, "Up"))
        tap(page, "Trip.GPX")
        compare(lastSent("import_read"), { cmd: "import_read", path: "/home/boat/Trip.GPX" })
        // A drive's folder is never remembered.
        compare(sent("settings_set").length, 0)
        compare(page.placesFor, "")
        page.startExport()
        page.exportPick()
        state({ saved_routes: routes, places: base })
        verify(find(page, "Nothing can be saved to this drive. It was taken out of a Windows computer without ejecting it first. To fix it, plug it into that computer, then eject it before taking it out."))
        compare(page.placesPanel.saveButton.opacity, 0.4)
        click(page.placesPanel.saveButton)
        compare(sent("place_export").length, 0)
        base.read_only = false; base.busy = true; base.path = ""
        state({ saved_routes: routes, places: base })
        verify(find(page, "Opening the drive\u2026"))
        verify(!page.placesPanel.canSave)
    }

    function test_importPanel() {
        var preview = { file_name: "Three marks.gpx", routes: [], tracks: [], dashboards: [], dashboards_left_out: 0, error: null,
                        markers: [{ lat: 1, lon: 2, icon: "fish", name: "", here: false },
                                  { lat: 3, lon: 4, icon: "marker", name: "Old", here: true },
                                  { lat: 5, lon: 6, icon: "rock", name: "Rocky", here: false }] }
        var page = open({ "import": preview })
        page.section = "markers"
        settle(page)
        verify(page.importing)
        verify(find(page, "Import markers"))
        verify(find(page, "Here already"))
        verify(find(page, "All markers"))
        verify(find(page, "Add 2 markers"))
        // Untick one and tick it again: it goes last.
        page.importFlip("marker:0")
        verify(find(page, "Add 1 marker"))
        page.importFlip("marker:0")
        compare(page.importTicked, ["marker:2", "marker:0"])
        tap(page, "Add 2 markers")
        var adding = lastSent("import_add")
        compare(adding.markers, [2, 0])
        compare(adding.routes, [])
        compare(adding.utc_offset_min, -new Date().getTimezoneOffset())
        // The same file in the Tracks section: nothing of that kind.
        page.section = "tracks"
        verify(find(page, "There are no tracks in this file."))
        tap(page, "Close")
        compare(sent("import_close").length, 1)
        // A file the reader refuses: its words, and Close only.
        state({ "import": { file_name: "notes.gpx", routes: [], tracks: [], markers: [], dashboards: [], dashboards_left_out: 0,
                          error: "Couldn't read this file: it isn't a GPX file" } })
        verify(find(page, "Couldn't read this file: it isn't a GPX file"))
        verify(find(page, "Close"))
        verify(!find(page, "Add"))
        state({})
        verify(!page.importing)
    }

    function test_importDashboards() {
        var dash = createTemporaryObject(dashComponent, test, { allDashes: [] })
        var list = []
        for (var i = 0; i < 17; ++i) list.push({ id: "d" + i, name: "D" + i, layouts: [{ cols: 4, rows: 3, tiles: [] }] })
        dash.allDashes = list
        var incoming = []
        for (i = 0; i < 5; ++i) incoming.push({ id: "x" + i, name: "X" + i, layouts: [{ cols: 26, rows: 16, tiles: [{}, {}] }] })
        var page = open({ "import": { file_name: "five.tldash", routes: [], tracks: [], markers: [], dashboards: incoming,
                                    dashboards_left_out: 2, error: null } }, {}, { dashboardsItem: dash })
        page.section = "dashboards"
        verify(find(page, "Built on a 26 \u00d7 16 grid (about a 12\u2033 screen) \u00b7 2 tiles"))
        verify(find(page, "2 dashboards in this file couldn't be read and won't be added."))
        tap(page, "Add 5 dashboards")
        compare(dash.calls, ["importDashes X0,X1,X2,X3,X4"])
        compare(page.importNote, "Added 3 dashboards. There's room for 20 dashboards: 2 dashboards couldn't be added.")
        compare(sent("import_close").length, 1)
        verify(find(page, page.importNote))
    }

    // A changed route is loaded over or cleared only once its save is seen done; a save that
    // fails keeps the route on the chart and the question open with the reason.
    function test_saveFirst() {
        var doc = { saved_routes: routes, route: { waypoints: [[1, 2], [3, 4]] }, route_unsaved: true, route_suggested_name: "Route Bay to Cove" }
        var page = open(doc)
        page.app.selectedWp = 1
        click(find(page, "Home"))
        tap(page, "Load")
        verify(page.routePending)
        compare(sent("route_open").length, 0)
        verify(find(page, "It isn't saved yet. Save it under this name:"))
        compare(page.routeDialog.name, "Route Bay to Cove")
        page.routeDialog.name = "  "
        verify(!page.routeDialog.canSave)
        page.routeSaveThenDo()
        compare(sent("route_save").length, 0)
        page.routeDialog.name = " Evening "
        tap(page, "Save")
        compare(lastSent("route_save"), { cmd: "route_save", utc_offset_min: -new Date().getTimezoneOffset(), name: "Evening" })
        compare(sent("route_open").length, 0)
        // The disk is full: nothing is loaded over the route, and the question says why.
        doc.saved_error = "Couldn't save the route: no space left on the device"
        state(doc)
        compare(sent("route_open").length, 0)
        verify(page.routePending)
        verify(find(page.routeDialog, "Couldn't save the route: no space left on the device"))
        // Saved at the second try: only then is the other route loaded.
        tap(page, "Save")
        compare(sent("route_save").length, 2)
        compare(sent("route_open").length, 0)
        // Failing again in the same words changes nothing the page could see: the reason stays
        // up and Save can be tried once more.
        verify(find(page.routeDialog, "Couldn't save the route: no space left on the device"))
        verify(page.routeDialog.canSave)
        doc.saved_error = null
        doc.route_unsaved = false
        doc.saved_routes = routes.concat([{ id: "evening", name: "Evening", points: 2, length_m: 5 }])
        state(doc, { "nav.route_saved": "evening" })
        compare(lastSent("route_open"), { cmd: "route_open", id: "home2" })
        compare(page.routePending, null)
        compare(page.app.selectedWp, -1)
        compare(page.picked, "")

        // Linked: the name in quotes, no field, Save at once; Don't save clears at once.
        doc.route_unsaved = true
        state(doc, { "nav.route_saved": "north" })
        click(find(page, "North Bay run"))
        tap(page, "Clear")
        verify(find(page, "\u201cNorth Bay run\u201d has changes that aren't saved. Clearing it loses them."))
        verify(!page.routeDialog.nameField.visible)
        verify(page.routeDialog.canSave)
        tap(page, "Don't save")
        compare(sent("route_clear").length, 1)
        // No waypoints: never asked.
        doc.route = { waypoints: [] }
        state(doc)
        page.routeAct({ action: "load", id: "side" })
        compare(lastSent("route_open").id, "side")
    }

    function test_dashboardsSection() {
        var dash = createTemporaryObject(dashComponent, test, { allDashes: [
            { id: "d1", name: "Default", made: true, layouts: [{ cols: 30, rows: 18, tiles: [1, 2, 3, 4, 5] }] },
            { id: "d2", name: "Anchoring", layouts: [{ cols: 26, rows: 16, tiles: [1, 2, 3, 4, 5, 6, 7] }] },
            { id: "d3", name: "Night", hidden: true, layouts: [{ cols: 26, rows: 16, tiles: [1] }] }] })
        var page = open({}, {}, { dashboardsItem: dash })
        page.section = "dashboards"
        verify(find(page, "Made for this screen \u00b7 5 tiles"))
        verify(find(page, "Built on a 26 \u00d7 16 grid (about a 12\u2033 screen) \u00b7 7 tiles"))
        verify(!page.header.searchButton.visible)
        click(find(page, "Night"))
        verify(find(page, "Unhide"))
        verify(!find(page, "Show"))
        tap(page, "Unhide")
        compare(dash.calls, ["hideDash d3 false"])
        // Drag the first row down past the second's middle: target 1, the second slides up.
        var list = page.dashList
        var first = list.rowItems.itemAt(0), second = list.rowItems.itemAt(1)
        first.gripPressed(first.y + 10)
        first.gripMoved(first.y + 10 + second.height / 2 + 10)
        compare(list.dragTo, 0)
        first.gripMoved(first.y + 10 + first.height / 2 + second.height / 2 + 12)
        compare(list.dragTo, 1)
        compare(list.shiftOf(1), -(first.height + 10))
        first.gripReleased()
        compare(dash.calls[1], "moveDash d1 1")
        verify(list.dashDropTimer.running)
        dash.allDashes = dash.allDashes.slice()
        compare(list.dragFrom, -1)
        // One shown dashboard is never offered for hiding.
        dash.allDashes = [dash.allDashes[0]]
        click(find(page, "Default"))
        verify(find(page, "Show"))
        verify(!find(page, "Hide"))
        compare(list.rowItems.itemAt(0).gripShown, false)
    }

    function test_chartsSection() {
        var page = open({ charts: { on_device: [{ title: "Chesapeake", charts: 3, size: 57600000 },
                                                { title: "Annapolis", charts: 1, size: 57600000 }] } })
        page.section = "charts"
        compare(page.chartRows.map(function (c) { return c.title }), ["Annapolis", "Chesapeake"])
        page.chartSortOn("size")
        compare(page.chartRows.map(function (c) { return c.title }), ["Annapolis", "Chesapeake"])
        verify(find(page, "3 charts \u00b7 58 MB"))
        click(find(page, "Chesapeake"))
        tap(page, "Remove")
        verify(find(page, "Remove these 3 charts from this device? They can be downloaded again later."))
        tap(page, "Keep them")
        tap(page, "Remove")
        tap(page, "Confirm")
        compare(lastSent("charts_remove_titled").title, "Chesapeake")
        // While any chart job runs, Remove is faded and deaf.
        state({ charts: { on_device: [{ title: "Annapolis", charts: 1, size: 5 }], job: { kind: "get" } } })
        verify(find(page, "Working on the charts\u2026"))
        click(find(page, "Annapolis"))
        tap(page, "Remove")
        verify(!page.deleteAsked)
        tap(page, "Get charts")
        compare(page.app.page, "charts")
    }

    function test_visibilityResets() {
        var page = open({ saved_routes: routes })
        page.picked = "route:home"
        page.search = "home"
        page.startExport()
        page.visible = false
        compare(page.exporting, false)
        compare(page.picked, "")
        page.visible = true
        compare(page.search, "home")
        // Counted off the window's thread: it comes a little later.
        tryVerify(function () { return typeof page.use.free === "number" })
    }

    // The space is counted again once, a second after a run of chart or saved changes, and only
    // while the page is shown; a change of the markers alone starts no count.
    function test_spaceCountedAfterChanges() {
        var page = open({ charts: { on_device: [] } })
        verify(!page.useTimer.running)
        for (var i = 1; i <= 10; ++i) state({ charts: { on_device: [], job: { kind: "get", done: i } } })
        verify(page.useTimer.running)
        page.use = ({})
        verify(H.fire(page.useTimer))
        tryVerify(function () { return typeof page.use.free === "number" })
        state({ charts: { on_device: [], job: { kind: "get", done: 11 } }, markers: [{ lat: 1, lon: 2 }] })
        page.useTimer.stop()
        state({ charts: { on_device: [], job: { kind: "get", done: 11 } }, markers: [{ lat: 1, lon: 3 }] })
        verify(!page.useTimer.running)
        page.visible = false
        state({ saved_routes: routes })
        page.use = ({})
        var asked = page.useAsked
        H.fire(page.useTimer)
        compare(page.useAsked, asked)
    }

    function test_startSection() {
        var page = open({}, {}, { startPage: "storage/tracks" })
        compare(page.section, "tracks")
    }
}
