import QtQuick
import QtQuick.Window
import Navorin
import MapLibre 4.0
import "js/Units.js" as Units
import "js/Cards.js" as Cards
import "js/Timeline.js" as Timeline
import "js/Dialogs.js" as Dialogs
import "js/SettingDefaults.js" as SettingDefaults

// The application window and the one shared state of the user interface: every page, card and
// chart view reads these members through `window` (or `app`).
Window {
    id: window

    // ---- set by the program entry before the window exists
    required property QtObject core
    required property QtObject chartStyles
    required property string fixedStyleUrl
    required property string osmStyleUrl
    required property string blankStyleUrl
    required property bool bench
    required property string benchMode
    property var fixedContours: []
    property var fixedBounds: []
    property bool scripted: false
    property string startPage: ""
    property string startSize: ""
    property string startView: ""
    property string paletteChangeTo: ""
    property real safetyChangeTo: NaN
    property real timeShiftTo: NaN
    property bool openChartsAtStart: false
    property bool getChartsAtStart: false
    property bool keyboardAlways: false
    property bool touchScreen: false
    property bool touchTargets: false
    property bool fileDialogs: Qt.platform.os === "windows"
    property var buildInfo: ({})
    property bool showLater: false
    property QtObject frameCounter: null
    property string gpu: ""

    readonly property var settings: core && core.settings ? core.settings : ({})
    // A missing value reads as the fallback given, else as the default the core's schema gives.
    function setting(key, fallback) {
        var v = settings[key]
        if (v !== undefined && v !== null) return v
        return fallback !== undefined ? fallback : SettingDefaults.of(core ? core.settingsSchema : null, key)
    }

    // ---- the shell: pages, stage and the shown chart
    readonly property var view: startView.split(",").map(Number)
    readonly property bool hasStartView: view.length === 3 && view.every(function (v) { return !isNaN(v) })
    property string page: "chart"
    property bool dashControlsUp: false
    readonly property bool hasWindowSystem: Qt.platform.pluginName !== "eglfs"
    readonly property var sizeParts: startSize.split("x")
    width: sizeParts.length === 2 && parseInt(sizeParts[0]) > 0 ? parseInt(sizeParts[0]) : 1280
    height: sizeParts.length === 2 && parseInt(sizeParts[1]) > 0 ? parseInt(sizeParts[1]) : 800
    visible: !showLater
    title: "Tidelark Navorin"
    // The dashboard's colour to clear to while it is shown (see its paintsBackground and clearColour).
    color: page === "dashboard" ? dashboardPage.clearColour : Theme.c("#a9cde8")

    // The Home chart (null while it is still to be made: see homeChartLoader).
    readonly property var chartView: homeChartLoader.item
    readonly property var dashChart: dashboardPage.chartView
    readonly property var shownChart: page === "dashboard" && dashChart ? dashChart : chartView
    readonly property bool chartShown: page === "chart"
    readonly property bool chartRoomy: chartShown && (page === "chart" || chartArea.width >= 440)
    readonly property bool cardsOnPage: page !== "chart"
    property alias stage: stage
    property alias chartArea: chartArea
    property alias pageLane: pageLane
    property alias rail: rail
    property alias topLane: topLane

    // What of the shown chart the window uses.
    readonly property var map: shownChart ? shownChart.map : null
    readonly property var currentSettle: shownChart ? shownChart.currentSettle : null
    readonly property var currentSlide: shownChart ? shownChart.currentSlide : null
    readonly property var windSettle: shownChart ? shownChart.windSettle : null
    readonly property var windSlide: shownChart ? shownChart.windSlide : null
    readonly property var chartTideSlide: shownChart ? shownChart.chartTideSlide : null
    readonly property var routeLayer: shownChart ? shownChart.routeLayer : null
    readonly property var mapDrag: shownChart ? shownChart.mapDrag : null
    readonly property var pinch: shownChart ? shownChart.pinch : null
    readonly property var layersButton: shownChart ? shownChart.layersButton : null
    readonly property var timeButton: shownChart ? shownChart.timeButton : null
    readonly property var speedChip: shownChart ? shownChart.speedChip : null
    readonly property var tideChipBox: shownChart ? shownChart.tideChipBox : null
    readonly property var tapRing: shownChart ? shownChart.tapRing : null
    readonly property var windColorsA: shownChart ? shownChart.windColorsA : null
    readonly property var windColorsB: shownChart ? shownChart.windColorsB : null
    readonly property var windColorsSwap: shownChart ? shownChart.windColorsSwap : null
    readonly property var windHider: shownChart ? shownChart.windHider : null
    readonly property var chartsItem: charts
    // ---- the Dashboard page
    readonly property var dashboardsItem: dashboardPage
    // The start page's dashboard tile, the manager opened at the start and the other test hooks.
    StartHooks { window: window }
    // ---- end of the Dashboard page
    // ==== Speed box, marker drop, route settings and name, track chip: begin ====
    // Speed: the instruments' speed over ground, else one worked out from the last 15 s of fixes.
    property var recentFixes: []
    // Worked out only while it is the one shown: the fixes change at every position.
    readonly property real fixSpeed: core.hasSog ? NaN : Dialogs.fixSpeed(recentFixes)
    readonly property real shownSpeed: core.hasSog ? core.sogKnots : fixSpeed
    readonly property string speedSource: core.hasSog ? "SOG" : "from GPS positions"
    readonly property bool speedShown: core.hasPosition && !core.positionStale && core.moving && isFinite(shownSpeed)
                                       && chartShown && !bench
    property bool speedDialogOpen: false
    function depthText(m) { return Units.unitText(m, depthU) }
    // The recent fixes, the cards' clocks and what the window follows of the map.
    ChartUpkeep { id: chartUpkeep; window: window }
    // Marker drop.
    property var markerSpot: null
    property string markerIcon: "marker"
    property bool markerNameTyped: false
    function openMarkerPick(spot) { makeChartParts(); markerDialog.open(spot) }
    function dropMarker() { makeChartParts(); markerDialog.drop() }
    // Route settings and its name dialog.
    property bool estimatesOpen: false
    property bool routeDeleteAsked: false
    property bool routeReloadAsked: false
    property bool routeJustSaved: false
    property bool routeJustReloaded: false
    property bool routeNameOpen: false
    property bool routeNameTyped: false
    readonly property var linkedRoute: savedOf("routes", core.savedRoutes, String(setting("nav.route_saved")))
    // A saved route or track by its id, or null, looked up by the bridge (a search of thousands
    // in script makes each item passed a script object); `list` is the core's list, named so
    // that a binding follows it.
    function savedOf(section, list, id) { return list && id ? core.savedItem(section, id) : null }
    onRouteDeleteAskedChanged: if (routeDeleteAsked) routeReloadAsked = false
    onRouteReloadAskedChanged: if (routeReloadAsked) routeDeleteAsked = false
    onEstimatesOpenChanged: {
        routeDeleteAsked = false; routeReloadAsked = false; routeNameOpen = false
        routeJustSaved = false; routeJustReloaded = false
    }
    function askRouteName() { makeChartParts(); routeNameDialog.ask() }
    function saveRouteNamed() { makeChartParts(); routeNameDialog.save() }
    // Saved things shown on the chart (from the storage page).
    function showBounds(b) {
        if (!b || b.length !== 4 || !shownChart) return
        var v = Dialogs.boundsView(b, shownChart.viewAcross)
        shownChart.following = false
        map.coordinate = [v.lat, v.lon]
        map.zoomLevel = v.zoom
    }
    function showRouteOnChart() {
        page = "chart"
        if (linkedRoute && linkedRoute.bounds) showBounds(linkedRoute.bounds)
    }
    function showTrack(id) {
        var t = core.savedItem("tracks", id)
        core.trackShow(id, true)
        page = "chart"
        if (t && t.bounds) showBounds(t.bounds)
    }
    function showMarker(index) {
        var m = (core.markers || [])[index]
        if (!m) return
        if (m.shown === false) core.markerShow(index, true, m.id || 0)
        page = "chart"
        explainSpot(m.lat, m.lon)
        tappedShips = []
        boatTapped = false
        tappedMarker = index
        if (shownChart.bringIntoView) shownChart.bringIntoView(m.lat, m.lon)
    }
    // Track recording and the saved track.
    property bool trackStopAsked: false
    property real recordingNow: nowS()
    property var trackIdsBefore: null
    property string trackNamedId: ""
    readonly property var trackNamed: savedOf("tracks", core.tracks, trackNamedId)
    onTrackNamedChanged: if (trackNamed === null) trackNamedId = ""
    function openTrackNamed(id) {
        trackNamedId = id
        makeChartParts()
        if (trackNamed) trackSavedDialog.openWith(trackSavedDialog.listedName)
    }
    function renameTrackNamed() { makeChartParts(); trackSavedDialog.rename() }
    // These dialogs show on the Chart page only: they are made with the Home chart.
    ChartDialogs { id: chartDialogs; window: window }
    TrackRecordingChip { id: trackChip; app: window }
    readonly property var speedDialog: chartDialogs.speedDialog
    readonly property var markerDialog: chartDialogs.markerDialog
    readonly property var routeDialog: chartDialogs.routeDialog
    readonly property var routeNameDialog: chartDialogs.routeNameDialog
    property alias trackChip: trackChip
    readonly property var trackSavedDialog: chartDialogs.trackSavedDialog
    // ==== Speed box, marker drop, route settings and name, track chip: end ====

    function toggleFullScreen() {
        if (!hasWindowSystem) return
        visibility = visibility === Window.FullScreen ? Window.Windowed : Window.FullScreen
    }
    function escapePressed() {
        if (chartShown && tapAt !== null) tapAt = null
        else page = "chart"
    }
    Shortcut { sequence: "Esc"; onActivated: window.escapePressed() }
    Shortcut { sequence: "F11"; onActivated: window.toggleFullScreen() }

    // The rail lights the place the chart manager was opened from: Storage, else Settings.
    property string chartsFrom: "settings"
    property string pageBefore: ""
    onPageChanged: {
        if (page === "charts") chartsFrom = pageBefore === "storage" ? "storage" : "settings"
        pageBefore = page
        tapAt = null
        backToNow()
        if (page === "charts" && !charts.opened) charts.open()
        else if (page !== "charts" && charts.opened) charts.close()
    }
    onShownChartChanged: { tapAt = null; layersOpen = false; windStyleOpen = false }

    Component.onCompleted: {
        if (!showLater && Qt.platform.pluginName === "eglfs") visibility = Window.FullScreen
        if (startPage !== "" && startPage !== "charts") {
            var parts = startPage.split("/")
            page = parts[0]
            if (parts.length > 1) pageSections[parts[0]] = parts.slice(1)
        } else if (startPage === "charts") {
            charts.open()
        }
        pageSet = true
        loadTideStations()
        startHomeChart()
    }
    // The Home chart's own style objects and its start, once it is there.
    property bool homeChartStarted: false
    function startHomeChart() {
        if (!chartView || homeChartStarted) return
        homeChartStarted = true
        chartView.styleObjects.addParameters()
        if (chartMode) chartView.styleObjects.restyleChart(true)
        chartView.styleObjects.addWindHiders()
        chartView.tryStart()
    }
    // Whether the start page has been applied to `page` (which reads "chart" until then).
    property bool pageSet: false
    // The Home chart, the Chart page's timeline strip and its dialogs: made at once unless the
    // window opens on the dashboard, which hides them; then after the first frame, a little at a
    // time. Opening a page that shows them, or asking for a dialog, before then makes them at once.
    property bool chartPartsNow: false
    readonly property bool chartPartsWanted: firstFrameDrawn || chartPartsNow
        || (pageSet ? page !== "dashboard" : startPage.split("/")[0] !== "dashboard")
    readonly property bool chartPartsLater: page === "dashboard" && !chartPartsNow
    function makeChartParts() { chartPartsNow = true }
    // The sections asked for by the start page, for the pages that will read them.
    property var pageSections: ({})

    // ---- chart set, style and palette
    readonly property string chartsetName: core && core.charts && core.charts.chartset ? String(core.charts.chartset) : ""
    property var chartset: ({})
    onChartsetNameChanged: chartset = chartsetName !== "" && fixedStyleUrl === "" ? chartStyles.prepare(chartsetName) : ({})
    readonly property string dayStyleUrl: fixedStyleUrl !== "" ? fixedStyleUrl : chartset.url ? chartset.url
                                          : osmStyleUrl !== "" ? osmStyleUrl : blankStyleUrl
    readonly property string styleUrl: chartStyles && dayStyleUrl !== "" ? chartStyles.repaint(dayStyleUrl, Theme.palette) : dayStyleUrl
    readonly property string palette: Theme.palette
    readonly property real brightness: Number(setting("display.brightness")) / 100
    readonly property bool fixedChart: fixedStyleUrl !== ""
    readonly property var chartContours: fixedChart ? (fixedContours || []) : (chartset.contours || [])
    readonly property var chartBounds: fixedChart ? (fixedBounds || []) : (chartset.bounds || [])
    readonly property bool chartMode: chartContours.length > 0
    onChartModeChanged: if (chartView) chartView.styleObjects.restyleChart(chartMode)
    onChartsetChanged: if (chartView) chartView.styleObjects.addWindHiders()
    // The window adds the Chart page's own chart objects at its start, in its order.
    readonly property bool addsHomeChartObjects: true
    readonly property real safetyDepth: Number(setting("boat.safety_depth"))
    readonly property real shallowContour: pickContour(2.0)
    readonly property real safetyContour: pickContour(safetyDepth)
    readonly property real deepContour: pickContour(30.0)
    function pickContour(depth) { return Cards.pickContour(chartContours, depth) }
    Binding { target: Theme; property: "styles"; value: window.chartStyles }
    Binding { target: Theme; property: "palette"; value: String(window.setting("display.palette")) }
    // ---- units and text formats
    readonly property string depthUnit: String(setting("units.depth"))
    readonly property string speedUnit: String(setting("units.speed"))
    readonly property string fuelUnit: String(setting("units.fuel"))
    readonly property string timeSetting: String(setting("units.time"))
    readonly property var depthUnits: Units.depthUnits
    readonly property var speedUnits: Units.speedUnits
    readonly property var fuelUnits: Units.fuelUnits
    readonly property var depthU: Units.depthU(depthUnit)
    readonly property bool heightsInMetres: depthUnit === "metres"
    readonly property var heightU: Units.heightU(depthUnit)
    readonly property var boatU: Units.boatU(depthUnit)
    readonly property var distanceU: Units.distanceU(speedUnit)
    readonly property var speedU: Units.speedU(speedUnit)
    readonly property var fuelU: Units.fuelU(fuelUnit)
    readonly property bool clock12: timeSetting === "12h"
        || (timeSetting === "device" && Qt.locale().timeFormat(Locale.ShortFormat).toLowerCase().indexOf("a") >= 0)
    function nowS() { return Date.now() / 1000 }
    function boatText(m) { return Units.unitText(m, boatU) }
    function lengthUnit(key) { return Units.lengthUnit(key, depthUnit, speedUnit) }
    function lengthText(key, m) { return Units.unitText(m, lengthUnit(key)) }
    function speedText(kn) { return Units.speedText(kn, speedUnit) }
    function fuelText(l) { return Units.fuelText(l, fuelUnit) }
    function fuelRateText(l) { return Units.fuelRateText(l, fuelUnit) }
    function tideHeightText(m) { return Units.tideHeightText(m, depthUnit) }
    function nmText(m) { return Units.nmText(m, speedUnit) }
    function stepLength(def, direction) {
        if (!def) return
        core.setSetting(def.key, Units.nextStep(def, settings[def.key], direction, depthUnit, speedUnit, fuelUnit))
    }
    function bearingText(deg) { return Units.bearingText(deg) }
    function windFromText(deg) { return Units.windFromText(deg) }
    function positionText(lat, lon) { return Units.positionText(lat, lon) }
    function boatMotionText() {
        var t = "Speed " + speedText(core.sogKnots)
        var src = core.orientationSource
        if (!src) return t
        return t + ", " + (src === "heading" ? "heading " : src === "cog" ? "course " : "last course ") + bearingText(core.orientationDeg)
    }
    function two(n) { return Units.two(n) }
    function hmText(h, m) { return Units.hmText(h, m, clock12) }
    function clockOf(date) { return Units.clockOf(date, clock12) }
    function hourMark(date) { return Units.hourMark(date, clock12) }
    function timeOfDay(unix) { return Units.timeOfDay(unix, clock12) }
    function pastTime(unix) { return Units.pastTime(unix, Date.now(), clock12) }
    function clockText(s) { void clockNow; return Units.clockText(s, Date.now(), clock12) }
    function dayAndTime(unix) { return clockText(unix - nowS()) }
    function durationText(s) { return Units.durationText(s) }
    function offsetText(s) { return Units.offsetText(s) }
    function countdown(s) { return Units.countdown(s, aheadNow, aheadSince) }
    function agoText(unix) { void clockNow; return Units.agoText(unix, nowS()) }
    function windMadeAt(made) { return pastTime(made) }
    function windNextDue(made) { void clockNow; return Units.windNextDue(made, nowS()) }
    function windBehind(made) { void clockNow; return Units.windBehind(made, nowS()) }

    // ---- chart layers
    readonly property bool gpsOk: core.hasPosition && !core.positionStale
    readonly property bool shipOnScreen: core.hasPosition && !bench
    readonly property string noShip: '{"type":"FeatureCollection","features":[]}'
    // The outline stays light at night: the boat must stand out on dark water.
    readonly property string boatIcon: chartStyles.boatIcon(Theme.keep("#e0201b"), Theme.vivid("#ffffff"), "boat-red-" + Theme.palette)
    readonly property string boatIconStale: chartStyles.boatIcon(Theme.keep("#8a8f98"), Theme.vivid("#ffffff"), "boat-stale-" + Theme.palette)
    readonly property string arrowInk: chartStyles.boatIcon(Theme.c("#1b1f24"), "transparent", "arrow-ink-" + Theme.palette)
    readonly property string arrowInkSelected: chartStyles.boatIcon(Theme.c("#ffffff"), "transparent", "arrow-ink-selected-" + Theme.palette)
    readonly property var layerSwitches: Cards.layerSwitches(SettingDefaults.filled(settings, core ? core.settingsSchema : null))
    readonly property int tideMinZoom: 10
    readonly property bool tidesLayerOn: layerSwitches.tides
    property string tideStationsJson: ""
    onTidesLayerOnChanged: loadTideStations()
    // The stations are read once, when the tides layer is first on.
    function loadTideStations() { if (tidesLayerOn && tideStationsJson === "") tideStationsJson = core.tideStations() }
    readonly property bool currentsLayerOn: layerSwitches.currents
    readonly property string currentInk: Theme.keep("#1d4f91")
    readonly property string currentMarkInk: Theme.keep("#10151a")
    readonly property bool windLayerOn: layerSwitches.wind
    onWindLayerOnChanged: askWind()
    readonly property string windStyle: layerSwitches.windStyle
    readonly property bool windDrawn: layerSwitches.windDrawn
    readonly property string windModel: layerSwitches.windModel
    readonly property var windModelNames: ({ "hrrr": "HRRR (Recommended)", "gfs": "GFS" })
    readonly property real windBandStep: speedUnit === "kmh" ? 10 : 5
    readonly property real windBandKn: windBandStep / speedU.factor
    readonly property var windForecast: core.weather && core.weather.forecast ? core.weather.forecast : null
    readonly property bool windDownloading: !!(core.weather && core.weather.downloading)
    readonly property bool shipsLayerOn: layerSwitches.ais
    readonly property string shipInk: Theme.keep("#138a3d")
    readonly property string shipLostInk: Theme.keep("#8a8f98")
    readonly property string shipAlarmInk: Theme.keep("#d92d20")
    readonly property string atonInk: Theme.keep("#b03c95")
    readonly property var notAlarming: ["==", ["get", "alarm"], ""]
    readonly property var notBeacon: ["all", ["==", ["get", "beacon"], ""], ["==", ["get", "aton"], ""]]
    readonly property var shipIconImage: ["case", ["!", notAlarming], "ais-ship-alarm", ["get", "lost"], "ais-ship-lost", "ais-ship"]
    readonly property var shipIconSize: ["interpolate", ["linear"], ["zoom"],
        7, ["case", ["!", notAlarming], 0.7, ["get", "still"], 0.24, 0.33],
        10, ["case", ["!", notAlarming], 0.7, ["get", "still"], 0.4, 0.55]]
    readonly property int stillShipsMinZoom: 9
    readonly property var shipShownAtZoom: ["any", ["!=", ["get", "still"], true], ["!", notAlarming], [">=", ["zoom"], stillShipsMinZoom]]
    readonly property var markerKinds: [
        { id: "marker", label: "Marker" }, { id: "fish", label: "Fish" }, { id: "crab_pot", label: "Crab pots" },
        { id: "rock", label: "Rock" }, { id: "obstruction", label: "Obstruction" }, { id: "anchorage", label: "Anchorage" },
        { id: "favorite", label: "Favorite" }, { id: "dive", label: "Dive site" }]
    readonly property var markerIcons: {
        var icons = {}
        markerKinds.forEach(function (k) {
            icons[k.id] = chartStyles.markerIcon(k.id, Theme.keep("#f08c00"), Theme.keep("#1e2a33"), Theme.c("#ffffff"),
                                                 "marker-" + k.id + "-" + Theme.palette)
        })
        return icons
    }
    readonly property int markerMinZoom: 10
    function markerLabel(id) {
        for (var i = 0; i < markerKinds.length; ++i) if (markerKinds[i].id === id) return markerKinds[i].label
        return markerKinds[0].label
    }
    function markerName(m) { return m && m.name ? m.name : markerLabel(m ? m.icon : "") }
    readonly property bool recording: !!(core.trackRecording && core.trackRecording.start_unix)
    property string tracksData: noShip
    property real tracksVersionSeen: -1
    readonly property string trackTailData: {
        var last = core.trackRecording ? core.trackRecording.last : null
        if (!last || !core.hasPosition || core.positionStale) return noShip
        return JSON.stringify({ type: "Feature", properties: {},
                                geometry: { type: "LineString", coordinates: [[last[1], last[0]], [core.longitude, core.latitude]] } })
    }
    function currentMarkLayout(image, places) {
        return { "icon-image": image, "icon-anchor": "center", "icon-size": 0.5, "icon-rotation-alignment": "map",
                 "icon-allow-overlap": true, "icon-ignore-placement": true,
                 "icon-rotate": ["-", ["get", "heading"], 90],
                 "icon-offset": ["step", ["get", "kn"], ["literal", [places[0], 0]], 0.5, ["literal", [places[1], 0]],
                                 1, ["literal", [places[2], 0]], 1.5, ["literal", [places[3], 0]], 2.5, ["literal", [places[4], 0]],
                                 3.5, ["literal", [places[5], 0]], 4.5, ["literal", [places[6], 0]], 5.5, ["literal", [places[7], 0]]] }
    }
    function downloadWind() {
        if (!shownChart || !shownChart.viewCorners) return
        var c = shownChart.viewCorners()
        var lats = c.map(function (p) { return p[0] }), lons = c.map(function (p) { return p[1] })
        core.weatherDownload(Math.min.apply(null, lons), Math.min.apply(null, lats), Math.max.apply(null, lons), Math.max.apply(null, lats))
    }

    // ---- chart restyling
    readonly property string plainWater: Theme.c("#ffffff")
    readonly property string plainLand: Theme.c("#9ba1a7")
    readonly property var worldFade: ["interpolate", ["linear"], ["zoom"], 8, 1, 9, 0]
    readonly property var namesShown: [">=", ["zoom"], ["coalesce", ["get", "minz"], 0]]
    readonly property var dangerDries: ["match", ["get", "watlev"], [1, 2, 4, 5], true, false]
    readonly property var dangerIsolated: ["all", ["has", "depth"], ["<=", ["get", "depth"], safetyContour],
                                           ["has", "area"], [">=", ["get", "area"], safetyContour]]
    function depthField(d) { return Cards.depthField(depthUnit, d) }
    function clearanceField() { return Cards.clearanceField(heightsInMetres) }
    function noCharts() { return !!(core.charts && core.charts.installed_count === 0) }
    function angleOrZero(deg) { return Cards.angleOrZero(deg) }
    // Made by QUrl, so that a path with spaces, '#' or '%' stays the same file.
    function fileUrl(path) { return core && core.localFileUrl ? core.localFileUrl(path ? String(path) : "") : Cards.fileUrl(path) }

    // ---- tap to explain, tides and currents
    TapState { id: tapState; window: window }
    property var tapAt: null
    property var explainAsked: null
    property var tappedShips: []
    property var watchedShips: []
    property int openWatch: 0
    property bool boatTapped: false
    property int tappedMarker: -1
    property string tappedTrack: ""
    property string tideStationChosen: ""
    property bool tideOpen: false
    // The ship list becomes some hundreds of script objects at each read, at every poll: the
    // ships to show are looked up in the bridge, and its count makes the bindings follow it.
    readonly property var tappedShipViews: shipsLayerOn && tappedShips.length > 0 ? shipViews(tappedShips, core.shipCount) : []
    readonly property var watchedViews: shipsLayerOn && watchedShips.length > 0 ? shipViews(watchedShips, core.shipCount) : []
    function shipViews(mmsis, count) { return core.shipsOf ? core.shipsOf(mmsis) : tapState.views(mmsis, core.shipList) }
    readonly property var selectedShips: openWatch !== 0 && tappedShips.indexOf(openWatch) < 0 ? tappedShips.concat([openWatch]) : tappedShips
    readonly property var windRoutePoint: {
        if (selectedWp < 0 || selectedWp >= wps.length || !tapAt) return null
        var p = wps[selectedWp]
        if (Math.abs(p[0] - tapAt[0]) > 1e-9 || Math.abs(p[1] - tapAt[1]) > 1e-9) return null
        var arr = core.routePlan && core.routePlan.arrivals ? core.routePlan.arrivals[selectedWp] : null
        return { index: selectedWp, arrival: arr ? arr : 0 }
    }
    onWindRoutePointChanged: askWind()
    readonly property var windHere: tapAt && core.wind && core.wind.kn !== undefined && Cards.forSpot(core.wind, tapAt, false) ? core.wind : null
    readonly property var explained: Cards.forSpot(core.explain, tapAt, false) ? core.explain : null
    readonly property bool explainShown: explained !== null
    readonly property var tide: Cards.forSpot(core.tide, tapAt, true) ? core.tide : null
    readonly property var tideStation: tapState.stationOf(tide)
    readonly property var current: Cards.forSpot(core.current, tapAt, true) ? core.current : null
    readonly property bool timeCardShown: explainShown && chartShown && !bench && (current !== null || (tide !== null && tideOpen))
    onTimeCardShownChanged: if (timeCardShown) openTimeBar()
    onTapAtChanged: tapState.spotChanged()
    function explainAt(point) { tapState.explainAt(point) }
    function explainSpot(lat, lon) { tapState.explainSpot(lat, lon) }
    function explainAtLatLon(lat, lon) { tapState.explainAtLatLon(lat, lon) }
    function askExplain() { tapState.askExplain() }
    function askWind() { tapState.askWind() }
    function askTide() { tapState.askTide() }
    function askCurrent() { tapState.askCurrent() }
    function tideDay() { return Cards.tideDay(nowS(), timeOffset) }
    function tideReach() { return tapState.tideReach() }
    function currentReach() { return tapState.currentReach() }
    function currentWords(c) { return Cards.currentWords(c) }
    function currentNextWords(c) { return Cards.currentNextWords(c, window) }
    function showShip(mmsi) { tapState.showShip(mmsi) }
    function shipsAt(p) { return tapState.shipsAt(p) }
    function boatAt(p) { return tapState.boatAt(p) }
    function markerAt(p) { return tapState.markerAt(p) }
    function trackAt(p) { return tapState.trackAt(p) }
    function watching(mmsi) { return watchedShips.indexOf(mmsi) >= 0 }
    function setWatching(mmsi, on) {
        if (on && !watching(mmsi)) watchedShips = watchedShips.concat([mmsi])
        else if (!on && watching(mmsi)) watchedShips = watchedShips.filter(function (m) { return m !== mmsi })
    }
    onWatchedShipsChanged: if (openWatch !== 0 && !watching(openWatch)) openWatch = 0

    // ---- timeline
    TimeState { id: timeState; window: window }
    property alias timeState: timeState
    property real timeOffset: 0
    readonly property bool timeShifted: timeOffset !== 0
    readonly property real latestOffset: Timeline.latestOffset
    readonly property real trackBack: Timeline.trackBack(core.trackRecording, page === "chart", clockNow)
    readonly property real earliestOffset: Timeline.earliestOffset(bench, trackBack, page === "dashboard" ? dashboardPage.historyBack : 0)
    onEarliestOffsetChanged: if (timeOffset < earliestOffset) setTimeOffset(earliestOffset)
    property bool timeFine: false
    property real planShift: 0
    readonly property bool timeBarOpen: !!shownChart && !!shownChart.timelineOpen && shownChart.timelineAvailable !== false
                                        && (page === "chart" || page === "dashboard")
    readonly property real timeBarHeight: page === "chart" && !!chartView && !!chartView.timelineOpen ? 84 : 0
    readonly property bool timeMovable: !!shownChart && shownChart.timelineAvailable !== false
    property bool graphScrubbing: false
    readonly property bool timeSliding: graphScrubbing
    function setTimeOffset(seconds) { timeState.setTimeOffset(seconds) }
    function scrubTo(seconds) { setTimeOffset(Timeline.scrubTarget(seconds, timeFine, nowS())) }
    function openTimeBar() { if (shownChart && shownChart.timelineAvailable !== false) shownChart.timelineOpen = true }
    function closeTimeBar() { if (shownChart) shownChart.timelineOpen = false; setTimeOffset(0) }
    function backToNow() {
        if (chartView) chartView.timelineOpen = false
        if (dashChart) dashChart.timelineOpen = false
        setTimeOffset(0)
        timeFine = false
    }
    function timelinePick(index) { timeState.timelinePick(index) }
    readonly property bool windBarbsWanted: !!shownChart && !!shownChart.windBarbsWanted

    // ---- route
    readonly property var route: core.route ? core.route : ({})
    readonly property var wps: route.waypoints ? route.waypoints : []
    readonly property bool routeFollowing: route.following === true
    readonly property bool routeEditable: wps.length > 0 && !routeFollowing && chartShown && shownChart.showRoute !== false && !bench
    property int selectedWp: -1
    onWpsChanged: if (selectedWp >= wps.length) selectedWp = -1
    readonly property string routeColour: Theme.keep("#1d4ed8")
    readonly property string nextColour: Theme.keep("#f59e0b")
    readonly property int routeGrab: PointerHandler.CanTakeOverFromAnything | PointerHandler.ApprovesTakeOverByHandlersOfDifferentType
    property real clockNow: Date.now()
    readonly property real routeBarShift: routeBar.visible ? routeBar.height + 12 : 0
    // How far down from the top of the chart the cards over it reach on the Chart page: the
    // followed boat is kept below them.
    function coverBottom(item) { return item && item.visible ? item.y + item.height + 12 - chartArea.y : 0 }
    readonly property real chartTopCover: page !== "chart" ? 0
        : Math.max(coverBottom(routeBar), coverBottom(aheadCard), coverBottom(shipAlarmCard), coverBottom(banner), coverBottom(offerCard))
    // How far up from the chart's bottom the wind's key reaches where it stands over the
    // chart's middle (the followed boat's column), as it is with its list closed: the boat is
    // kept above it, and stays put while the list opens.
    readonly property real chartBottomCover: {
        var k = windKey
        if (page !== "chart" || !k || !k.visible) return 0
        var middle = chartArea.x + chartArea.width / 2
        if (k.x > middle + 24 || k.x + k.width < middle - 24) return 0
        return chartArea.y + chartArea.height - k.restTop + 12
    }
    function routeCommit(kind, index, p) {
        routeLog("COMMIT " + kind + " " + index)
        var ll = shownChart.screenToLatLon(p.x, p.y)
        if (kind === "move") { core.routeMove(index, ll[0], ll[1]); selectedWp = index }
        else if (kind === "add") { selectedWp = wps.length; core.routeAdd(ll[0], ll[1]) }
        else { core.routeInsert(index, ll[0], ll[1]); selectedWp = index }
    }
    function onRouteLayer(handler) {
        return routeLayer ? routeLayer.mapFromItem(null, handler.centroid.scenePosition) : handler.centroid.scenePosition
    }
    // The chart's gestures and route drags as they start and end, for a developer chasing a touch
    // fault: silent unless QT_LOGGING_RULES turns on "navorin.route.debug".
    LoggingCategory {
        id: routeCategory
        name: "navorin.route"
        defaultLogLevel: LoggingCategory.Warning
    }
    function routeLog(what) {
        console.debug(routeCategory, ["route", Date.now() % 1000000, what, "| drag=" + (routeLayer ? routeLayer.dragKind + "/" + routeLayer.dragIndex : "/"),
                     "pinch=" + !!(pinch && pinch.active), "pan=" + !!(mapDrag && mapDrag.active)].join(" "))
    }
    onTimeBarOpenChanged: if (timeBarOpen) clockNow = Date.now()
    Connections {
        target: window.core
        ignoreUnknownSignals: true
        function onTimeZoneChanged() { Date.timeZoneUpdated(); window.clockNow = Date.now() }
        function onAheadChanged() { window.aheadSince = Date.now(); window.aheadNow = window.aheadSince }
        function onSettingsChanged() { if (window.tapAt !== null && window.explainAsked !== null) window.askExplain() }
        function onShipListChanged() { tapState.dropGoneWatches(); window.alarmShipMoved() }
    }

    // ---- dangers ahead, alarms and the position
    readonly property var ahead: core.ahead ? core.ahead : ({})
    readonly property bool aheadShown: ahead.active === true && (page === "chart" || page === "dashboard") && !bench
    readonly property bool aheadAlert: aheadShown && ahead.alert === true
    property real aheadSince: Date.now()
    property real aheadNow: Date.now()
    // Read once: each read of the bridge's alarm makes it anew for the script.
    readonly property var alarm: { var a = core.alarm; return a ? a : ({}) }
    // Looked up in the bridge when the alarm or the ships change: read in script, the ship list
    // would be made into an object for every ship at every poll.
    // Taken only when what the card says of it changes (not each move of a ship in sight), so
    // that the card's bindings do not run at every poll.
    property var alarmShip: null
    property string alarmShipWords: ""
    // How many ships the alarm named when its ship was last taken.
    property int alarmShipsNamed: 0
    // Looked for only while its card can be seen (as the card's own rule has it), and at once
    // when it can again: ships in sight move at every poll.
    readonly property bool alarmShipWanted: alarm.sounding === true && (page === "chart" || page === "dashboard") && !bench
    onAlarmShipWantedChanged: findAlarmShip()
    // Ships in sight move at every report, and the card's words with them (a passing ship's
    // distance to the hundredth): while the same ship sounds, its figures are taken again once a
    // second, as a sailor reads them, not at each report (the card laid out anew took a third of
    // the poll). A ship new to the card, and any change of the alarm itself, come at once.
    QuietTimer { id: alarmShipCalm; interval: 1000; onTriggered: window.findAlarmShip() }
    function alarmShipMoved() {
        if (alarmShip !== null && alarmShipWanted && alarm.ships && alarm.ships[0] === alarmShip.mmsi) {
            if (!alarmShipCalm.running) alarmShipCalm.start()
        } else {
            findAlarmShip()
        }
    }
    function findAlarmShip() {
        var found = alarmShipWanted && alarm.ships && alarm.ships.length > 0 ? core.alarmShipOf(alarm.ships[0]) : null
        var ship = found && found.mmsi !== undefined ? found : null
        var words = ship ? ship.mmsi + " " + alarmText(ship) : ""
        alarmShipsNamed = ship ? alarm.ships.length : 0
        if (words === alarmShipWords) return
        alarmShipWords = words
        alarmShip = ship
    }
    // The others in alarm come and go with the ships in sight: while the same ship comes first
    // and as many are named, the card's words can change only with that ship's own figures.
    // alarmShipMoved takes it at once unless the same ship is still first.
    onAlarmChanged: if (alarm.ships && alarm.ships.length === alarmShipsNamed) alarmShipMoved(); else findAlarmShip()
    readonly property string anchorAlarmText: Cards.anchorAlarmText(alarm.anchor, heightU)
    readonly property string timerAlarmText: Cards.timerAlarmText(core.timer)
    function alarmText(s) { return Cards.alarmText(s, alarm.ships, window) }

    // ---- chart status, the offer and the wind forecast
    readonly property var chartsState: core.charts ? core.charts : ({})
    property string bannerDismissed: ""
    readonly property string bannerKey: Cards.bannerKey(chartsState)
    readonly property bool bannerShown: !bench && chartRoomy && !!chartsState.action && !chartsState.job
                                        && bannerKey !== bannerDismissed && topLane.width >= 380
    readonly property var offer: chartsState.offer ? chartsState.offer : null
    readonly property bool offerShown: offer !== null && !bench && shownChart.startDone !== false && chartRoomy && !bannerShown
    readonly property bool windStale: !!(core.weather && core.weather.newer_likely) && !windDownloading
    readonly property real windProgress: Cards.windProgress(core.weather)
    function bannerAction() {
        var a = chartsState.action
        if (a === "update") core.chartsUpdateAll()
        else if (a === "check") core.chartsRefresh()
        else page = "charts"
    }
    function answerOffer(yes) {
        var o = offer
        core.chartsOfferDismiss()
        if (!yes || !o || !shownChart.screenToLatLon) return
        var m = shownChart.map
        var corners = [[0, 0], [m.width, 0], [0, m.height], [m.width, m.height]].map(function (p) { return shownChart.screenToLatLon(p[0], p[1]) })
        var a = Cards.offerArea(o, corners)
        core.chartsSetArea(a.west, a.south, a.east, a.north)
        core.chartsGet()
    }
    function windStatusText() {
        void clockNow
        return Cards.windStatusText(core.weather, windForecast, shownChart.windDrawn !== undefined ? shownChart.windDrawn : windDrawn,
                                    nowS() + timeOffset, window)
    }
    function mapMoved() {
        chartUpkeep.mapView.restart()
        if (shownChart.currentArrowsWanted && currentSettle) currentSettle.restart()
        if (shownChart.windBarbsWanted && windSettle) windSettle.restart()
        if (windAlongWanted && wps.length === 0) chartUpkeep.windAlongSettle.restart()
    }

    // ---- layers card and wind key
    property bool layersOpen: false
    property bool windStyleOpen: false
    readonly property var windScaleColors: chartStyles.windScale(Theme.palette)
    readonly property var windStyleNames: ({ "colors": "Colors and arrows", "colors_barbs": "Colors and barbs", "barbs": "Barbs" })
    property var windAlongData: []
    readonly property bool windAlongWanted: !!shownChart && !!shownChart.windLayerOn && timeBarOpen && !bench
    onWindAlongWantedChanged: chartUpkeep.windAlongSettle.restart()
    function setLayer(key, value) {
        if (page === "dashboard" && dashChart) dashboardsItem.setChartLayer(key, value)
        else core.setSetting("map." + key, value)
    }
    function windBandColor(kn) { return Cards.windBandColor(kn, windBandKn, windScaleColors) }
    function askWindAlong() {
        if (!windAlongWanted) { windAlongData = []; return }
        var ll = shownChart.screenToLatLon(shownChart.map.width / 2, shownChart.map.height / 2)
        core.windAlongAsk(ll[0], ll[1])
    }

    // ---- the on-screen keyboard
    property bool keyboardWanted: false
    property var keyboardDismissed: null
    readonly property bool touchKeyboard: Qt.platform.pluginName === "eglfs" || keyboardAlways
    readonly property var typingInto: {
        var f = activeFocusItem
        if (!f || typeof f.insert !== "function" || f.cursorPosition === undefined || f.readOnly || !f.visible) return null
        return f
    }
    readonly property bool keyboardShown: typingInto !== null && (keyboardWanted || (touchKeyboard && keyboardDismissed !== typingInto))
    function revealTyping() {
        var f = typingInto
        if (!f) return
        for (var a = f.parent; a; a = a.parent) {
            if (a.contentY === undefined || a.flickableDirection === undefined) continue
            var top = f.mapToItem(a.contentItem, 0, 0).y - 16
            var bottom = top + f.height + 32
            // A list starts above 0: at its origin, less the room kept over its rows.
            var least = (a.originY || 0) - (a.topMargin || 0)
            var most = Math.max(least, least + (a.topMargin || 0) + a.contentHeight + (a.bottomMargin || 0) - a.height)
            if (bottom > a.contentY + a.height) a.contentY = Math.min(most, bottom - a.height)
            else if (top < a.contentY) a.contentY = Math.max(least, top)
        }
    }
    KeyboardHost { id: keyboardHost; window: window }
    readonly property var keyboard: keyboardHost.keyboard

    // The idle return to now restarts with every touch, watched without taking it.
    PointHandler {
        parent: window.contentItem
        target: null
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: timeState.touched()
    }

    // ---- what is drawn
    NavRail {
        id: rail
        z: 2
        visible: !window.bench
        parent: window.contentItem
        vertical: parent.width >= parent.height
        page: window.page === "charts" ? window.chartsFrom : window.page
        x: 0
        y: vertical ? 0 : parent.height - height
        width: vertical ? 88 : parent.width
        height: vertical ? parent.height : 68
        fullScreenAvailable: window.hasWindowSystem
        fullScreen: window.visibility === Window.FullScreen
        onSelected: (name) => { if (name === "dashboard" && window.page === "dashboard") dashboardPage.poke(); else window.page = name }
        onFullScreenToggled: window.toggleFullScreen()
    }
    Item {
        id: stage
        // The map draws whole tiles past its edges; the rail stays clear of them.
        clip: true
        x: rail.visible && rail.vertical ? rail.width : 0
        y: 0
        width: window.contentItem.width - x
        height: window.contentItem.height - Math.max(rail.visible && !rail.vertical ? rail.height : 0,
                                                     window.keyboardShown && keyboard ? keyboard.height : 0) - window.timeBarHeight

        // Hidden behind the dashboard, the Home chart of a window opening there is made after
        // the first frame, a little at a time between frames; a page showing it opened before
        // then has it at once.
        Loader {
            id: homeChartLoader
            anchors.fill: parent
            active: window.chartPartsWanted
            asynchronous: window.chartPartsLater
            // Inside the component `window` names the view's own property.
            readonly property var host: window
            sourceComponent: Component {
                ChartView {
                    window: homeChartLoader.host
                    viewName: "home"
                    // Out of sight under the Dashboard, Storage and Settings pages: nothing of it drawn.
                    visible: homeChartLoader.host.page === "chart" || homeChartLoader.host.page === "charts"
                }
            }
            // Made during the window's own making, it is started with the window.
            onLoaded: if (window.pageSet) window.startHomeChart()
        }
        // Under the cards and panels drawn over its chart tile.
        // Out of sight it leaves the window: its tiles follow the boat, and an item that changes
        // while hidden still makes the window draw a frame.
        // Its size is the stage's also while it is out of the window, so that coming back lays
        // out nothing anew.
        DashboardPage { id: dashboardPage; window: window; z: -1; width: stage.width; height: stage.height
                        visible: window.page === "dashboard"; paintsBackground: false
                        parent: visible ? stage : null }
        // ---- the chart manager page, over the Home chart's map
        ChartManager {
            id: charts
            anchors.fill: parent
            map: window.chartView ? window.chartView.map : null
            core: window.core
            focus: opened
            onOpenedChanged: {
                if (opened) {
                    // The area being edited stays put, and its box assumes north up.
                    window.shownChart.following = false
                    if (window.shownChart.mapBearing !== 0) {
                        window.map.easeTo({ bearing: 0 }, { duration: 0 })
                        window.shownChart.mapBearing = 0
                    }
                    window.page = "charts"
                } else if (window.page === "charts") {
                    window.page = "chart"
                }
            }
        }
        // ---- end of the chart manager page
    }
    property alias charts: charts
    // Over the dashboard, the chart area is the chart tile in use.
    readonly property bool onDashChart: page === "dashboard" && !!dashChart
    Item {
        id: chartArea
        x: window.onDashChart ? dashboardPage.chartRect.x : stage.x
        y: window.onDashChart ? dashboardPage.chartRect.y : stage.y
        width: window.onDashChart ? dashboardPage.chartRect.width : stage.width
        height: window.onDashChart ? dashboardPage.chartRect.height : stage.height
    }
    Item {
        id: topLane
        readonly property real leftEdge: window.panelsRightEdge
        // Short of the speed chip, and of the chart's buttons down its right edge.
        readonly property real rightEdge: Math.min(window.speedShown ? chartArea.x + chartArea.width - (window.speedChip ? window.speedChip.width : 0) - 24
                                                                     : chartArea.x + chartArea.width,
                                                   window.shownChart && window.shownChart.toolsLeft !== undefined
                                                   ? chartArea.x + window.shownChart.toolsLeft - 12 : Infinity)
        x: leftEdge; y: chartArea.y; width: rightEdge - leftEdge; height: chartArea.height
    }
    Item { id: pageLane; x: window.cardsOnPage ? stage.x : topLane.x; width: window.cardsOnPage ? stage.width : topLane.width; y: stage.y; height: stage.height }

    // The Chart page's timeline strip, right below the stage, which gives up its height. It is
    // made with the Home chart.
    Loader {
        id: timeBarLoader
        z: 4
        active: window.chartPartsWanted
        asynchronous: window.chartPartsLater
        sourceComponent: Component {
            TimeBar {
                readonly property var host: homeChartLoader.host
                app: host
                core: host.core
                visible: host.timeBarHeight > 0
                x: stage.x
                y: stage.y + stage.height
                width: stage.width
                height: host.timeBarHeight
            }
        }
    }
    readonly property var timeBar: timeBarLoader.item

    RouteBarCard { id: routeBar; app: window }
    AheadCard { id: aheadCard; app: window }
    property alias aheadCard: aheadCard
    property alias routeBar: routeBar
    property alias shipAlarmCard: shipAlarmCard
    property alias status: status
    property alias banner: banner
    property alias offerCard: offerCard
    property alias chartStatus: chartStatus
    readonly property var layersCard: layersLoader.item
    readonly property var windKey: windKeyLoader.item
    ShipAlarmCard { id: shipAlarmCard; app: window }
    NoPositionCard { id: status; app: window }
    ChartBannerCard { id: banner; app: window }
    OfferCard { id: offerCard; app: window }
    ChartStatusChip { id: chartStatus; app: window }
    // The layers card opens from a chart's layers button (the dashboard's chart tiles have one
    // too); the wind key shows on the Chart page only. Both are made with the Home chart, the
    // layers card at once when it is opened before then. Each keeps its own place in the stack.
    Loader {
        id: layersLoader
        z: item ? item.z : 0
        active: window.chartPartsWanted || window.layersOpen
        asynchronous: window.chartPartsLater && !window.layersOpen
        sourceComponent: Component { LayersCard { app: homeChartLoader.host } }
    }
    Loader {
        id: windKeyLoader
        z: item ? item.z : 0
        active: window.chartPartsWanted
        asynchronous: window.chartPartsLater
        sourceComponent: Component { WindKeyCard { app: homeChartLoader.host } }
    }

    // ---- panels over the chart: the watched ships and the explanation of a tapped spot
    WatchList { id: watchList; app: window }
    ExplainPanel { id: explainPanel; app: window; parent: visible ? window.contentItem : null }
    readonly property var explainPanelItem: explainPanel
    // The cards and chips over the chart, which the chart's own touch keeps off.
    readonly property var chartCovers: [routeBar, aheadCard, shipAlarmCard, status, banner, offerCard, chartStatus,
                                        layersCard, windKey, trackChip, noticeChip]
    readonly property var watchListItem: watchList
    // The cards along the top start right of the panel (or of the watched ships while it is closed).
    readonly property real panelsRightEdge: explainPanel.visible && explainPanel.side ? explainPanel.x + explainPanel.width + 12
                                            : watchList.visible && watchList.side ? watchList.x + watchList.width + 12 : chartArea.x
    // ---- end of the panels over the chart

    // ---- notices, hosted pages, first-run layers and the test modes
    // The notice shown now ("" for none): the core's, the chart styles', a core error's, or one
    // the window sets itself with showNotice. Each shows for six seconds from its arrival.
    property string noticeText: ""
    Timer { id: noticeTimer; interval: 6000; onTriggered: window.noticeText = "" }
    property alias noticeTimer: noticeTimer
    function showNotice(text) { noticeText = text; noticeTimer.restart() }
    WindowNotices { window: window }
    NoticeChip { id: noticeChip; app: window }
    property alias noticeChip: noticeChip
    MapCreditLine { id: mapCredit; app: window }
    property alias mapCredit: mapCredit
    // Whether the first frame is drawn: the Storage and Settings pages' files are read after it
    // (see HostedPages).
    property bool firstFrameDrawn: false
    // The first frame, and the script heap collected once a second between two polls.
    property real collectedAt: 0
    FrameUpkeep { id: frameUpkeep; window: window }
    readonly property var collector: frameUpkeep.collector
    HostedPages { id: hostedPages; window: window }
    readonly property alias hostedPages: hostedPages
    property alias dashboardPage: dashboardPage
    readonly property var storagePage: hostedPages.storagePage
    readonly property var settingsPage: hostedPages.settingsPage
    FirstRunNotice { id: firstRunNotice; app: window }
    BoatWifiQuestion { id: boatWifiAsk; app: window }
    property alias firstRunNotice: firstRunNotice
    property alias boatWifiAsk: boatWifiAsk
    // Out of the window unless a benchmark runs: its frame rate changes every 2 s, and a hidden
    // text that changes still makes the window draw a frame (which changes the rate again).
    BenchmarkRun { id: benchRun; app: window; parent: visible ? window.contentItem : null }
    // Made only for the touch target test.
    Loader {
        id: touchTestLoader
        active: window.touchTargets
        sourceComponent: Component { TouchTargetScreen { app: homeChartLoader.host } }
    }
    property alias benchRun: benchRun
    readonly property var touchTest: touchTestLoader.item
    // ---- end of notices, hosted pages, first-run layers and the test modes

    // The brightness setting, where the core cannot dim the screen itself.
    Rectangle {
        parent: window.contentItem
        anchors.fill: parent
        z: 1000
        color: "black"
        opacity: window.core.display && window.core.display.hardware ? 0 : 1 - window.brightness
        visible: opacity > 0.01
    }
}
