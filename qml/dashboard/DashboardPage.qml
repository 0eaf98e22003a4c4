import QtQuick
import QtQuick.Window
import Navorin
import "../js/DashLayout.js" as L
import "../js/DashValues.js" as V
import "../js/SkyZones.js" as Z
import "../js/EngineArt.js" as Engine

// The Dashboard page: the user's dashboards one at a time, each a grid of cells of about 1 cm
// holding tiles. Locked it shows values; unlocked (the padlock) its tiles are moved, resized,
// added and removed, and every change is saved at once as the whole list of dashboards.
Item {
    id: page
    required property var window
    readonly property var core: window ? window.core : null
    readonly property bool shown: visible

    // The clock the page times with: monotonic where the core gives one, so that a change of the
    // wall clock neither freezes a graph nor makes it spin. Tests put their own in its place.
    property var clockMs: function () { return page.core && page.core.monotonicMs ? page.core.monotonicMs() : Date.now() }

    // ---- settings, with the page's own writes kept until the core's state echoes them (DashSettings.qml)
    readonly property var settings: core && core.settings ? core.settings : ({})
    DashSettings { id: dashSettings; page: page }
    property alias pending: dashSettings.pending
    function canonical(v) { return dashSettings.canonical(v) }
    function setting(key, fallback) { return dashSettings.setting(key, fallback) }
    function writeSetting(key, value) { dashSettings.writeSetting(key, value) }
    function settle() { dashSettings.settle() }

    // ---- the user's units
    readonly property bool fahrenheit: setting("units.temperature") === "fahrenheit"
    readonly property var units: ({
        speed: window.speedU, depth: window.depthU, distance: window.distanceU, fuel: window.fuelU, fahrenheit: fahrenheit
    })
    function valueText(v) { return V.valueText(v, units) }
    function unitConv(kind) { return V.unitConv(kind, units) }
    function shownOf(kind, si) { return V.shownOf(kind, si, units) }
    function siOf(kind, shown) { return V.siOf(kind, shown, units) }
    function gaugeStart(path, kind, now) { return V.gaugeStart(path, kind, now) }
    function rangeLine(v, which) { return V.rangeLine(v, which, units) }
    function barsOf(paths, labels, limitOf, values) { return V.barsOf(paths, labels, limitOf, values, shortLabels, units) }
    function nameOf(path) { return L.nameFromPath(path) }
    function valueOf(path, values) { return values === undefined ? shownByPath[path] || null : V.find(values, path) }

    // ---- what the Default dashboard is made from
    // The core's list turned into script objects once a poll: read straight from the core, every
    // tile's every look-up would convert the whole list again. Only while the page is shown: a
    // hidden page's tiles would run all their bindings ten times a second for nobody. Shown again,
    // it takes the newest list at once, before its next frame is drawn.
    property var coreValues: []
    function freshValues() {
        var list = core && core.boatValues ? core.boatValues : []
        var out = new Array(list.length)
        for (var i = 0; i < list.length; i++) out[i] = list[i]
        return out
    }
    function takeValues() { coreValues = freshValues() }
    // The values and the sky, as the page is made, given another core or shown again.
    function takeCore() { takeValues(); takeSky() }
    Connections {
        target: page.shown ? page.core : null
        ignoreUnknownSignals: true
        function onBoatValuesChanged() { page.takeValues() }
        function onSkyChanged() { page.takeSky() }
    }
    onCoreChanged: takeCore()
    // The shown values by path, for the tiles' look-ups (the first of a path, as a search finds);
    // no prototype, so a path such as "constructor" finds nothing it was not given.
    readonly property var shownByPath: {
        var m = Object.create(null)
        for (var i = 0; i < boatValues.length; i++) {
            var v = boatValues[i]
            if (v && typeof v.path === "string" && !(v.path in m)) m[v.path] = v
        }
        return m
    }
    // The kept names and paths of the values (DashValueNames.qml).
    DashValueNames { id: valueNaming; page: page }
    readonly property alias boatPathsKept: valueNaming.boatPathsKept
    readonly property alias boatNamesKept: valueNaming.boatNamesKept
    readonly property alias boatShortsKept: valueNaming.boatShortsKept
    readonly property alias valueNames: valueNaming.valueNames
    readonly property alias valueShorts: valueNaming.valueShorts
    readonly property alias boatPathList: valueNaming.boatPathList
    readonly property alias valueKinds: valueNaming.valueKinds
    function keepNames() { valueNaming.keepNames() }

    // ---- the dashboards
    readonly property var storedList: setting("dashboards.list")
    readonly property var saved: storedList && typeof storedList === "object" && typeof storedList.length === "number"
                                 ? JSON.parse(JSON.stringify(storedList)) : []
    // The built-in pair carry no style, so their grid is the one of the usual gap (which keeps
    // the Default's own grid from depending on the shown dashboard's style).
    readonly property var builtInGrid: L.grid(Math.max(1, width - 6), Math.max(1, height - 6), pxPerMm)
    readonly property var allDashes: saved.length > 0 ? saved
        : [L.makeDefault(builtInGrid.cols, builtInGrid.rows, boatPathsKept, boatNamesKept, boatShortsKept), L.anchoringDashboard()]
    readonly property var dashes: {
        var d = allDashes.filter(function (x) { return x.hidden !== true })
        return d.length > 0 ? d : allDashes
    }
    property string currentId: String(setting("dashboards.shown"))
    readonly property int index: {
        for (var i = 0; i < dashes.length; i++) if (dashes[i].id === currentId) return i
        return 0
    }
    readonly property var dash: dashes.length > 0 ? dashes[index] : null

    function saveDashList(list) {
        var out = list.map(function (d) { var c = JSON.parse(JSON.stringify(d)); delete c.made; return c })
        writeSetting("dashboards.list", out)
    }
    function saveDash(d) {
        var list = allDashes.slice(), found = false
        for (var i = 0; i < list.length; i++) if (list[i].id === d.id) { list[i] = d; found = true }
        if (!found) list.push(d)
        saveDashList(list)
    }
    function setShown(id) { currentId = id; writeSetting("dashboards.shown", id) }
    function show(i) {
        var n = dashes.length
        if (n === 0) return
        setShown(dashes[((i % n) + n) % n].id)
    }
    function saveTiles(newTiles) {
        if (!dash) return
        saveDash(L.withTiles(dash, grid.cols, grid.rows, newTiles))
    }
    function changeTile(id, change) {
        saveTiles(tiles.map(function (t) {
            if (t.id !== id) return t
            var c = L.copyTile(t)
            for (var k in change) c[k] = change[k]
            return c
        }))
    }
    function removeTile(id) { saveTiles(tiles.filter(function (t) { return t.id !== id })) }
    function addTile(type, x, y, extra) {
        extra = extra || {}
        var p = L.placeNew(tiles, grid.cols, grid.rows, type, extra.shape, x, y)
        if (!p) return ""
        var t = { id: L.newTileId(tiles), type: type, x: p.x, y: p.y, w: p.w, h: p.h }
        for (var k in extra) t[k] = extra[k]
        saveTiles(tiles.concat([t]))
        return t.id
    }
    function fitsAt(type, x, y) { return L.fits(tiles, grid.cols, grid.rows, type, x, y) }
    function newDashboard(withTiles) {
        var id = L.newDashId(saved)
        var n = allDashes.length + 1
        var names = allDashes.map(function (d) { return d.name })
        while (names.indexOf("Dashboard " + n) >= 0) n++
        var d = withTiles ? L.makeDefault(screenGrid.cols, screenGrid.rows, boatPathsKept, boatNamesKept, boatShortsKept)
                          : { layouts: [{ cols: screenGrid.cols, rows: screenGrid.rows, tiles: [] }] }
        d.id = id
        d.name = "Dashboard " + n
        delete d.made
        delete d.style
        saveDashList(allDashes.concat([d]))
        setShown(id)
    }
    function moveDash(id, by) { saveDashList(L.moved(allDashes, id, by)) }
    function renameDash(id, name) {
        var n = String(name || "").trim().slice(0, 40)
        if (n === "") return
        saveDashList(allDashes.map(function (d) {
            if (d.id !== id) return d
            var c = JSON.parse(JSON.stringify(d)); c.name = n; return c
        }))
    }
    function deleteDash(id) {
        var rest = allDashes.filter(function (d) { return d.id !== id })
        var wasShown = dash && dash.id === id
        saveDashList(rest)
        if (wasShown) {
            var open = rest.filter(function (d) { return d.hidden !== true })
            currentId = open.length ? open[0].id : rest.length ? rest[0].id : ""
        }
        if (rest.length === 0) editing = false
    }
    function hideDash(id, hidden) {
        var before = allDashes
        var wasShown = dash && dash.id === id
        saveDashList(before.map(function (d) {
            if (d.id !== id) return d
            var c = JSON.parse(JSON.stringify(d))
            if (hidden) c.hidden = true; else delete c.hidden
            return c
        }))
        if (hidden && wasShown) {
            var other = before.filter(function (d) { return d.hidden !== true && d.id !== id })
            if (other.length) setShown(other[0].id)
        }
    }
    function importDashes(list) {
        var r = L.withImported(allDashes, list)
        if (r.added > 0) saveDashList(r.list)
        return r
    }
    function showDash(id) { setShown(id); window.page = "dashboard" }

    // ---- the style of the dashboard shown
    readonly property var style: dash && dash.style && typeof dash.style === "object" ? dash.style : ({})
    readonly property string tilePalette: style.colors === "dark" && Theme.palette === "day" ? "dusk" : Theme.palette
    readonly property bool shortLabels: style.labels === "short"
    readonly property string tileLayout: style.layout === "far" ? "far" : "standard"
    function alignOf(a) { return a === "left" || a === "right" ? a : "center" }
    readonly property string labelAlign: alignOf(style.labelAlign)
    readonly property string valueAlign: alignOf(style.valueAlign)
    property var styleDragged: null
    function styleNumber(key, otherwise, low, high) {
        if (styleDragged && styleDragged.key === key) return styleDragged.value
        var v = style[key]
        return typeof v === "number" && isFinite(v) ? Math.max(low, Math.min(high, v)) : otherwise
    }
    readonly property var tileNumbers: [
        { key: "gap", title: "Space between tiles", otherwise: 6, low: 0, high: 36 },
        { key: "border", title: "Border", otherwise: 1, low: 0, high: 6 },
        { key: "radius", title: "Rounded corners", otherwise: 10, low: 0, high: 30 }
    ]
    readonly property real tileGap: styleNumber("gap", 6, 0, 36)
    readonly property real tileBorder: styleNumber("border", 1, 0, 6)
    readonly property real tileRadius: styleNumber("radius", 10, 0, 30)
    readonly property bool backgroundAsTiles: style.background === "tiles"
    readonly property color backgroundColor: Theme.at(backgroundAsTiles ? "#ffffff" : "#e6eaee", tilePalette, false)
    // The faces' own colour. A host that leaves the page's colour to the window's clear
    // (paintsBackground false) clears to the faces' colour instead while only that clear lies
    // under the tiles: the board then leaves the faces to the clear and paints the page's colour
    // around them, and software GL is spared a fill of the whole window in every frame. Not over
    // a picture, the cell lines of editing, the empty dashboard's words or a zoomed board.
    readonly property color faceColour: Theme.at("#ffffff", tilePalette, false)
    readonly property bool facesOnClear: !paintsBackground && !backgroundPicture && !editing && tiles.length > 0
    readonly property bool clearIsFaces: facesOnClear && board.faceBoard.clearsFaces
    readonly property color clearColour: clearIsFaces ? faceColour : backgroundColor
    property alias faceBoard: board.faceBoard
    function labelFor(h) { return tileLayout === "far" ? Math.max(16, Math.min(56, h * 0.18)) : Math.max(13, Math.min(40, h * 0.14)) }
    function setStyles(change) {
        if (!dash) return
        var d = JSON.parse(JSON.stringify(dash))
        var s = d.style && typeof d.style === "object" ? d.style : {}
        for (var k in change) s[k] = change[k]
        d.style = s
        delete d.made
        saveDash(d)
    }
    function setStyle(key, value) { var c = {}; c[key] = value; setStyles(c) }
    readonly property bool backgroundPicture: style.background === "picture" && typeof style.picture === "string" && style.picture !== ""
    readonly property var backgroundFrame: frameOf(style.picture_frame, 1)
    property string styleTab: "colors"
    property string pictureFor: ""
    function frameOf(f, zoom) {
        var whole = f && typeof f === "object" && f.length === 3
            && [0, 1, 2].every(function (i) { return typeof f[i] === "number" && isFinite(f[i]) })
        if (!whole) return [zoom ? zoom : 0, 0.5, 0.5]
        return [Math.max(0, Math.min(5, f[0])), Math.max(0, Math.min(1, f[1])), Math.max(0, Math.min(1, f[2]))]
    }
    // Only a name the core keeps pictures under (its SHA-256, or the 16 digits of pictures kept
    // before): an imported list may name any path.
    function pictureUrl(name) {
        var dir = core && core.picturesDir ? String(core.picturesDir) : ""
        if (!name || dir === "" || !/^([0-9a-f]{16}|[0-9a-f]{64})\.[a-z]{3,4}$/.test(String(name))) return ""
        var p = (dir + "/" + name).replace(/\\/g, "/")
        if (p.charAt(0) === "/") p = p.substring(1)
        return "file:///" + p
    }
    function pictureChosen(name) {
        if (pictureFor === "background") setStyles({ picture: name, background: "picture", picture_frame: null })
        else if (tileDraft && tileDraft.type === "image") { setDraft("picture", name); setDraft("frame", null) }
        else if (pictureFor !== "" && tiles.some(function (t) { return t.id === pictureFor }))
            changeTile(pictureFor, { picture: name, frame: null })
        pictureFor = ""
    }
    readonly property var picturePicker: dialogs ? dialogs.picturePicker : null
    // The picture chooser lives with the dialogs, which are made on first use.
    function pickPicture() {
        dialogHost.dialogsLoader.made = true
        dialogs.picturePicker.pick()
    }

    // ---- the board and its geometry (DashBoardGrid.qml)
    property alias pixelDensity: board.pixelDensity
    readonly property alias pxPerMm: board.pxPerMm
    readonly property alias pad: board.pad
    readonly property alias screenGrid: board.screenGrid
    readonly property alias stretched: board.stretched
    readonly property alias grid: board.grid
    readonly property alias oversized: board.oversized
    readonly property alias offsets: board.offsets
    readonly property alias offset: board.offset
    readonly property alias editBarHeight: board.editBarHeight
    function setOffset(x, y) { board.setOffset(x, y) }
    readonly property alias handleSize: board.handleSize
    readonly property alias handleInset: board.handleInset
    readonly property alias handleReach: board.handleReach
    function handleCorner(w, h) { return board.handleCorner(w, h) }
    readonly property alias handleCover: board.handleCover
    readonly property alias removeCover: board.removeCover
    readonly property var layout: L.layoutOf(dash)
    readonly property var tiles: layout && layout.tiles && layout.tiles.length !== undefined ? layout.tiles.map(L.copyTile) : []
    readonly property bool notNow: window.timeShifted === true
    readonly property var boatValues: notNow ? [] : coreValues
    property string timeDashId: ""
    readonly property var addTitles: L.ADD_TITLES
    // The looks pictured on the Add dialog's value cards: [picture type, look].
    readonly property var addLooks: ({
        number: [["gauge", ""], ["gauge", "half"], ["gauge", "dial"], ["gauge", "graph"]],
        percent: [["percent", "none"], ["percent", "bar"], ["percent", "ring"]],
        bars: [["bars", "vertical"], ["bars", "horizontal"]]
    })
    function tileTitle(t) {
        if (!t) return ""
        if (t.label) return t.label
        if (t.name) return t.name
        if (addTitles[t.type]) return addTitles[t.type]
        return t.type === "welcome" ? "Getting started" : ""
    }

    // ---- the tile model
    ListModel { id: tileModel }
    property alias tileModel: tileModel
    DashTileRows { id: tileRows; page: page; model: tileModel }
    function syncTiles() { tileRows.sync() }
    onTilesChanged: syncTiles()
    onDashChanged: {
        chartTouched = false
        syncTiles()
        if (dash && dash.id !== timeDashId) {
            var first = timeDashId === ""
            timeDashId = dash.id
            if (!first && window.timeShifted) window.setTimeOffset(0)
        }
    }
    Component.onCompleted: { takeCore(); keepNames(); syncTiles() }

    // ---- modes: locked, editing, resetting lows and highs
    property bool editing: false
    property bool controlsShown: false
    property bool lockHint: false
    property bool resetting: false
    property var resetAsk: null
    readonly property var rangeTiles: tiles.filter(function (t) {
        return (t.type === "number" || t.type === "percent") && !!t.minmax
    })
    property var testParts: []
    // Dialog flags (the dialogs themselves follow their flags).
    property bool choosingValue: false
    property var tileDraft: null
    property var addAt: null
    property string configuring: ""
    property bool renameOpen: false
    property bool removeAsked: false
    property bool newAsked: false
    property bool styleOpen: false
    property bool viewPicking: false
    property bool zonePicking: false
    // The anchor's dialogs close only on their own buttons, never with the others.
    property bool anchorTyping: false
    property string anchorTypeError: ""
    property bool raiseAsked: false
    property var anchorAdjusting: null
    readonly property bool dialogOpen: choosingValue || tileDraft !== null || addAt !== null || configuring !== ""
                                       || renameOpen || removeAsked || newAsked || styleOpen || viewPicking || resetAsk !== null
                                       || zonePicking || anchorTyping || raiseAsked || anchorAdjusting !== null
                                       || boatDelegates.dialogOpen
    function closeDialogs() {
        choosingValue = false
        tileDraft = null
        addAt = null
        configuring = ""
        renameOpen = false
        removeAsked = false
        newAsked = false
        styleOpen = false
        viewPicking = false
        resetAsk = null
        zonePicking = false
    }
    function poke() {
        if (editing) return
        controlsShown = true
        controlsTimer.restart()
    }
    function showLock() { lockHint = true; poke() }
    onShownChanged: {
        if (shown) takeCore()
        else { editing = false; controlsShown = false; resetting = false; closeDialogs() }
    }
    onEditingChanged: { controlsShown = false; resetting = false; closeDialogs() }
    onControlsShownChanged: { if (!controlsShown) lockHint = false; window.dashControlsUp = controlsShown }
    onRangeTilesChanged: if (rangeTiles.length === 0) resetting = false
    Timer {
        id: controlsTimer
        interval: page.lockHint ? 12000 : 4000
        onTriggered: page.controlsShown = false
    }
    property alias controlsTimer: controlsTimer
    // ---- editing the board and adding a tile (DashEditing.qml)
    DashEditing { id: dashEditing; page: page }
    property alias addCategory: dashEditing.addCategory
    readonly property alias addOpen: dashEditing.addOpen
    function addWhy(type) { return dashEditing.addWhy(type) }
    function valueCount(type) { return dashEditing.valueCount(type) }
    function addKind(type) { return dashEditing.addKind(type) }
    property alias wanted: dashEditing.wanted
    readonly property alias wantedFree: dashEditing.wantedFree
    function fingerAt(handler) { return dashEditing.fingerAt(handler) }
    function fingerFrom(handler) { return dashEditing.fingerFrom(handler) }
    function want(id, kind, x, y, w, h) { return dashEditing.want(id, kind, x, y, w, h) }
    function dropWanted(id, kind) { return dashEditing.dropWanted(id, kind) }
    function boardTapped(p) { return dashEditing.boardTapped(p) }
    onAddAtChanged: addCategory = ""

    // ---- chart tiles: the one in use is the chart the window serves on this page
    property var chartBoxes: []
    readonly property var dashChartBoxes: chartBoxes.filter(function (b) {
        return b && b.tile && dash && b.tile.key === dash.id + "/" + b.tile.tid
    })
    property string activeChartTid: ""
    readonly property var chartBox: {
        var l = dashChartBoxes
        for (var i = 0; i < l.length; i++) if (l[i].tile.tid === activeChartTid) return l[i]
        return l.length ? l[0] : null
    }
    readonly property var chartView: chartBox ? chartBox.chart : null
    readonly property var chartTiles: dashChartBoxes.map(function (b) { return b.chart })
    readonly property rect chartRect: {
        var c = chartView
        if (!c || !window.contentItem) return Qt.rect(0, 0, 0, 0)
        void c.x; void c.y; void c.width; void c.height; void board.x; void board.y; void boardView.contentX; void boardView.contentY
        void page.x; void page.y; void page.width; void page.height; void chartBox.x; void chartBox.y
        var a = c.mapToItem(window.contentItem, 0, 0), b = c.mapToItem(window.contentItem, c.width, c.height)
        return Qt.rect(a.x, a.y, b.x - a.x, b.y - a.y)
    }
    function chartBoxOf(tid) { return dashChartBoxes.filter(function (b) { return b.tile.tid === tid })[0] || null }
    function setChartLayer(key, value) {
        var c = chartView
        if (!c) return
        var own = null
        try { own = JSON.parse(chartBox.tile.layers) } catch (e) { own = null }
        if (!own || typeof own !== "object")
            own = { ais: c.shipsLayerOn, tides: c.tidesLayerOn, currents: c.currentsLayerOn, wind: c.windLayerOn,
                    wind_style: c.windStyle, wind_drawn: c.windDrawn }
        own[key] = value
        changeTile(chartBox.tile.tid, { layers: own })
    }
    // ---- the tile draft (DashTileDraft.qml)
    DashTileDraft { id: tileDraftState; page: page }
    readonly property alias valueFor: tileDraftState.valueFor
    readonly property alias simpleTiles: tileDraftState.simpleTiles
    readonly property alias draftPercent: tileDraftState.draftPercent
    readonly property alias draftDirection: tileDraftState.draftDirection
    readonly property alias draftBars: tileDraftState.draftBars
    readonly property alias draftEngine: tileDraftState.draftEngine
    readonly property alias draftBattery: tileDraftState.draftBattery
    readonly property alias draftText: tileDraftState.draftText
    readonly property alias draftImage: tileDraftState.draftImage
    readonly property alias draftEta: tileDraftState.draftEta
    readonly property alias draftTimer: tileDraftState.draftTimer
    readonly property alias draftRangeable: tileDraftState.draftRangeable
    readonly property alias draftGaugeable: tileDraftState.draftGaugeable
    readonly property alias draftNeedle: tileDraftState.draftNeedle
    readonly property alias draftFixed: tileDraftState.draftFixed
    readonly property alias draftAspect: tileDraftState.draftAspect
    readonly property alias anchorU: tileDraftState.anchorU
    readonly property alias anchorFeet: tileDraftState.anchorFeet
    function num(v) { return tileDraftState.num(v) }
    function has(o, k) { return tileDraftState.has(o, k) }
    function setDraft(key, value) { return tileDraftState.setDraft(key, value) }
    function startDraft(type) { return tileDraftState.startDraft(type) }
    function chooseUnit(kind, id) { return tileDraftState.chooseUnit(kind, id) }
    function togglePart(id) { return tileDraftState.togglePart(id) }
    function limitFor(path) { return tileDraftState.limitFor(path) }
    function valuePicked(row) { return tileDraftState.valuePicked(row) }
    function openTile(id) { return tileDraftState.openTile(id) }
    function cancelDraft() { return tileDraftState.cancelDraft() }
    readonly property alias remembered: tileDraftState.remembered
    function remember(key, answers) { return tileDraftState.remember(key, answers) }
    property alias saving: tileDraftState.saving
    property alias saveRefusal: tileDraftState.saveRefusal
    function saveDraft() { return tileDraftState.saveDraft() }
    readonly property alias draftScale: tileDraftState.draftScale
    function bandColour(c) { return tileDraftState.bandColour(c) }
    function setBand(i, key, value) { return tileDraftState.setBand(i, key, value) }
    function removeBand(i) { return tileDraftState.removeBand(i) }
    function addBand() { return tileDraftState.addBand() }
    function isSet(v) { return tileDraftState.isSet(v) }
    function unitName(kind, id) { return tileDraftState.unitName(kind, id) }
    function unitChoices(kind) { return tileDraftState.unitChoices(kind) }
    function partChoices() { return tileDraftState.partChoices() }
    readonly property alias alsoChoices: tileDraftState.alsoChoices
    property alias barEdit: tileDraftState.barEdit
    function removeBar(path) { return tileDraftState.removeBar(path) }
    function editBar(path) { return tileDraftState.editBar(path) }
    function setBarEdit(key, value) { return tileDraftState.setBarEdit(key, value) }
    function saveBarEdit() { return tileDraftState.saveBarEdit() }
    function fullNameOf(path) { return tileDraftState.fullNameOf(path) }
    function barName(path) { return tileDraftState.barName(path) }
    readonly property alias draftSample: tileDraftState.draftSample
    property alias valueSearch: tileDraftState.valueSearch
    property alias valueSort: tileDraftState.valueSort
    readonly property alias signalkNames: tileDraftState.signalkNames
    readonly property alias valueRows: tileDraftState.valueRows
    function pickValue(row) { return tileDraftState.pickValue(row) }
    function leaveValueList() { return tileDraftState.leaveValueList() }
    function testOpen(parts) { return tileDraftState.testOpen(parts) }
    property alias testTimer: tileDraftState.testTimer
    onPendingChanged: tileDraftState.pendingChanged()
    function openRename() {
        dialogHost.dialogsLoader.made = true
        dialogs.openRename()
    }


    // ---- swiping (DashSwipe.qml); a finger on a chart tile holds it
    property bool chartTouched: false
    property alias swipe: swipeArea.swipe
    function slideTo(dir) { swipeArea.slideTo(dir) }

    // ---- what is drawn, bottom to top
    // A window that shows nothing else under the page clears to its colour instead: on software
    // GL a rectangle over the whole page costs about a millisecond a frame.
    property bool paintsBackground: true
    Rectangle { anchors.fill: parent; color: page.backgroundColor; visible: page.paintsBackground }
    StyleBackground { id: styleBackground; page: page; anchors.fill: parent }
    // Around the board, the page's colour where the window clears to the faces' (see faceColour).
    Item {
        id: padFrame
        anchors.fill: parent
        visible: page.clearIsFaces && !Qt.colorEqual(page.backgroundColor, page.faceColour)
        readonly property real l: Math.min(width, Math.max(0, board.x - boardView.contentX))
        readonly property real t: Math.min(height, Math.max(0, board.y - boardView.contentY))
        readonly property real r: Math.max(l, Math.min(width, board.x - boardView.contentX + board.width))
        readonly property real b: Math.max(t, Math.min(height, board.y - boardView.contentY + board.height))
        Rectangle { width: parent.width; height: padFrame.t; color: page.backgroundColor }
        Rectangle { y: padFrame.b; width: parent.width; height: parent.height - padFrame.b; color: page.backgroundColor }
        Rectangle { y: padFrame.t; width: padFrame.l; height: padFrame.b - padFrame.t; color: page.backgroundColor }
        Rectangle { x: padFrame.r; y: padFrame.t; width: parent.width - padFrame.r; height: padFrame.b - padFrame.t; color: page.backgroundColor }
    }
    property alias styleBackground: styleBackground
    DashSwipe { id: swipeArea; page: page }
    property alias swiper: swipeArea.swiper
    // The page's edge outside the board: the same as a tap on an empty spot.
    TapHandler {
        enabled: !page.dialogOpen && !page.editing
        onTapped: (point) => {
            var q = board.mapFromItem(page, point.position)
            if (swipeArea.onCard(point.position.x, point.position.y)
                    || (q.x >= 0 && q.y >= 0 && q.x < board.width && q.y < board.height)) return
            if (page.resetting) page.resetting = false
            else page.poke()
        }
    }
    // The board, in view as far as the page reaches (DashBoardView.qml).
    DashBoardView {
        id: boardView
        page: page
        board: board
        DashBoardGrid { id: board; page: page }
    }
    property alias boardView: boardView
    property alias board: board
    // The edges where more of the board lies (DashEdges.qml).
    DashEdges { id: edges; page: page; view: boardView }
    readonly property alias edgeCovers: edges.covers
    property alias tileRepeater: board.tileRepeater
    property alias overlays: board.overlays
    property alias handles: board.handles
    property alias dropTarget: board.dropTarget
    property alias slideOut: swipeArea.slideOut
    property alias slideIn: swipeArea.slideIn
    function askReset(tid) {
        var t = tiles.filter(function (x) { return x.id === tid })[0]
        if (!t) return
        var v = valueOf(t.path, coreValues)
        resetAsk = { path: t.path, name: t.label ? t.label : v && v.name ? v.name : nameOf(t.path) }
    }

    // ---- the graph history (GraphHistory.qml)
    GraphHistory { id: graphHistory; page: page }
    readonly property alias graphPoints: graphHistory.graphPoints
    readonly property alias graphEvery: graphHistory.graphEvery
    property alias history: graphHistory.history
    property alias historyTick: graphHistory.historyTick
    readonly property alias graphPaths: graphHistory.graphPaths
    readonly property alias historyBack: graphHistory.historyBack
    function sampleHistory() { graphHistory.sampleHistory() }

    // ---- the tile delegates
    ValueDelegates { id: valueDelegates; page: page }
    SkyDelegates { id: skyDelegates; page: page }
    BoatDelegates { id: boatDelegates; page: page }
    readonly property var drawsInside: ({ chart: true, number: true, percent: true, bars: true, wind: true, direction: true, position: true })
    function componentFor(type, shape) {
        var c = valueDelegates.componentFor(type, shape) || skyDelegates.componentFor(type, shape)
                || boatDelegates.componentFor(type, shape)
        if (c) return c
        if (type === "number" || type === "percent") return numberTile
        if (type === "chart") return chartTile
        return unbuiltTile
    }
    // The name of a value tile: its label, else the short name on a short-labelled dashboard,
    // else the full name.
    function valueName(tile, v) {
        if (!tile) return ""
        if (tile.tlabel) return tile.tlabel
        var full = v && v.name ? v.name : tile.tname ? tile.tname : nameOf(tile.path)
        var brief = v && v.short ? v.short : tile.tshort ? tile.tshort : L.USUAL_SHORT[tile.path] || ""
        return shortLabels && brief ? brief : full
    }
    // The same from the kept names, so that a tile's name is not worked out again at every poll.
    function tileName(tile) {
        if (!tile) return ""
        if (notNow || !(tile.path in valueNames)) return valueName(tile, null)
        return valueName(tile, { name: valueNames[tile.path], short: valueShorts[tile.path] })
    }
    Component {
        id: numberTile
        NumberTile {
            id: nt
            property var tile: null
            readonly property var warn: { try { return tile ? JSON.parse(tile.twarn) : null } catch (e) { return null } }
            value: tile ? page.valueOf(tile.path) : null
            path: tile ? tile.path : ""
            name: page.tileName(tile)
            shown: page.valueText(value)
            fraction: tile && tile.type === "percent" && value && typeof value.value === "number" ? Math.max(0, Math.min(1, value.value)) : -1
            limitSide: warn && warn.side ? String(warn.side) : ""
            limitLevel: warn && typeof warn.level === "number" ? warn.level : 0
            shape: tile && tile.tshape ? tile.tshape : "bar"
            rangeTexts: tile && tile.tminmax ? page.rangeLine(value, tile.tminmax) : []
            labelSize: page.labelFor(height)
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            valueAlign: page.valueAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }
    Component {
        id: chartTile
        DashChartTile { host: page }
    }
    Component {
        id: unbuiltTile
        UnbuiltTile {
            property var tile: null
            type: tile ? tile.type : ""
            known: L.TYPES.indexOf(type) >= 0
            title: tile ? (tile.tlabel || tile.tname || page.addTitles[tile.type] || tile.type) : ""
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    // ---- the controls overlay (locked; DashControls.qml)
    DashControls { id: controls; page: page }
    property alias controls: controls
    property alias lockButton: controls.lockButton
    property alias prevButton: controls.prevButton
    property alias nextButton: controls.nextButton
    property alias moveViewButton: controls.moveViewButton

    // ---- the edit bar (editing; DashEditBar.qml)
    DashEditBar { id: editBar; page: page }
    property alias editBarItem: editBar
    property alias doneButton: editBar.doneButton
    property alias editRow: editBar.editRow
    property alias editMoveView: editBar.editMoveView
    Text {
        visible: page.editing && page.tiles.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: page.editBarHeight + 24
        text: "Tap an empty space to add a tile."
        font.pixelSize: 17
        color: Theme.c("#5b6670")
    }
    // ---- the dialogs' hosting (DashDialogHost.qml)
    DashDialogHost { id: dialogHost; page: page }
    property alias setup: dialogHost.setup
    readonly property Item dialogs: dialogHost.dialogs
    readonly property Item chartSetup: dialogHost.chartSetup
    property alias zonePicker: dialogHost.zonePicker
    property alias moveView: dialogHost.moveView
    property alias anchorDialogs: dialogHost.anchorDialogs

    // ---- the core's sky, the sky tiles' time zones and the zone picker (js/SkyZones.js)
    // Taken, as the values are, only while the page is shown.
    property var sky: ({})
    function takeSky() { sky = core && core.sky ? core.sky : ({}) }
    readonly property bool hasSky: Z.has(sky)
    function two(n) { return Z.two(n) }
    function zoneOffsetAt(zone, unix) { return Z.offsetAt(zone, unix, sky, function (n, ms) { return core ? core.zoneOffset(n, ms) : null }) }
    function dayIn(zone, at) { return Z.dayWith(zoneOffsetAt(zone, at), at) }
    function skyTimeIn(kind, zone) {
        if (!hasSky) return NaN
        var d = dayIn(zone, sky.at)
        return L.eventIn(sky.events, kind, d[0], d[1])
    }
    function timeIn(zone, unix) {
        return Z.timeWith(isNaN(unix) ? NaN : zoneOffsetAt(zone, unix), unix,
                          function (h, m) { return window.hmText(h, m) }, function (u) { return window.timeOfDay(u) })
    }
    function dayNameIn(zone, unix) { return Z.dayNameWith(zoneOffsetAt(zone, unix), unix) }
    function utcText(offset) { return Z.utcText(offset) }
    function zoneLine(zone, unix) { return Z.zoneLineWith(zone, zoneOffsetAt(zone, unix)) }
    function zoneCity(zone) { return Z.zoneCity(zone) }
    function sunDay(zone) { return Z.sunDayWith(sky, hasSky ? dayIn(zone, sky.at) : [NaN, NaN]) }
    function openZonePicker(key) { dialogHost.zonePicker.open(key) }
    property alias zoneList: dialogHost.zoneList
    property alias zoneSearch: dialogHost.zoneSearch
    readonly property alias zoneRows: dialogHost.zoneRows
    property alias zonePickKey: dialogHost.zonePickKey
    function openAnchorTyping() { dialogHost.anchorDialogs.openTyping() }
    function saveAnchorTyping() { dialogHost.anchorDialogs.saveTyping() }
    function openAnchorAdjust() { dialogHost.anchorDialogs.openAdjust() }
    function nudgeAnchor(direction) { dialogHost.anchorDialogs.nudge(direction) }
    readonly property real anchorStepM: dialogHost.anchorDialogs.stepM
    readonly property var anchorSeenNow: dialogHost.anchorDialogs.seenNow
    readonly property var anchorSeenFrom: dialogHost.anchorDialogs.seenFrom
    readonly property string anchorMovedText: dialogHost.anchorDialogs.movedText
    function anchorSeen(lat, lon) { return dialogHost.anchorDialogs.seen(lat, lon) }
    function anchorLength(m) { return dialogHost.anchorDialogs.lengthText(m) }

    // Out of sight the page leaves the window; its tiles' shapes come back whole.
    ShapeRenewal {}
}
