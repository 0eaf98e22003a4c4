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
    clip: offset[0] !== 0 || offset[1] !== 0

    // The clock the page times with: monotonic where the core gives one, so that a change of the
    // wall clock neither freezes a graph nor makes it spin. Tests put their own in its place.
    property var clockMs: function () { return page.core && page.core.monotonicMs ? page.core.monotonicMs() : Date.now() }

    // ---- settings, with the page's own writes kept until the core's state echoes them
    readonly property var settings: core && core.settings ? core.settings : ({})
    // key → {value, text, since}: a value written and not yet seen back. A state poll that
    // arrives before the core applied the write would otherwise show the old value again.
    property var pending: ({})
    readonly property int pendingLimitMs: 5000
    function canonical(v) {
        if (v === null || v === undefined) return "null"
        if (Array.isArray(v) || (typeof v === "object" && v.length !== undefined && typeof v !== "string"))
            return "[" + Array.prototype.map.call(v, canonical).join(",") + "]"
        if (typeof v === "object") {
            var keys = Object.keys(v).sort()
            return "{" + keys.map(function (k) { return JSON.stringify(k) + ":" + canonical(v[k]) }).join(",") + "}"
        }
        return JSON.stringify(v)
    }
    function setting(key, fallback) {
        if (pending[key] !== undefined) return pending[key].value
        var v = settings[key]
        return v === undefined || v === null ? fallback : v
    }
    function writeSetting(key, value) {
        var p = Object.assign({}, pending)
        p[key] = { value: value, text: canonical(value), since: clockMs() }
        pending = p
        if (core) core.setSetting(key, value)
    }
    function settle() {
        var keys = Object.keys(pending)
        if (keys.length === 0) return
        var err = core && core.settingsError ? String(core.settingsError) : ""
        var now = clockMs(), p = {}, changed = false
        keys.forEach(function (k) {
            var e = pending[k]
            var echoed = canonical(settings[k]) === e.text
            // A refused write never comes back: the store's error names the key.
            var refused = err !== "" && err !== settledError && err.indexOf(k) === 0
            if (echoed || refused || now - e.since > pendingLimitMs) changed = true
            else p[k] = e
        })
        settledError = err
        if (changed) pending = p
    }
    property string settledError: ""
    Connections {
        target: page.core
        ignoreUnknownSignals: true
        function onSettingsChanged() { page.settle() }
    }
    Timer { interval: 1000; repeat: true; running: Object.keys(page.pending).length > 0; onTriggered: page.settle() }

    // ---- the user's units
    readonly property bool fahrenheit: { var t = setting("units.temperature", "fahrenheit"); return t === "fahrenheit" || t === "" }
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
    // tile's every look-up would convert the whole list again.
    readonly property var coreValues: {
        var list = core && core.boatValues ? core.boatValues : []
        var out = new Array(list.length)
        for (var i = 0; i < list.length; i++) out[i] = list[i]
        return out
    }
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
    // The values' paths and names in one text, which changes only when a path or a name does:
    // the Default dashboard and the tiles' names follow it, not every poll's new numbers.
    // Made by one join: adding the pieces one by one made some two hundred strings a poll for
    // the script heap's collector to sweep.
    readonly property string boatNamesKey: {
        var parts = new Array(4 * coreValues.length)
        for (var i = 0; i < coreValues.length; i++) {
            var v = coreValues[i]
            parts[4 * i] = v.path
            parts[4 * i + 1] = v.kind || ""
            parts[4 * i + 2] = v.name || ""
            parts[4 * i + 3] = v.short || ""
        }
        return parts.join("\u0001")
    }
    property var boatPathsKept: []
    property var boatNamesKept: ({})
    property var boatShortsKept: ({})
    // Each path's name and short name, the first of a path as the tiles' look-ups find it.
    property var valueNames: ({})
    property var valueShorts: ({})
    // Every value's path and kind, for what counts or lists the values a tile may show.
    property var boatPathList: []
    property var valueKinds: []
    onBoatNamesKeyChanged: keepNames()
    function keepNames() {
        var names = Object.create(null), shorts = Object.create(null), paths = []
        coreValues.forEach(function (v) {
            if (!(v.path in names)) {
                names[v.path] = v.name
                if (v.short) shorts[v.path] = v.short
            }
            if (v.kind !== "text") paths.push(v.path)
        })
        valueNames = names
        valueShorts = shorts
        boatPathList = coreValues.map(function (v) { return v.path })
        valueKinds = coreValues.map(function (v) { return { path: v.path, kind: v.kind } })
        if (JSON.stringify(paths) === JSON.stringify(boatPathsKept)) return
        var allNames = {}, allShorts = {}
        coreValues.forEach(function (v) {
            allNames[v.path] = v.name
            if (v.short) allShorts[v.path] = v.short
        })
        boatNamesKept = allNames
        boatShortsKept = allShorts
        boatPathsKept = paths
    }

    // ---- the dashboards
    readonly property var storedList: setting("dashboards.list", [])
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
    property string currentId: String(setting("dashboards.shown", ""))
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
    readonly property bool facesOnClear: !paintsBackground && !backgroundPicture && !editing && boardScale === 1 && tiles.length > 0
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
    readonly property alias editScale: board.editScale
    property alias boardScale: board.boardScale
    function setOffset(x, y) { board.setOffset(x, y) }
    readonly property alias handleSize: board.handleSize
    readonly property alias handleInset: board.handleInset
    readonly property alias handleReach: board.handleReach
    function handleCorner(w, h) { return board.handleCorner(w, h) }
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
    function str(v) { return v === undefined || v === null || v === false ? "" : String(v) }
    function json(v, none) { return v === undefined || v === null || v === false ? none : JSON.stringify(v) }
    function rowOf(d, t) {
        var every = [1, 10, 30, 60].indexOf(t.every) >= 0 ? t.every : 10
        var points = [60, 120, 360, 720].indexOf(t.points) >= 0 ? t.points : 0
        return {
            key: d.id + "/" + t.id, tid: String(t.id), type: String(t.type), cx: t.x, cy: t.y, cw: t.w, ch: t.h,
            path: str(t.path), tname: str(t.name), tshort: str(t.short), tlabel: str(t.label), tshape: str(t.shape),
            tsource: str(t.source), talso: str(t.also), tkind: str(t.kind), ttext: str(t.text), tpicture: str(t.picture),
            tpaths: json(t.paths, "[]"), tlabels: json(t.labels, "{}"), tbands: json(t.bands, "[]"),
            twarn: json(t.warn, "null"), layers: json(t.layers, "null"), tscale: json(t.scale, "null"), tframe: json(t.frame, "null"),
            tredline: typeof t.redline === "number" ? t.redline : 0, tevery: every, tpoints: points,
            tnumber: ["above", "over", "none"].indexOf(t.number) >= 0 ? t.number : "above",
            tsize: typeof t.size === "number" && t.size > 0 ? t.size : 0,
            tbox: t.box !== false,
            tminmax: t.minmax === true ? "both" : ["low", "high", "both"].indexOf(t.minmax) >= 0 ? t.minmax : "",
            troute: t.route !== false, troutebar: t.route_bar !== false, tspeed: t.speed !== false,
            ttimeline: t.timeline_button !== false, tzoom: t.zoom_buttons !== false, tfollow: t.follow_buttons !== false,
            tzone: t.zone === undefined || t.zone === null ? "boat" : String(t.zone),
            tlayersbutton: !!t.layers && t.layers_button !== false,
            tchart: t.chart === true
        }
    }
    function syncTiles() {
        var l = L.layoutOf(dash)
        var ts = l && l.tiles && l.tiles.length !== undefined ? l.tiles : []
        var rows = dash ? ts.map(function (t) { return rowOf(dash, t) }) : []
        var keys = rows.map(function (r) { return r.key })
        for (var i = tileModel.count - 1; i >= 0; i--)
            if (keys.indexOf(tileModel.get(i).key) < 0) tileModel.remove(i)
        rows.forEach(function (r) {
            var at = -1
            for (var j = 0; j < tileModel.count; j++) if (tileModel.get(j).key === r.key) { at = j; break }
            if (at < 0) { tileModel.append(r); return }
            var old = tileModel.get(at)
            for (var k in r) if (old[k] !== r[k]) tileModel.setProperty(at, k, r[k])
        })
    }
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
    Component.onCompleted: { keepNames(); syncTiles() }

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
    onShownChanged: if (!shown) { editing = false; controlsShown = false; resetting = false; closeDialogs() }
    onEditingChanged: { controlsShown = false; resetting = false; closeDialogs() }
    onControlsShownChanged: { if (!controlsShown) lockHint = false; window.dashControlsUp = controlsShown }
    onRangeTilesChanged: if (rangeTiles.length === 0) resetting = false
    Timer {
        id: controlsTimer
        interval: page.lockHint ? 12000 : 4000
        onTriggered: page.controlsShown = false
    }
    property alias controlsTimer: controlsTimer
    // ---- adding a tile, the tile draft and choosing a value
    property string addCategory: ""
    onAddAtChanged: addCategory = ""
    readonly property var addOpen: L.ADD_CATEGORIES.filter(function (c) { return c.id === addCategory })[0] || null
    readonly property int chartCount: tiles.filter(function (t) { return t.type === "chart" }).length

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
        void c.x; void c.y; void c.width; void c.height; void board.x; void board.y; void boardScale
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
    readonly property bool hasChart: chartCount >= 2
    readonly property bool hasTimeline: tiles.some(function (t) { return t.type === "timeline" })
    function addWhy(type) {
        if (!addAt) return ""
        if (type === "chart" && hasChart) return "Two per dashboard"
        if (type === "timeline" && hasTimeline) return "One per dashboard"
        if (!fitsAt(type, addAt.x, addAt.y)) { var k = L.kind(type); return "Needs " + k.min[0] + " \u00d7 " + k.min[1] + " spaces" }
        return ""
    }
    function valueCount(type) { return L.valueCount(type, valueKinds) }
    function addKind(type) {
        if (addWhy(type) !== "") return
        if (type === "chart" || type === "timeline" || type === "follow") {
            var at = addAt
            addAt = null
            var added = addTile(type, at.x, at.y, {})
            // A new chart tile opens its setup at once.
            if (type === "chart" && added) configuring = added
            return
        }
        startDraft(type)
    }
    // ---- the tile draft: the answers of a setup, held until Save writes them into the tile
    readonly property string valueFor: tileDraft ? tileDraft.type : "number"
    readonly property var simpleTiles: ({
        position: { name: "Position", look: "dm" }, tide: { name: "Tide", look: "number" }, clock: { name: "Time", look: "" },
        sun: { name: "Sun", look: "" }, moon: { name: "Moon", look: "" }, sunpath: { name: "Sun path", look: "" },
        daylight: { name: "Day and night", look: "" }, plotter: { name: "This plotter", look: "rings" },
        tidetimes: { name: "Tide times", look: "" }, current: { name: "Current", look: "" },
        tidedepth: { name: "Depth with tide", look: "" }, eta: { name: "Arrival", look: "final" }
    })
    readonly property var zonedTiles: ["sun", "moon", "sunpath", "daylight"]
    readonly property string draftType: tileDraft ? String(tileDraft.type) : ""
    readonly property bool draftPercent: draftType === "percent"
    readonly property bool draftWind: draftType === "wind"
    readonly property bool draftDirection: draftType === "direction"
    readonly property bool draftBars: draftType === "bars"
    readonly property bool draftPosition: draftType === "position"
    readonly property bool draftTide: draftType === "tide"
    readonly property bool draftEngine: draftType === "engine"
    readonly property bool draftBattery: draftType === "battery"
    readonly property bool draftAnchor: draftType === "anchor"
    readonly property bool draftClock: draftType === "clock"
    readonly property bool draftSun: draftType === "sun"
    readonly property bool draftMoon: draftType === "moon"
    readonly property bool draftPlotter: draftType === "plotter"
    readonly property bool draftText: draftType === "text"
    readonly property bool draftImage: draftType === "image"
    readonly property bool draftEta: draftType === "eta"
    readonly property bool draftTimer: draftType === "timer"
    readonly property bool draftZoned: zonedTiles.indexOf(draftType) >= 0
    readonly property bool draftSunMore: draftType === "sunpath" || draftType === "daylight"
    readonly property bool draftTideMore: ["tidetimes", "current", "tidedepth", "eta", "timer"].indexOf(draftType) >= 0
    readonly property string draftKind: {
        if (!tileDraft) return ""
        var v = valueOf(tileDraft.path, coreValues)
        return v && v.kind ? String(v.kind) : tileDraft.kind ? String(tileDraft.kind) : "number"
    }
    readonly property bool draftRangeable: (draftType === "number" || draftType === "percent") && !!tileDraft.path
                                           && draftKind !== "text" && draftKind !== "bearing"
    readonly property bool draftGaugeable: draftRangeable && draftType === "number"
    readonly property bool draftNeedle: draftGaugeable && (tileDraft.shape === "half" || tileDraft.shape === "dial")
    readonly property bool draftFixed: draftWind || draftPosition || draftTide || draftEngine || draftBattery || draftAnchor
                                       || draftClock || draftSun || draftSunMore || draftMoon || draftPlotter || draftText
                                       || draftImage || draftTideMore
    readonly property real draftAspect: {
        if (!tileDraft) return 1
        var t = tileDraft.mode === "edit" ? tiles.filter(function (x) { return x.id === tileDraft.id })[0] : null
        var s = t ? [t.w, t.h] : L.kind(tileDraft.type).size
        return Math.max(0.2, Math.min(5, s[0] * grid.cellW / Math.max(1, s[1] * grid.cellH)))
    }
    // Where the anchor alarm's distance is set: the window's height unit.
    readonly property var anchorU: window && window.heightU ? window.heightU : { factor: 1, symbol: "m", step: 0.5, decimals: 1 }
    readonly property bool anchorFeet: anchorU.symbol === "ft"
    function num(v) { return typeof v === "number" && isFinite(v) }
    function has(o, k) { return !!o && typeof o === "object" && Object.prototype.hasOwnProperty.call(o, k) && o[k] !== undefined && o[k] !== null }
    function setDraft(key, value) {
        if (!tileDraft) return
        var d = Object.assign({}, tileDraft)
        d[key] = value
        tileDraft = d
    }
    function startDraft(type) {
        if (!addAt) return
        saving = null
        saveRefusal = ""
        var d = { type: type, mode: "add", x: addAt.x, y: addAt.y, path: "", name: "", "short": "", label: "", shape: "bar", side: "", level: 25 }
        var r = remembered[type] || {}
        var askValue = false
        if (type === "wind") {
            r = remembered.wind || {}
            Object.assign(d, { path: "wind", name: "Wind", label: r.label || "", shape: r.shape || "dial", source: r.source || "apparent" })
        } else if (type === "engine" || type === "battery") {
            var ids = type === "engine" ? engineIds : bankIds
            var last = (remembered[type] || {}).last
            var id = last && ids.indexOf(last) >= 0 ? last : ids.length ? ids[0] : type === "engine" ? "main" : "house"
            tileDraft = d
            chooseUnit(type, id)
            return
        } else if (type === "anchor") {
            r = remembered.anchor || {}
            Object.assign(d, anchorDraft(r.label || "", r.chart === true))
        } else if (type === "text") {
            Object.assign(d, { path: "text", name: "", label: "", text: "", shape: "center" })
        } else if (type === "timer") {
            Object.assign(d, { path: "timer", name: "Timer", label: "", seconds: boatTimerLength() || 300 })
        } else if (type === "image") {
            Object.assign(d, { path: "image", name: "", label: "", picture: "", frame: null })
        } else if (simpleTiles[type]) {
            Object.assign(d, { path: type, name: simpleTiles[type].name, label: r.label || "",
                               shape: has(r, "shape") ? String(r.shape) : simpleTiles[type].look })
            if (zonedTiles.indexOf(type) >= 0) d.zone = has(r, "zone") ? String(r.zone) : "boat"
        } else if (type === "bars") {
            r = remembered.bars || {}
            Object.assign(d, { paths: [], limits: {}, labels: {}, shape: r.shape || "vertical", label: r.label || "" })
            askValue = true
        } else askValue = true
        tileDraft = d
        if (askValue) choosingValue = true
    }
    function boatTimerLength() {
        var t = core && core.timer ? core.timer : null
        return t && num(t.length_s) && t.length_s > 0 ? t.length_s : 0
    }
    function anchorDraft(label, chart) {
        var m = Number(setting("anchor.radius", 30))
        if (!num(m)) m = 30
        var shown = m * anchorU.factor
        var distance = anchorFeet ? Math.round(shown / 5) * 5 : Math.round(shown)
        return { path: "anchor", name: "Anchor alarm", label: label, chart: chart, distance: distance }
    }
    function chooseUnit(kind, id) {
        if (!tileDraft) return
        var engine = kind === "engine"
        var r = remembered[(engine ? "engine:" : "battery:") + id] || {}
        var d = Object.assign({}, tileDraft)
        d.source = id
        d.path = (engine ? "propulsion." : "electrical.batteries.") + id
        d.name = unitName(kind, id)
        d.label = r.label || ""
        if (engine) {
            d.paths = r.parts && r.parts.length !== undefined ? r.parts.slice() : Engine.DEFAULT_PARTS.slice()
            d.redline = num(r.redline) ? r.redline : Engine.defaultRedline(id)
        } else {
            d.shape = r.shape || "ring"
            d.lowCharge = lowChargeOf(id)
        }
        tileDraft = d
    }
    function partIndex(id) {
        for (var i = 0; i < Engine.PARTS.length; i++) if (Engine.PARTS[i].id === id) return i
        return -1
    }
    function togglePart(id) {
        if (!tileDraft) return
        var list = tileDraft.paths && tileDraft.paths.length !== undefined ? tileDraft.paths.slice() : []
        var at = list.indexOf(id)
        if (at >= 0) list.splice(at, 1)
        else if (partIndex(id) >= 0) list.push(id)
        list.sort(function (a, b) { return partIndex(a) - partIndex(b) })
        setDraft("paths", list)
    }
    function limitFor(path) {
        var r = remembered[path]
        if (has(r, "side")) return { side: String(r.side), level: num(r.level) ? r.level : 25 }
        var s = L.suggestLimit(path)
        return s ? { side: s.side, level: s.level } : { side: "", level: 25 }
    }
    function lowChargeOf(id) {
        var l = limitFor("electrical.batteries." + id + ".capacity.stateOfCharge")
        return l.side === "below" ? l.level : 50
    }
    function valuePicked(row) {
        var d = tileDraft
        if (d && d.type === "bars") { barPicked(row); return }
        if (!d || row.path === d.path) return
        var r = remembered[row.path] || {}
        var s = d.type === "percent" ? L.suggestLimit(row.path) : null
        var n = { type: d.type, mode: d.mode, path: row.path, name: row.name, "short": row["short"] || "", label: r.label || "" }
        if (d.id !== undefined) n.id = d.id
        if (d.x !== undefined) { n.x = d.x; n.y = d.y }
        if (d.type === "direction") {
            n.shape = r.dirShape || L.directionShape(row.path)
            n.also = has(r, "also") ? String(r.also) : L.directionAlso(row.path)
        } else {
            n.shape = r.shape || "bar"
            n.also = ""
        }
        n.side = has(r, "side") ? String(r.side) : s ? s.side : ""
        n.level = num(r.level) ? r.level : s ? s.level : 25
        tileDraft = n
    }
    // A tile tapped while editing: its setup opens with the tile's own answers.
    function openTile(id) {
        var t = tiles.filter(function (x) { return x.id === id })[0]
        if (!t) return
        var type = String(t.type)
        if (type === "timeline" || type === "welcome" || type === "follow") return
        var d = { type: type, mode: "edit", id: t.id, label: t.label || "" }
        if (type === "engine" || type === "battery") {
            var engine = type === "engine"
            var src = t.source || (engine ? "main" : "house")
            Object.assign(d, { source: src, path: (engine ? "propulsion." : "electrical.batteries.") + src,
                               name: unitName(type, src), shape: t.shape || "ring",
                               paths: t.paths && t.paths.length !== undefined ? t.paths.slice() : Engine.DEFAULT_PARTS.slice(),
                               redline: num(t.redline) ? t.redline : Engine.defaultRedline(src), lowCharge: lowChargeOf(src) })
        } else if (type === "timer") {
            Object.assign(d, { path: "timer", name: "Timer", seconds: boatTimerLength() || (num(t.seconds) ? t.seconds : 300) })
        } else if (type === "image") {
            Object.assign(d, { path: "image", name: "", picture: t.picture || "", frame: t.frame || null })
        } else if (type === "text") {
            Object.assign(d, { path: "text", name: "", text: t.text || "", shape: t.shape || "center",
                               size: num(t.size) ? t.size : 0, box: t.box !== false })
        } else if (type === "anchor") {
            Object.assign(d, anchorDraft(t.label || "", t.chart === true))
        } else if (simpleTiles[type]) {
            Object.assign(d, { path: type, name: simpleTiles[type].name,
                               shape: has(t, "shape") ? String(t.shape) : simpleTiles[type].look,
                               zone: has(t, "zone") ? String(t.zone) : "boat" })
        } else if (type === "bars") {
            var paths = t.paths && t.paths.length !== undefined ? t.paths.slice() : []
            var limits = {}
            paths.forEach(function (p) { limits[p] = limitFor(p) })
            Object.assign(d, { path: "bars", paths: paths, limits: limits, labels: Object.assign({}, t.labels || {}),
                               shape: t.shape || "vertical" })
        } else if (L.VALUE_KINDS.indexOf(type) >= 0 || type === "wind") {
            var w = t.warn && typeof t.warn === "object" ? t.warn : {}
            Object.assign(d, { path: type === "wind" ? "wind" : t.path || "",
                               name: type === "wind" ? "Wind" : t.name || nameOf(t.path || ""),
                               "short": t["short"] || "", source: t.source || "apparent", also: t.also || "",
                               shape: t.shape || (type === "wind" ? "dial" : type === "direction" ? "rose" : "bar"),
                               side: w.side ? String(w.side) : "", level: num(w.level) ? w.level : 25,
                               minmax: t.minmax === true ? "both" : ["low", "high", "both"].indexOf(t.minmax) >= 0 ? t.minmax : "",
                               every: num(t.every) ? t.every : 10, points: num(t.points) ? t.points : 0, number: t.number || "above" })
            if (type === "number" && t.scale && typeof t.scale === "object") {
                var v = valueOf(d.path, coreValues)
                var kind = v && v.kind ? String(v.kind) : t.kind || "number"
                var r = function (x) { return Math.round(shownOf(kind, Number(x)) * 100) / 100 }
                d.kind = kind
                d.lo = r(t.scale.lo)
                d.hi = r(t.scale.hi)
                d.bands = (t.bands && t.bands.length !== undefined ? t.bands : []).map(function (b) { return { c: b.c, lo: r(b.lo), hi: r(b.hi) } })
            }
        } else {
            configuring = String(t.id)
            return
        }
        saving = null
        saveRefusal = ""
        tileDraft = d
    }
    function cancelDraft() { barEdit = null; tileDraft = null; addAt = null; saving = null; saveRefusal = "" }
    // The answers remembered per value path and per tile kind.
    readonly property var remembered: {
        var t = setting("dashboards.remembered", "")
        try { var o = JSON.parse(String(t)); return o && typeof o === "object" && !Array.isArray(o) ? o : {} } catch (e) { return {} }
    }
    readonly property int rememberedMost: 20000
    function remember(key, answers) { var b = {}; b[key] = answers; return rememberAll(b) }
    // Every answer of one save goes in one write: the page sees its own write only when the
    // core publishes it again, so a second write would start from the old answers. When the
    // answers would no longer fit the store, the user is told they are not kept.
    function rememberAll(byKey) {
        var o = JSON.parse(JSON.stringify(remembered))
        for (var k in byKey) o[k] = Object.assign({}, o[k] && typeof o[k] === "object" ? o[k] : {}, byKey[k])
        var text = JSON.stringify(o)
        if (text.length > rememberedMost) {
            window.showNotice("The remembered tile answers are full, so these aren't remembered.")
            return false
        }
        writeSetting("dashboards.remembered", text)
        return true
    }
    function within(v, lo, hi) { return Math.max(lo, Math.min(hi, v)) }
    // The keys a draft writes into its tile, the answers it remembers and what else it sets.
    function draftKeys(d) {
        var label = String(d.label || "").trim()
        var keys = { label: label }, mem = {}
        var t = d.type
        if (t === "number" || t === "percent" || t === "direction") {
            keys.path = d.path; keys.name = d.name; keys["short"] = d["short"] || ""
        }
        if (t === "number") {
            var shape = ["half", "dial", "graph"].indexOf(d.shape) >= 0 ? d.shape : ""
            keys.shape = shape
            keys.minmax = draftRangeable && shape !== "graph" ? d.minmax || "" : ""
            if (shape === "graph") {
                keys.every = [1, 10, 30, 60].indexOf(d.every) >= 0 ? d.every : 10
                keys.points = [60, 120, 360, 720].indexOf(d.points) >= 0 ? d.points : 0
                keys.number = ["above", "over", "none"].indexOf(d.number) >= 0 ? d.number : "above"
                keys.kind = draftKind
            }
            var sc = draftScale
            if ((shape === "half" || shape === "dial") && sc) {
                var si = function (x) { return siOf(sc.kind, Number(x)) }
                var lo = Math.min(Number(sc.lo), Number(sc.hi)), hi = Math.max(Number(sc.lo), Number(sc.hi))
                if (hi === lo) hi = lo + 1
                keys.kind = sc.kind
                keys.scale = { lo: si(lo), hi: si(hi) }
                keys.bands = sc.bands.map(function (b) {
                    return { c: b.c, lo: si(Math.min(Number(b.lo), Number(b.hi))), hi: si(Math.max(Number(b.lo), Number(b.hi))) }
                })
            }
            mem[d.path] = { label: label }
        } else if (t === "percent") {
            var level = within(Math.round(num(d.level) ? d.level : 25), 0, 100)
            keys.shape = d.shape || "bar"
            keys.warn = d.side ? { side: d.side, level: level } : null
            keys.minmax = d.minmax || ""
            mem[d.path] = { label: label, shape: keys.shape, side: d.side || "", level: level }
        } else if (t === "direction") {
            keys.shape = d.shape || "rose"
            keys.also = d.also || ""
            mem[d.path] = { label: label, dirShape: keys.shape, also: keys.also }
        } else if (t === "wind") {
            keys.shape = d.shape || "dial"
            keys.source = d.source || "apparent"
            mem.wind = { label: label, shape: keys.shape, source: keys.source }
        } else if (t === "bars") {
            var labels = {}
            ;(d.paths || []).forEach(function (p) {
                var own = d.labels && d.labels[p] ? String(d.labels[p]) : ""
                if (own !== "") labels[p] = own
                var lim = d.limits && d.limits[p] ? d.limits[p] : { side: "", level: 25 }
                mem[p] = { side: lim.side || "", level: within(Math.round(num(lim.level) ? lim.level : 25), 0, 100), barLabel: own }
            })
            keys = { paths: (d.paths || []).slice(), labels: labels, shape: d.shape || "vertical", label: label }
            mem.bars = { shape: keys.shape, label: label }
        } else if (t === "engine") {
            var parts = d.paths && d.paths.length ? d.paths.slice() : Engine.DEFAULT_PARTS.slice()
            var red = within(Math.round(num(d.redline) && d.redline > 0 ? d.redline : 3600), 500, 10000)
            keys = { source: d.source, paths: parts, redline: red, label: label }
            mem["engine:" + d.source] = { label: label, parts: parts, redline: red }
            mem.engine = { last: d.source }
        } else if (t === "battery") {
            var low = within(Math.round(num(d.lowCharge) ? d.lowCharge : 50), 0, 100)
            keys = { source: d.source, shape: d.shape || "ring", label: label }
            mem["battery:" + d.source] = { label: label, shape: keys.shape }
            mem.battery = { last: d.source }
            mem["electrical.batteries." + d.source + ".capacity.stateOfCharge"] = { side: "below", level: low }
        } else if (t === "anchor") {
            keys.chart = d.chart === true
            mem.anchor = { label: label, chart: keys.chart }
        } else if (t === "timer") {
            keys.seconds = Math.max(1, Math.round(num(d.seconds) && d.seconds > 0 ? d.seconds : 300))
        } else if (t === "text") {
            keys.text = String(d.text || "").trim().substring(0, 500)
            keys.shape = d.shape || "center"
            keys.size = num(d.size) && d.size > 0 ? within(Math.round(d.size), 12, 120) : 0
            keys.box = d.box !== false
        } else if (t === "image") {
            keys.picture = d.picture || ""
            keys.frame = d.frame || null
        } else if (simpleTiles[t]) {
            keys.shape = has(d, "shape") ? String(d.shape) : simpleTiles[t].look
            mem[t] = { label: label, shape: keys.shape }
            if (zonedTiles.indexOf(t) >= 0) { keys.zone = has(d, "zone") ? String(d.zone) : "boat"; mem[t].zone = keys.zone }
        }
        return { keys: keys, remember: mem }
    }
    // A save waits for the core to take the dashboards: a refused one keeps the setup open
    // with the refusal, so nothing the user answered is lost.
    property var saving: null
    property string saveRefusal: ""
    function saveDraft() {
        page.forceActiveFocus()
        var d = tileDraft
        if (!d || !d.path || saving) return
        if (d.type === "bars" && !(d.paths && d.paths.length)) return
        var k = draftKeys(d)
        if (Object.keys(k.remember).length) rememberAll(k.remember)
        if (d.type === "anchor") {
            var m = Number(d.distance) / anchorU.factor
            writeSetting("anchor.radius", within(num(m) ? m : 30, 5, 2000))
        }
        if (d.type === "timer" && core && k.keys.seconds !== boatTimerLength()) core.timerSet(k.keys.seconds)
        var err = core && core.settingsError ? String(core.settingsError) : ""
        if (d.mode === "edit") changeTile(d.id, k.keys)
        else if (addTile(d.type, d.x, d.y, k.keys) === "") { cancelDraft(); return }
        saveRefusal = ""
        // Nothing went out (no core, no dashboard): there is no answer to wait for.
        if (!core || pending["dashboards.list"] === undefined) { cancelDraft(); return }
        saving = { text: pending["dashboards.list"].text, err: err }
    }
    onPendingChanged: {
        if (!saving || pending["dashboards.list"] !== undefined) return
        var err = core && core.settingsError ? String(core.settingsError) : ""
        if (canonical(settings["dashboards.list"]) === saving.text) { cancelDraft(); return }
        saveRefusal = err !== "" && err !== saving.err
                ? "The tile wasn't saved: " + err
                : "The tile wasn't saved: the boat's computer didn't answer. Try Save again."
        saving = null
    }
    // ---- the needle's scale, typed in the user's units
    readonly property var draftScale: {
        if (!draftGaugeable) return null
        var kind = draftKind
        var v = valueOf(tileDraft.path, coreValues)
        var start = gaugeStart(tileDraft.path, kind, v && num(v.value) ? v.value : NaN)
        var r = function (x) { return Math.round(shownOf(kind, x) * 100) / 100 }
        var top = valueText({ path: tileDraft.path, kind: kind, value: start.hi })
        return {
            kind: kind,
            lo: has(tileDraft, "lo") ? tileDraft.lo : r(start.lo),
            hi: has(tileDraft, "hi") ? tileDraft.hi : r(start.hi),
            bands: has(tileDraft, "bands") ? tileDraft.bands : start.bands.map(function (b) { return { c: b.c, lo: r(b.lo), hi: r(b.hi) } }),
            unit: top && top.unit ? String(top.unit) : ""
        }
    }
    function bandColour(c) { return Theme.keep(c === "red" ? "#dc2626" : c === "yellow" ? "#eab308" : "#16a34a") }
    function setBand(i, key, value) {
        var list = draftScale.bands.map(function (b) { return Object.assign({}, b) })
        list[i][key] = value
        setDraft("bands", list)
    }
    function removeBand(i) {
        var list = draftScale.bands.slice()
        list.splice(i, 1)
        setDraft("bands", list)
    }
    function addBand() {
        var b = draftScale.bands
        var from = b.length ? b[b.length - 1].hi : draftScale.lo
        setDraft("bands", b.concat([{ c: "green", lo: from, hi: draftScale.hi }]))
    }
    // ---- engines, banks and second directions
    readonly property var engineIds: Engine.idsUnder(boatPathList, "propulsion.")
    readonly property var bankIds: Engine.idsUnder(boatPathList, "electrical.batteries.")
    function isSet(v) { return v !== null && v !== undefined && v !== 0 && v !== "" && v !== false }
    function unitName(kind, id) {
        if (kind === "engine") {
            var e = valueOf("propulsion." + id + ".label", coreValues)
            return e && isSet(e.value) ? String(e.value) : Engine.engineName(id)
        }
        var b = valueOf("electrical.batteries." + id + ".name", coreValues)
        return b && isSet(b.value) ? String(b.value) + " battery" : Engine.bankName(id)
    }
    function unitChoices(kind) {
        var ids = (kind === "engine" ? engineIds : bankIds).slice()
        var now = tileDraft && tileDraft.source ? String(tileDraft.source) : ""
        if (now !== "" && ids.indexOf(now) < 0) ids.push(now)
        return ids.map(function (id) { return { id: id, text: unitName(kind, id) } })
    }
    function partChoices() {
        if (!draftEngine) return []
        var base = "propulsion." + tileDraft.source + "."
        var chosen = tileDraft.paths || []
        return Engine.PARTS.filter(function (p) { return chosen.indexOf(p.id) >= 0 || boatPathList.indexOf(base + p.id) >= 0 })
    }
    readonly property var alsoChoices: {
        if (!draftDirection) return []
        var out = [{ id: "", text: "Nothing" }]
        var own = tileDraft.path
        coreValues.forEach(function (v) {
            if (v.kind === "bearing" && v.path !== own) out.push({ id: v.path, text: v["short"] ? v["short"] : v.name })
        })
        var also = tileDraft.also || ""
        if (also !== "" && !out.some(function (c) { return c.id === also }))
            out.push({ id: also, text: L.USUAL_SHORT[also] || nameOf(also) })
        return out
    }
    // ---- the bars draft and the bar being set up
    property var barEdit: null
    function barPicked(row) {
        var d = Object.assign({}, tileDraft)
        d.paths = (d.paths || []).slice()
        d.limits = Object.assign({}, d.limits || {})
        d.labels = Object.assign({}, d.labels || {})
        if (d.paths.indexOf(row.path) < 0) {
            if (d.paths.length >= L.MAX_BARS) return
            d.paths.push(row.path)
            d.limits[row.path] = limitFor(row.path)
            var r = remembered[row.path]
            if (r && r.barLabel) d.labels[row.path] = String(r.barLabel)
        }
        d.path = "bars"
        tileDraft = d
    }
    function removeBar(path) { setDraft("paths", (tileDraft.paths || []).filter(function (p) { return p !== path })) }
    function editBar(path) {
        if (!tileDraft) return
        var lim = tileDraft.limits && tileDraft.limits[path] ? tileDraft.limits[path] : { side: "", level: 25 }
        barEdit = { path: path, label: tileDraft.labels && tileDraft.labels[path] ? tileDraft.labels[path] : "",
                    side: lim.side || "", level: lim.level }
    }
    function setBarEdit(key, value) { var b = Object.assign({}, barEdit); b[key] = value; barEdit = b }
    function saveBarEdit() {
        if (!barEdit || !tileDraft) { barEdit = null; return }
        var d = Object.assign({}, tileDraft)
        d.limits = Object.assign({}, d.limits || {})
        d.labels = Object.assign({}, d.labels || {})
        d.limits[barEdit.path] = { side: barEdit.side, level: barEdit.level }
        var label = String(barEdit.label || "").trim()
        if (label !== "") d.labels[barEdit.path] = label
        else delete d.labels[barEdit.path]
        tileDraft = d
        barEdit = null
    }
    function fullNameOf(path) { var v = valueOf(path, coreValues); return v && v.name ? String(v.name) : nameOf(path) }
    function barName(path) {
        return tileDraft && tileDraft.labels && tileDraft.labels[path] ? String(tileDraft.labels[path]) : fullNameOf(path)
    }
    // The value being set up, for the pictures of its looks.
    readonly property var draftSample: {
        if (!tileDraft) return null
        var d = tileDraft
        if (d.type === "bars") {
            if (!(d.paths && d.paths.length)) return null
            return { name: d.label || "Levels", bars: barsOf(d.paths, d.labels, function (p) { return d.limits ? d.limits[p] : null }, coreValues) }
        }
        if (!d.path) return null
        var v = valueOf(d.path, coreValues)
        var s = valueText(v || { path: d.path, kind: draftKind, value: null })
        var name = String(d.label || "").trim() || d.name
        if (d.type === "percent")
            return { name: name, fraction: v && num(v.value) ? within(v.value, 0, 1) : -1, text: s.text, unit: s.unit,
                     side: d.side || "", level: num(d.level) ? d.level : 25 }
        var sc = draftScale
        return { name: name, text: s.text, unit: s.unit, value: v && num(v.value) ? shownOf(draftKind, v.value) : NaN,
                 lo: sc ? Number(sc.lo) : 0, hi: sc ? Number(sc.hi) : 100, bands: sc ? sc.bands : [] }
    }
    property string valueSearch: ""
    property string valueSort: "useful"
    readonly property bool signalkNames: setting("dashboards.signalk_names", false) === true
    readonly property var valueRows: choosingValue ? L.valueRows(coreValues, valueFor, valueSearch, valueSort) : []
    // A row tapped: the value goes to the draft and its setup shows.
    function pickValue(row) {
        valuePicked(row)
        choosingValue = false
    }
    function leaveValueList() {
        choosingValue = false
        if (tileDraft && !tileDraft.path && !(tileDraft.paths && tileDraft.paths.length)) tileDraft = null
    }
    function openRename() {
        dialogHost.dialogsLoader.made = true
        dialogs.openRename()
    }
    function testOpen(parts) { testParts = parts; testTimer.start() }
    Timer {
        id: testTimer
        interval: 500
        repeat: true
        onTriggered: {
            var parts = page.testParts
            if (parts[0] === "add") { stop(); page.editing = true; page.addAt = { x: 0, y: 0 }; return }
            if (!page.tiles.some(function (t) { return t.id === parts[0] })) return
            stop()
            page.editing = true
            page.openTile(parts[0])
            if (parts.length > 1 && page.tileDraft && page.tileDraft.type === "bars") page.editBar(parts.slice(1).join("/"))
        }
    }
    property alias testTimer: testTimer

    // ---- editing
    property var wanted: null
    readonly property bool wantedFree: wanted !== null && L.free(tiles, grid.cols, grid.rows, wanted.x, wanted.y, wanted.w, wanted.h, wanted.id)
    function fingerAt(handler) { return page.mapFromItem(null, handler.centroid.scenePosition.x, handler.centroid.scenePosition.y) }
    // Where the drag's finger came down: a drag counts from there, not from where it passed
    // the drag threshold, so the tile (or the board) keeps up with the finger.
    function fingerFrom(handler) { return page.mapFromItem(null, handler.centroid.scenePressPosition.x, handler.centroid.scenePressPosition.y) }
    function want(id, kind, x, y, w, h) {
        var o = wanted
        if (o && o.id === id && o.kind === kind && o.x === x && o.y === y && o.w === w && o.h === h) return
        wanted = { id: id, kind: kind, x: x, y: y, w: w, h: h }
    }
    function dropWanted(id, kind) {
        var w = wanted
        if (!w || w.id !== id) return
        wanted = null
        if (w.kind !== kind) return
        var t = tiles.filter(function (x) { return x.id === id })[0]
        if (!t || !L.free(tiles, grid.cols, grid.rows, w.x, w.y, w.w, w.h, id)) return
        if (t.x !== w.x || t.y !== w.y || t.w !== w.w || t.h !== w.h) changeTile(id, { x: w.x, y: w.y, w: w.w, h: w.h })
    }
    function boardTapped(p) {
        var x = Math.floor(p.x / grid.cellW), y = Math.floor(p.y / grid.cellH)
        if (editing) {
            if (L.free(tiles, grid.cols, grid.rows, x, y, 1, 1)) addAt = { x: x, y: y }
            return
        }
        var under = tiles.filter(function (t) { return x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h })[0]
        // A chart tap is the chart's, and also brings the controls: a chart can fill the whole
        // window (a dashboard made for a larger screen), and the padlock and Move view stay in reach.
        if (under && (under.type === "follow" || under.type === "timeline")) return
        if (resetting) resetting = false
        else poke()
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
        readonly property real l: Math.min(width, Math.max(0, board.x))
        readonly property real t: Math.min(height, Math.max(0, board.y))
        readonly property real r: Math.max(l, Math.min(width, board.x + board.width))
        readonly property real b: Math.max(t, Math.min(height, board.y + board.height))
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
    DashBoardGrid { id: board; page: page }
    property alias board: board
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
        Rectangle {
            id: cbox
            property var tile: null
            property string dashId: ""
            readonly property alias chart: tileChart
            color: Theme.c("#ffffff")
            clip: true
            Component.onCompleted: {
                dashId = page.dash ? page.dash.id : ""
                page.chartBoxes = page.chartBoxes.concat([cbox])
            }
            Component.onDestruction: page.chartBoxes = page.chartBoxes.filter(function (b) { return b !== cbox })
            readonly property var ownLayers: { try { var l = tile ? JSON.parse(tile.layers) : null; return l && typeof l === "object" ? l : {} } catch (e) { return {} } }
            ChartView {
                id: tileChart
                window: page.window
                viewName: cbox.tile && cbox.dashId !== "" ? "dash_" + cbox.dashId + "_" + cbox.tile.tid : "dash_none"
                shown: page.shown && cbox.tile !== null
                width: parent.width
                height: parent.height - (chartTimeBar.visible ? chartTimeBar.height : 0)
                roomHeight: parent.height
                layers: cbox.ownLayers
                showRoute: cbox.tile ? cbox.tile.troute : true
                showRouteBar: cbox.tile ? cbox.tile.troutebar : true
                showSpeed: cbox.tile ? cbox.tile.tspeed : true
                showLayersButton: cbox.tile ? cbox.tile.tlayersbutton : true
                showTimelineButton: cbox.tile ? cbox.tile.ttimeline : true
                showZoomButtons: cbox.tile ? cbox.tile.tzoom : true
                showFollowButtons: cbox.tile ? cbox.tile.tfollow : true
            }
            TimeBar {
                id: chartTimeBar
                app: page.window
                core: page.core
                palette: page.tilePalette
                visible: tileChart.timelineOpen && tileChart.timelineAvailable && !page.editing
                y: parent.height - height
                width: parent.width
                height: visible ? tileChart.timelineHeight : 0
            }
            // Rounded corners and the border painted over the map, which itself is clipped square.
            Canvas {
                anchors.fill: parent
                property real r: Math.min(page.tileRadius, width / 2, height / 2)
                property real bw: page.tileBorder
                property color bg: page.backgroundColor
                property color line: Theme.at("#d5dbe0", page.tilePalette, false)
                onRChanged: requestPaint(); onBwChanged: requestPaint(); onBgChanged: requestPaint()
                onLineChanged: requestPaint(); onWidthChanged: requestPaint(); onHeightChanged: requestPaint()
                function outline(g, inset, radius) {
                    var w = width - inset, h = height - inset
                    g.moveTo(inset + radius, inset)
                    g.arcTo(w, inset, w, h, radius)
                    g.arcTo(w, h, inset, h, radius)
                    g.arcTo(inset, h, inset, inset, radius)
                    g.arcTo(inset, inset, w, inset, radius)
                    g.closePath()
                }
                onPaint: {
                    var g = getContext("2d")
                    g.reset()
                    if (r > 0) {
                        g.beginPath()
                        g.rect(0, 0, width, height)
                        outline(g, 0, r)
                        g.fillStyle = bg
                        g.fillRule = Qt.OddEvenFill
                        g.fill()
                    }
                    if (bw > 0) {
                        g.beginPath()
                        outline(g, bw / 2, Math.max(0, r - bw / 2))
                        g.lineWidth = bw
                        g.strokeStyle = line
                        g.stroke()
                    }
                }
            }
            // Watchers only: the map under them still gets every touch.
            PointHandler {
                target: null
                acceptedDevices: PointerDevice.AllDevices
                grabPermissions: PointerHandler.ApprovesTakeOverByAnything
                onActiveChanged: {
                    if (active && cbox.tile) page.activeChartTid = cbox.tile.tid
                    page.chartTouched = active
                }
            }
        }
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
    readonly property var sky: core && core.sky ? core.sky : ({})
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
}
