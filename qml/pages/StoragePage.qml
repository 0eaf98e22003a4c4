import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// The Storage page: saved routes, tracks, markers, dashboards and the charts on this device,
// with search, sort, rename, delete, import and export. The state every part of the page reads
// lives here; the section list, the header and the lists are its own files.
Rectangle {
    id: page
    required property var core
    required property var app
    color: Theme.c("#f4f6f8")

    // ---- the page's state
    property string picked: ""
    property bool renaming: false
    property bool deleteAsked: false
    property string section: "routes"
    readonly property string kind: section.slice(0, -1)
    property var use: ({})
    readonly property var chartJob: charts.job ? charts.job : null
    property bool exporting: false
    property var chosen: []
    // Every shown row ticked (as Export starts, and after the tick box for all): `chosen` is the
    // list of the shown keys itself, and no set of them is made (thousands of keys take a few
    // ms); nor is one made but while the ticks are shown.
    readonly property bool allShownChosen: chosen === sectionKeys && chosen.length > 0
    readonly property var chosenSet: allShownChosen || !exporting ? ({}) : Rows.keySet(chosen)
    function isChosen(key) { return allShownChosen || chosenSet[key] === true }
    property string search: ""
    property bool searching: false
    property string sortBy: "date"
    property bool sortUp: false
    property string chartSortBy: "size"
    property bool chartSortUp: false

    readonly property var charts: core && core.charts ? core.charts : ({})
    // The core's lists as it gives them: an item is made a script object only where a row
    // reads it, and the bridge searches and sorts them (savedRows).
    readonly property var savedRoutes: core && core.savedRoutes ? core.savedRoutes : []
    readonly property var tracks: core && core.tracks ? core.tracks : []
    readonly property var markers: core && core.markers ? core.markers : []
    readonly property var onDevice: charts.on_device ? charts.on_device : []
    readonly property var settings: core && core.settings ? core.settings : ({})

    readonly property var sections: [
        { id: "routes", title: "Routes", count: savedRoutes.length },
        { id: "tracks", title: "Tracks", count: tracks.length },
        { id: "markers", title: "Markers", count: markers.length },
        { id: "dashboards", title: "Dashboards", count: dashRows.length },
        { id: "charts", title: "Charts", count: onDevice.reduce(function (n, c) { return n + Number(c.charts || 0) }, 0) }
    ]
    readonly property string sectionTitle: {
        for (var i = 0; i < sections.length; ++i) if (sections[i].id === section) return sections[i].title
        return ""
    }

    // The rows of the shown section only: the places in its list of the items shown, in order.
    function listOf(which) { return which === "routes" ? savedRoutes : which === "tracks" ? tracks : which === "markers" ? markers : [] }
    function isList(which) { return which === "routes" || which === "tracks" || which === "markers" }
    // (on `section` alone, not on a property made of it: each change a binding hears makes the
    // rows anew)
    readonly property var listRows: !isList(section) || !core || listOf(section).length === 0 ? []
        : core.savedRows(section, search, sortBy, sortUp, app && app.markerKinds ? app.markerKinds : [])
    // The shown section's item of the row at `row`.
    function rowItem(row) {
        var at = listRows[row]
        return at === undefined ? undefined : listOf(section)[at]
    }
    readonly property var dashboards: app ? app.dashboardsItem : null
    readonly property var dashRows: dashboards && dashboards.allDashes ? dashboards.allDashes : []
    readonly property int dashShownCount: dashRows.filter(function (d) { return d.hidden !== true }).length
    readonly property var dashKeys: dashRows.map(function (d) { return "dashboard:" + d.id })
    // The keys of the rows shown, for the tick boxes of an export (made only then: thousands of texts).
    readonly property var sectionKeys: section === "dashboards" ? dashKeys
                                       : isList(section) && exporting ? Rows.plain(core.savedKeys(section, listRows)) : []
    readonly property var chartRows: Rows.chartRows(onDevice, search, chartSortBy, chartSortUp)
    readonly property int sectionTotal: section === "routes" ? savedRoutes.length : section === "tracks" ? tracks.length
                                        : section === "markers" ? markers.length : section === "dashboards" ? dashRows.length
                                        : onDevice.length
    readonly property int sectionShown: section === "charts" ? chartRows.length : section === "dashboards" ? dashKeys.length
                                        : listRows.length

    // The saved route the route on the chart was loaded from or saved to: the window's, or worked
    // out the same way where the window has none.
    readonly property string routeSavedId: settings["nav.route_saved"] ? String(settings["nav.route_saved"]) : ""
    readonly property var linkedRoute: {
        if (app && app.linkedRoute !== undefined) return app.linkedRoute
        return savedRoutes.length > 0 && routeSavedId !== "" ? core.savedItem("routes", routeSavedId) : null
    }
    readonly property var wps: app && app.wps ? app.wps : []

    function counted(n, what) { return Rows.counted(n, what) }
    function sizeText(bytes) { return Rows.sizeText(bytes) }
    function markerName(m) { return app && app.markerName ? app.markerName(m) : (m && m.name ? m.name : "Marker") }
    function sortOn(by) { var s = Rows.sortAfter(by, sortBy, sortUp); sortBy = s.by; sortUp = s.up }
    function chartSortOn(by) {
        if (by === chartSortBy) { chartSortUp = !chartSortUp; return }
        chartSortBy = by
        chartSortUp = by === "name"
    }
    // Counted off the window's thread where the bridge can: years of saved files take a while.
    property int useAsked: 0
    function countUse() {
        ++useAsked
        if (core && core.countDiskUse) core.countDiskUse()
        else if (core && core.diskUse) use = core.diskUse()
    }
    Connections {
        target: page.core
        ignoreUnknownSignals: true
        function onDiskUseCounted(counted) { page.use = counted }
    }
    function iconUrl(kind) {
        var icons = app && app.markerIcons ? app.markerIcons : ({})
        var path = icons[kind] ? icons[kind] : icons["marker"]
        return path && app.fileUrl ? app.fileUrl(path) : ""
    }
    // Going to the chart: the window's functions, where it has them.
    function showRouteOnChart() { if (app.showRouteOnChart) app.showRouteOnChart(); else app.page = "chart" }
    function showTrack(id) {
        if (app.showTrack) { app.showTrack(id); return }
        core.trackShow(id, true)
        app.page = "chart"
    }
    function showMarker(index) {
        if (app.showMarker) { app.showMarker(index); return }
        core.markerShow(index, true)
        app.page = "chart"
    }

    onPickedChanged: { renaming = false; deleteAsked = false }
    onSectionChanged: { picked = ""; search = ""; exporting = false; searching = false }
    onVisibleChanged: {
        picked = ""
        exporting = false
        placesFor = ""
        if (visible) countUse()
    }
    Component.onCompleted: {
        // A start page "storage/<section>" opens the page at that section.
        var start = app && app.startPage ? String(app.startPage) : ""
        if (start.indexOf("storage/") === 0) section = start.split("/")[1]
        importChoicesReset()
        showRows()
        if (visible) countUse()
    }

    // The space is counted again 1 s after the last of a run of changes, while shown.
    Timer { id: useTimer; interval: 1000; onTriggered: if (page.visible) page.countUse() }
    property alias useTimer: useTimer
    Connections {
        target: page.core
        ignoreUnknownSignals: true
        function onChartsChanged() { useTimer.restart() }
        function onSavedChanged() { useTimer.restart() }
    }

    // ---- export (and where files go)
    readonly property string exportName: "Tidelark " + section + " " + Rows.dateStamp(new Date())
    readonly property string fileExtension: section === "dashboards" ? ".tldash" : ".gpx"
    readonly property bool fileDialogs: app ? app.fileDialogs === true : false
    readonly property bool canTransfer: !fileDialogs || pickerLoader.status === Loader.Ready

    function toggle(key) {
        chosen = isChosen(key) ? chosen.filter(function (k) { return k !== key }) : chosen.concat([key])
    }
    function startExport() {
        picked = ""
        exporting = true
        chosen = sectionKeys
    }
    // The ticked dashboards, as the export takes them (the bridge splits the other ticked keys).
    function chosenDashboards() {
        if (section !== "dashboards") return []
        var ids = Rows.keySet(chosen.filter(function (k) { return k.startsWith("dashboard:") })
                                    .map(function (k) { return k.slice("dashboard:".length) }))
        return dashRows.filter(function (d) { return ids[String(d.id)] === true }).map(function (d) {
            var copy = JSON.parse(JSON.stringify(d))
            delete copy.made
            return copy
        })
    }
    function exportChosen(file) {
        core.exportTo(file, chosen, chosenDashboards())
        exporting = false
    }
    function exportPick() {
        if (fileDialogs) {
            if (!pickerLoader.item) return
            pickerLoader.item.dashboards = section === "dashboards"
            pickerLoader.item.save(core.transferFolder(), exportName + fileExtension)
        } else {
            placesFor = "export"
        }
    }
    function importPick() {
        if (fileDialogs) {
            if (!pickerLoader.item) return
            pickerLoader.item.dashboards = section === "dashboards"
            pickerLoader.item.open(core.transferFolder())
        } else {
            placesFor = "import"
        }
    }
    // The folder of a file URL, as a URL: made by QUrl, never by cutting the text.
    function folderOf(file) { return core.folderOfUrl(file) }

    // Tests put a stand-in in the system dialogs' place.
    property url pickerSource: "FilePicker.qml"
    Loader {
        id: pickerLoader
        active: page.fileDialogs
        source: page.pickerSource
        onLoaded: item.core = page.core
    }
    property alias pickerLoader: pickerLoader
    Connections {
        target: pickerLoader.item
        ignoreUnknownSignals: true
        function onSaveChosen(file) {
            page.core.setTransferFolder(page.folderOf(file))
            page.exportChosen(file)
        }
        function onOpenChosen(file) {
            page.core.setTransferFolder(page.folderOf(file))
            page.core.importRead(file)
        }
    }

    // ---- import
    readonly property var importFile: core && core.importFile ? core.importFile : ({})
    readonly property bool importing: importFile.file_name !== undefined
    property var importChosen: []
    readonly property var importChosenSet: Rows.keySet(importChosen)
    property string importNote: ""
    property string importSeen: ""
    readonly property var importItems: importing && importFile[section] ? Rows.plain(importFile[section]) : []
    readonly property var importKeys: importing ? Rows.addable(importFile, kind) : []
    readonly property var importKeySet: Rows.keySet(importKeys)
    readonly property var importTicked: importChosen.filter(function (k) { return importKeySet[k] === true })
    onImportFileChanged: importChoicesReset()

    function addable(f, what) { return Rows.addable(f, what) }
    function importChoicesReset() {
        var f = core && core.importFile ? core.importFile : ({})
        var seen = f.file_name !== undefined ? JSON.stringify(f) : ""
        if (seen === importSeen) return
        importSeen = seen
        if (seen !== "")
            importChosen = Rows.addable(f, "route").concat(Rows.addable(f, "track"), Rows.addable(f, "marker"),
                                                           Rows.addable(f, "dashboard"))
    }
    function importFlip(key) {
        importChosen = importChosenSet[key] === true ? importChosen.filter(function (k) { return k !== key })
                                                     : importChosen.concat([key])
    }
    function importTickAll(keys) {
        var prefix = kind + ":"
        importChosen = importChosen.filter(function (k) { return k.indexOf(prefix) !== 0 }).concat(keys)
    }
    function importAdd() {
        function of(what) {
            return importTicked.filter(function (k) { return k.indexOf(what + ":") === 0 })
                               .map(function (k) { return Number(k.slice(what.length + 1)) })
        }
        if (section === "dashboards") {
            if (!dashboards || !dashboards.importDashes) return
            var list = importFile.dashboards || []
            var r = dashboards.importDashes(of("dashboard").map(function (i) { return list[i] }))
            importNote = r && r.skipped > 0
                ? "Added " + counted(r.added, "dashboard") + ". There's room for " + Rows.MOST_DASHBOARDS + " dashboards: "
                  + counted(r.skipped, "dashboard") + " couldn't be added."
                : ""
            core.importClose()
        } else {
            core.importAdd(of("route"), of("track"), of("marker"), Rows.utcOffsetMin(new Date()))
        }
    }

    // ---- the places list (where there are no system file dialogs)
    property string placesFor: ""
    onPlacesForChanged: if (core) core.placesWatch(placesFor !== "")
    readonly property var places: placesFor !== "" && core && core.places ? core.places : ({})
    readonly property var placeList: places.places ? places.places : []
    readonly property var placeOpen: {
        for (var i = 0; i < placeList.length; ++i) if (placeList[i].id === places.open) return placeList[i]
        return null
    }
    readonly property bool hasDrive: placeList.some(function (p) { return p.kind !== "device" })
    readonly property string placeWhere: {
        if (!placeOpen) return ""
        var folder = places.folder ? String(places.folder) : ""
        return Rows.placeName(placeOpen) + (folder !== "" ? " / " + folder.split("/").join(" / ") : "")
    }
    readonly property var placeFiles: {
        var end = section === "dashboards" ? ".tldash" : ".gpx"
        return (places.files || []).filter(function (f) {
            var n = String(f.name).toLowerCase()
            return n.length >= end.length && n.slice(-end.length) === end
        })
    }
    function placeName(p) { return Rows.placeName(p) }
    function rememberFolder() {
        if (places.open === "device" && places.path) core.setSetting("files.folder", String(places.path))
    }
    function placeRead(path) {
        rememberFolder()
        core.importReadPath(path)
        placesFor = ""
    }
    function placeExport() {
        rememberFolder()
        core.placeExport(exportName, chosen, chosenDashboards())
        exporting = false
        placesFor = ""
    }

    // ---- loading or clearing a route that has changes
    property var routePending: null
    // After "Save": the action waits for the save to be seen done; a failed save keeps the
    // route on the chart as it is and the dialog open with the reason.
    property bool routeSaving: false
    property bool routeSaveFailed: false
    property string saveErrorBefore: ""
    // The reason a save failed; also the same reason left from an earlier try, since a second
    // failure with the same words changes nothing in the core's state.
    readonly property string routeSaveError: {
        var e = core && core.savedError ? String(core.savedError) : ""
        if (e.indexOf("Couldn't save the route: ") !== 0) return ""
        return routeSaveFailed || (routeSaving && e === saveErrorBefore) ? e : ""
    }
    function routeAct(what) {
        if (core.routeUnsaved === true && wps.length > 0) {
            routeDialog.name = linkedRoute ? "" : String(core.routeSuggestedName || "")
            routeSaving = false
            routeSaveFailed = false
            routePending = what
        } else {
            routeDo(what)
        }
    }
    function routeDo(what) {
        routePending = null
        routeSaving = false
        routeSaveFailed = false
        routeDialog.dropFocus()
        app.selectedWp = -1
        if (what.action === "load") core.routeOpen(what.id)
        else core.routeClear()
        picked = ""
    }
    function routeSaveThenDo() {
        if (routeSaving && routeSaveError === "") return
        var name = routeDialog.name.trim()
        if (!linkedRoute && name === "") return
        saveErrorBefore = core.savedError ? String(core.savedError) : ""
        routeSaving = true
        routeSaveFailed = false
        core.routeSave(Rows.utcOffsetMin(new Date()), linkedRoute ? "" : name)
    }
    Connections {
        target: page.core
        ignoreUnknownSignals: true
        function onSavedChanged() {
            if (!page.routePending || !page.routeSaving) return
            var error = String(page.core.savedError || "")
            if (page.core.routeUnsaved !== true) {
                page.routeDo(page.routePending)
            } else if (error.indexOf("Couldn't save the route: ") === 0 && error !== page.saveErrorBefore) {
                page.routeSaving = false
                page.routeSaveFailed = true
            }
        }
    }

    // ---- what is kept while the page is let go out of sight (see HostedPages); the section
    // first, as choosing one clears the search
    readonly property bool holding: routePending !== null
    readonly property var kept: ["section", "searching", "search", "sortBy", "sortUp", "chartSortBy", "chartSortUp",
                                 "chosen", "importSeen", "importChosen", "importNote"]
    function memo() {
        var m = { contentY: listArea.contentY }
        for (var k of kept) m[k] = page[k]
        return m
    }
    function restore(m) {
        for (var k of kept) page[k] = m[k]
        listArea.contentY = m.contentY
    }

    // ---- what the page shows
    // Taps and the wheel stay on the page, off the chart under it.
    MouseArea { anchors.fill: parent; z: -1; onWheel: (w) => w.accepted = true }
    SectionList { id: sectionList; page: page }
    property alias sectionList: sectionList
    property alias tickAll: tickAll
    // Only the rows in sight are made: a list of thousands opens and scrolls as one of ten.
    readonly property real listWidth: Math.min(640, listArea.width - 48)
    // The rows' kind is given to the view before the rows: a view given another kind over rows
    // already made makes them all anew (three times over, as it lays them out again).
    function showRows() {
        var kind = section === "tracks" ? trackRow : section === "markers" ? markerRow : routeRow
        if (listArea.delegate !== kind) {
            listArea.model = []
            listArea.delegate = kind
        }
        listArea.model = Rows.slots(listRows)
    }
    onListRowsChanged: showRows()
    // (the rows have a member "page" of their own)
    Component { id: routeRow; SavedRouteRow { page: listArea.storagePage } }
    Component { id: trackRow; SavedTrackRow { page: listArea.storagePage } }
    Component { id: markerRow; SavedMarkerRow { page: listArea.storagePage } }
    Item {
        id: listClip
        x: sectionList.width
        width: page.width - x
        height: page.height
        clip: true
        ListView {
            id: listArea
            anchors.fill: parent
            topMargin: listTop.height
            boundsBehavior: Flickable.StopAtBounds
            spacing: 10
            readonly property var storagePage: page
            // (model and delegate set by showRows)
            footer: Column {
                x: 24
                width: page.listWidth
                bottomPadding: 16
                spacing: 10
                property alias dashList: dashList
                DashboardList { id: dashList; page: listArea.storagePage }
                ChartTitleList { page: listArea.storagePage }
            }
        }
        // The title, the buttons and the notes over the list, moved with it: beside the list rather
        // than its header, as the list gives its current row the focus (the search field's) whenever
        // its rows change.
        Column {
            id: listTop
            x: 24
            y: listArea.originY - listArea.topMargin - listArea.contentY
            width: page.listWidth
            topPadding: 16
            bottomPadding: 10
            spacing: 10
            property alias storageHeader: storageHeader
            Text {
                text: page.sectionTitle
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            StorageHeader { id: storageHeader; page: page }
            Text {
                visible: page.core && String(page.core.savedError || "") !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: page.core ? String(page.core.savedError || "") : ""
                font.pixelSize: 15
                color: Theme.c("#b42318")
                textFormat: Text.PlainText
            }
            Note {
                visible: page.sectionTotal > 0 && page.sectionShown === 0 && page.search !== ""
                text: "No " + page.section + " named like \u201c" + page.search.trim() + "\u201d."
            }
            TickAll {
                id: tickAll
                visible: page.exporting && page.sectionKeys.length > 0
                onRight: true
                text: "All " + page.section + (page.search.trim() !== "" ? " shown" : "")
                keys: page.sectionKeys
                tickedSet: page.chosenSet
                tickedAll: page.allShownChosen
                onToggled: (keys) => page.chosen = keys
            }
            SavedListNotes { page: page }
        }
    }
    property alias listArea: listArea
    property alias header: storageHeader
    readonly property var dashList: listArea.footerItem ? listArea.footerItem.dashList : null

    RouteSaveDialog { id: routeDialog; page: page }
    property alias routeDialog: routeDialog
    ImportPanel { id: importPanel; page: page }
    property alias importPanel: importPanel
    PlacesPanel { id: placesPanel; page: page }
    property alias placesPanel: placesPanel
}
