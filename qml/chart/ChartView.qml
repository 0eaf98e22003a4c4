import QtQuick
import Navorin
import MapLibre 4.0
import "../js/geometry.js" as Geo
import "../js/ChartViews.js" as ChartViews

// One chart on the screen: the map item, what the user interface adds to its style, and
// what it draws over it; its camera, its start and saved view, its requests to the core.
Item {
    id: root

    required property var window
    property string viewName: "home"
    property bool shown: window.page === "chart"
    property var layers: ({})
    property bool showRoute: true
    property bool showRouteBar: true
    property bool showSpeed: true
    property bool showLayersButton: true
    property bool showTimelineButton: true
    property bool showZoomButtons: true
    property bool showFollowButtons: true
    property bool timelineOpen: false
    property real roomHeight: height
    property bool backdrop: false
    // The clock the view's rules read (milliseconds since the epoch); tests inject their own.
    property var now: function () { return Date.now() }

    readonly property bool isHome: viewName === "home"
    readonly property bool active: window.shownChart === root && !!window.chartShown
    readonly property bool wideEnough: isHome || (width >= 340 && height >= 240)
    readonly property bool startView: isHome && !!window.hasStartView
    readonly property bool onChartsPage: viewName === "home" && window.page === "charts"
    readonly property real timelineHeight: 84
    readonly property bool timelineRoom: width >= 340 && roomHeight >= 240 + timelineHeight
    readonly property bool timelineAvailable: isHome || (showTimelineButton && timelineRoom && !backdrop)
    readonly property bool overlaysShown: shown && !backdrop
    // On the screen: shown by the window and not under a page that covers it. A view out of
    // sight takes no data, moves no camera and asks for nothing, so that it draws no frame.
    readonly property bool seen: visible && (!isHome || window.page === "chart" || window.page === "charts")
    onSeenChanged: if (seen) onOwnShip()
    function layerChoice(key, fallback) {
        var v = layers ? layers[key] : undefined
        return v !== undefined && v !== null ? v : fallback
    }
    // The window's layer switch, or (a window without one) its setting.
    function windowLayer(name, key, fallback) {
        var v = window[name]
        if (v !== undefined && v !== null)
            return v
        var s = window.core && window.core.settings ? window.core.settings[key] : undefined
        return s !== undefined && s !== null ? s : fallback
    }
    readonly property bool shipsLayerOn: !!layerChoice("ais", windowLayer("shipsLayerOn", "map.ais", true))
    readonly property bool tidesLayerOn: !!layerChoice("tides", windowLayer("tidesLayerOn", "map.tides", false))
    readonly property bool currentsLayerOn: !!layerChoice("currents", windowLayer("currentsLayerOn", "map.currents", false))
    readonly property bool windLayerOn: !!layerChoice("wind", windowLayer("windLayerOn", "map.wind", false))
    readonly property string windStyle: {
        var s = layerChoice("wind_style", windowLayer("windStyle", "map.wind_style", "colors"))
        return s && s !== "off" ? String(s) : "colors"
    }
    readonly property bool windDrawn: !!layerChoice("wind_drawn", windowLayer("windDrawn", "map.wind_drawn", true))
    readonly property real minZoom: Math.max(1, Math.log(Math.max(1, map.width) / 512) / Math.LN2)
    readonly property real fingerPixels: 22
    // Read only by the boat's overlay: hidden, it does not follow the speed, the boat and the zoom.
    // To the whole pixel, from the boat's latitude to the hundredth of a degree (a pixel's metres
    // then differ by a few parts in ten thousand): the dot stays put as the boat moves on at one
    // speed, rather than being placed again at every position.
    readonly property real boatLatitude: window.core ? Math.round(window.core.latitude * 100) / 100 : 0
    readonly property real markPixels: {
        var core = window.core
        if (!core || !core.hasPosition || !shipOverlay.visible)
            return 0
        map.zoomLevel
        return Math.round(core.sogKnots * 185.2 / metresPerPixel(boatLatitude))
    }
    readonly property point boatScreenPoint: {
        // The boat's place on screen first: a view made a little at a time works it out here,
        // and keeping the boat there moves the map, which must come before the map is read.
        var onScreen = boatOnScreen
        if (following && !gliding)
            return onScreen
        // With the boat's overlay and the corridor hidden nothing draws it: it does not follow the map.
        if (!shipOverlay.visible && !dangers.shown)
            return Qt.point(-1000, -1000)
        var core = window.core
        var c = map.coordinate
        var cam = { lat: c[0], lon: c[1], zoom: map.zoomLevel, bearing: mapBearing, width: width, height: height }
        return core && core.hasPosition ? Geo.latLonToScreen(cam, core.latitude, core.longitude) : Qt.point(-1000, -1000)
    }
    readonly property bool routeDragging: routeLayer.holders > 0
    property real lastPinchEnd: 0
    readonly property real pinchSettleMs: 1500
    readonly property var viewsWritten: ChartViews.written

    property alias map: map
    property alias routeLayer: routeLayer
    property alias tapRing: tapRing
    property alias tideLine: tideLine
    property alias mapTouch: mapTouch
    property alias mapDrag: mapDrag
    property alias pinch: pinch
    property alias currentSettle: requests.currentSettle
    property alias currentSlide: requests.currentSlide
    property alias windSettle: requests.windSettle
    property alias windSlide: requests.windSlide
    property alias chartTideSettle: requests.chartTideSettle
    property alias chartTideSlide: requests.chartTideSlide
    property alias requests: requests
    // What the window reads to re-ask after its own time and map changes.
    readonly property bool currentArrowsWanted: requests.currentArrowsWanted
    readonly property bool windBarbsWanted: requests.windBarbsWanted
    readonly property bool chartTideWanted: requests.chartTideWanted
    function askChartTide() { requests.askChartTide() }
    property alias styleObjects: styleObjects
    property alias windColorsA: styleObjects.windColorsA
    property alias windColorsB: styleObjects.windColorsB
    property alias windColorsSwap: styleObjects.windColorsSwap
    property alias windHider: styleObjects.windHider
    property alias shipOverlay: shipOverlay
    property alias northMarker: northMarker
    property alias corridor: dangers.corridor
    property alias dangersAhead: dangers
    property alias startTimer: startTimer
    property alias saveTimer: saveTimer
    property alias settleTimer: settleTimer
    property alias keepTimer: keepTimer
    property alias glide: glide

    // ---- Colours ---------------------------------------------------------------------------
    // A day colour for the palette: converted (light turns dark) or kept (only dimmed).
    function c(day) { return colourFor(day, false) }
    function keep(day) { return colourFor(day, true) }
    function vivid(day) {
        var styles = window.chartStyles
        var palette = window.palette || "day"
        return styles && palette !== "day" ? styles.vividColour(day, palette) : String(day)
    }
    function colourFor(day, kept) {
        var styles = window.chartStyles
        var palette = window.palette || "day"
        return styles && palette !== "day" ? styles.colour(day, palette, kept) : String(day)
    }

    // ---- Screen geometry ---------------------------------------------------------------------
    function camera() {
        var c = map.coordinate
        return { lat: c[0], lon: c[1], zoom: map.zoomLevel, bearing: mapBearing, width: width, height: height }
    }
    function screenToLatLon(x, y) { return Geo.screenToLatLon(camera(), x, y) }
    function latLonToScreen(lat, lon) { return Geo.latLonToScreen(camera(), lat, lon) }
    function metresPerPixel(lat) { return Geo.metresPerPixel(lat, map.zoomLevel) }
    function pixelsBetween(a, b) { return Geo.pixelsBetween(a, b, map.zoomLevel) }
    function viewCorners() { return Geo.viewCorners(camera()) }
    function mapViewNow() { return { zoom: map.zoomLevel, lat: map.coordinate[0], lon: map.coordinate[1] } }

    function showAt(lat, lon, metresPerPx) {
        if (isNaN(lat) || isNaN(lon) || !(metresPerPx > 0))
            return
        map.coordinate = [lat, lon]
        var z = Math.log(Geo.EARTH * Math.cos(lat * Geo.DEG) / (512 * metresPerPx)) / Math.LN2
        map.zoomLevel = Math.min(20, Math.max(minZoom, z))
    }

    function bringIntoView(lat, lon) {
        var panel = window.explainPanelItem
        var side = !!(panel && panel.side)
        var left = side ? panel.width + 24 : 0
        var bottom = side ? height : height / 2
        var p = latLonToScreen(lat, lon)
        if (p.x > left + 40 && p.x < width - 40 && p.y > 40 && p.y < bottom - 40)
            return
        following = false
        map.coordinate = screenToLatLon(width / 2 + p.x - (left + (width - left) / 2), height / 2 + p.y - bottom / 2)
    }

    // ---- Following the boat ------------------------------------------------------------------
    property bool following: !startView && !backdrop
    property string tileOrientation: "north_up"
    readonly property bool courseUp: isHome
        ? window.setting("map.orientation") === "course_up"
        : (tileOrientation === "course_up" && showFollowButtons)
    property real mapBearing: 0
    property real shownCourse: NaN
    property bool gliding: false
    property real glideZoom: NaN
    property var glideFrom: []
    property var glideTo: []
    property real glideAt: 0
    readonly property real boatBelowMiddle: following && courseUp && !window.bench ? Geo.boatBelow(map.height, map.zoomLevel) : 0
    // The height the window's cards (route bar, red alarm cards) cover at the top of this view:
    // a followed boat sits in the middle of the part left free, so no card ever hides it. At
    // most half the view is given up.
    readonly property real coveredTop: window.bench ? 0 : Math.max(0, Math.min(height / 2, Number(window.chartTopCover) || 0))
    // Likewise the wind's key from the bottom, where it reaches the boat's column.
    readonly property real coveredBottom: window.bench ? 0 : Math.max(0, Math.min(height / 2 - coveredTop, Number(window.chartBottomCover) || 0))
    readonly property real freeHeight: height - coveredTop - coveredBottom
    readonly property point boatOnScreen: Qt.point(width / 2, coveredTop + freeHeight / 2
                                                   + boatBelowMiddle * freeHeight / Math.max(1, height))
    property real followAcrossNm: 50

    function boat() { return [window.core.latitude, window.core.longitude] }
    function hasFix() { return !!(window.core && window.core.hasPosition) }

    function cameraFor(lat, lon, bearing) {
        return Geo.ahead(lat, lon, (boatOnScreen.y - height / 2) * metresPerPixel(lat), bearing)
    }
    function updateShownCourse() {
        if (!courseUp || !following) {
            shownCourse = NaN
            return
        }
        shownCourse = Geo.smoothCourse(shownCourse, window.core.cogDeg)
    }
    function wantedBearing(up) {
        if (!up)
            return 0
        if (isNaN(shownCourse) && window.core && !isNaN(window.core.cogDeg))
            shownCourse = window.core.cogDeg
        return isNaN(shownCourse) ? undefined : shownCourse
    }
    function stopGlide() {
        glide.stop()
        gliding = false
    }
    function followCamera(duration, up, zoom) {
        stopGlide()
        var bearing = wantedBearing(up)
        var b = boat()
        if (duration > 0) {
            var turnTo = bearing === undefined ? mapBearing : bearing
            var end = cameraFor(b[0], b[1], turnTo)
            gliding = true
            glideZoom = zoom === undefined ? NaN : zoom
            glideFrom = [map.coordinate[0], map.coordinate[1], map.zoomLevel, mapBearing]
            glideTo = [end[0], end[1], zoom === undefined ? map.zoomLevel : zoom, mapBearing + Geo.shortWay(mapBearing, turnTo)]
            glideAt = 0
            glide.duration = duration
            glide.start()
            return
        }
        var cam = { center: cameraFor(b[0], b[1], bearing === undefined ? mapBearing : bearing) }
        if (zoom !== undefined)
            cam.zoom = zoom
        if (bearing !== undefined) {
            cam.bearing = bearing
            mapBearing = bearing
        }
        map.easeTo(cam, { duration: 0 })
        glideZoom = zoom === undefined ? NaN : zoom
        settleTimer.interval = duration + 100
        settleTimer.restart()
    }
    onGlideAtChanged: {
        if (!gliding || glideFrom.length !== 4)
            return
        var v = []
        for (var i = 0; i < 4; ++i)
            v.push(glideFrom[i] + (glideTo[i] - glideFrom[i]) * glideAt)
        map.coordinate = [v[0], v[1]]
        map.zoomLevel = v[2]
        if (glideTo[3] !== glideFrom[3]) {
            mapBearing = ((v[3] % 360) + 360) % 360
            map.easeTo({ center: [v[0], v[1]], zoom: v[2], bearing: mapBearing }, { duration: 0 })
        }
    }
    NumberAnimation {
        id: glide
        target: root
        property: "glideAt"
        from: 0
        to: 1
        easing.type: Easing.OutCubic
        onFinished: {
            if (!root.gliding)
                return
            root.gliding = false
            root.glideZoom = NaN
            root.keepOnBoat()
        }
    }
    onFollowingChanged: {
        if (!following && gliding) {
            stopGlide()
            glideZoom = NaN
        }
    }
    function keepOnBoat() {
        if (!following || !hasFix() || window.bench || gliding)
            return
        var b = boat()
        var to = cameraFor(b[0], b[1], mapBearing)
        if (pixelsBetween(map.coordinate, to) >= 1)
            map.coordinate = to
    }
    onBoatOnScreenChanged: keepOnBoat()
    function onOwnShip() {
        if (!seen || !following || !hasFix() || window.bench || !startDone || gliding)
            return
        updateShownCourse()
        var b = boat()
        var to = cameraFor(b[0], b[1], mapBearing)
        var off = pixelsBetween(map.coordinate, to)
        if (off > 100)
            followCamera(800, courseUp)
        else if (courseUp && !isNaN(shownCourse) && shownCourse !== mapBearing)
            followCamera(0, courseUp)
        else if (off >= 1)
            map.coordinate = to
    }
    function setOrientation(mode) {
        if (isHome) {
            window.core.setSetting("map.orientation", mode)
        } else {
            tileOrientation = mode
            saveView(false)
        }
        shownCourse = NaN
        if (hasFix())
            followCamera(400, mode === "course_up")
    }
    function viewAcross(nm, lat) { return Geo.zoomAcross(nm, lat, Math.min(width, height)) }
    function followAgain() {
        following = true
        shownCourse = NaN
        if (!hasFix())
            return
        var close = Math.ceil(viewAcross(followAcrossNm, window.core.latitude) - 0.05)
        followCamera(500, courseUp, map.zoomLevel < close ? close : undefined)
    }
    function zoomCentre(point) { return following && hasFix() ? boatOnScreen : point }
    onShowFollowButtonsChanged: {
        if (showFollowButtons || isHome || mapBearing === 0)
            return
        shownCourse = NaN
        if (following && hasFix()) {
            followCamera(400, false)
        } else {
            mapBearing = 0
            map.easeTo({ center: map.coordinate, zoom: map.zoomLevel, bearing: 0 }, { duration: 0 })
        }
    }
    Timer {
        id: settleTimer
        interval: 100
        onTriggered: {
            if (root.gliding)
                return
            var z = isNaN(root.glideZoom) ? map.zoomLevel : root.glideZoom
            root.glideZoom = NaN
            if (map.styleLoaded)
                map.easeTo({ center: map.coordinate, zoom: z, bearing: root.mapBearing }, { duration: 0 })
            root.keepOnBoat()
        }
    }
    Timer {
        id: keepTimer
        interval: 3000
        repeat: true
        running: root.seen && root.following && root.startDone && root.hasFix() && !root.window.bench
        onTriggered: root.keepOnBoat()
    }
    Connections {
        target: root.window.core
        ignoreUnknownSignals: true
        function onOwnShipChanged() { root.onOwnShip() }
        function onStateChanged() { root.onStateUpdate() }
        function onSettingsChanged() { root.tryStart() }
        function onTracksChanged() { root.fetchTracks() }
    }

    // ---- Where the chart opens, and its saved view ---------------------------------------------
    property bool startDone: startView || !!window.bench || backdrop
    property bool startWaitingForFix: false
    property bool fallbackStart: false
    property real fallbackZoom: 3
    // With no position and no chart the chart opens over charted waters, not at 0, 0: the
    // selected chart area while the catalogue has charts in it, else the coasts of the United
    // States, which the chart catalogue covers. [lat, lon, zoom] once opened there.
    readonly property var usWaters: [-125, 24, -66, 49.5]
    property var fallbackView: [0, 0, fallbackZoom]
    property var lastSavedView: null

    function settingsReady() { return !!(window.core && window.core.settingsReady) }
    function setting(key) { return window.core && window.core.settings ? window.core.settings[key] : undefined }
    function gpsOk() { return window.gpsOk !== undefined ? !!window.gpsOk : hasFix() && !window.core.positionStale }
    function chartsHome() {
        var s = window.chartsState || (window.core ? window.core.charts : null)
        if (s && s.home && s.home.length === 2)
            return s.home
        // A chart named on the command line: its middle. A set across 180° has its west edge
        // east of its east edge.
        var b = window.fixedBounds
        if (!b || b.length !== 4)
            return null
        var lon = (b[0] + b[2] + (b[0] > b[2] ? 360 : 0)) / 2
        return [(b[1] + b[3]) / 2, lon > 180 ? lon - 360 : lon]
    }
    function noChartsInstalled() {
        var s = window.chartsState || (window.core ? window.core.charts : null)
        return !!(s && s.installed_count !== undefined && Number(s.installed_count) === 0)
    }

    function savedViewText() {
        if (isHome) {
            var t = setting("map.last_view")
            return t === undefined || t === null ? "" : String(t)
        }
        var all = ChartViews.readAll(setting("dashboards.views"))
        var e = all[viewName]
        return e === undefined || e === null ? "" : String(e)
    }
    function tryStart() {
        if (!window || startDone || !settingsReady())
            return
        if (!isHome && (width < 50 || height < 50 || viewName === "dash_none"))
            return
        var saved = ChartViews.parse(savedViewText())
        if (!isHome && saved.length >= 5)
            tileOrientation = saved[4] === 1 ? "course_up" : "north_up"
        if (saved.length >= 4 && saved.slice(0, 4).every(isFinite) && Math.abs(saved[0]) <= 85 && Math.abs(saved[1]) <= 180
                && (isHome || saved[2] > 4)) {
            finishStart(saved[0], saved[1], saved[2], saved[3] === 1)
            lastSavedView = saved
            return
        }
        if (gpsOk()) {
            startAtBoat()
            return
        }
        if (!startTimer.running)
            startTimer.start()
    }
    Timer {
        id: startTimer
        interval: 3000
        onTriggered: {
            if (root.startDone)
                return
            if (root.gpsOk()) {
                root.startAtBoat()
                return
            }
            var conns = root.window.core ? root.window.core.connections : []
            if (!root.startWaitingForFix && conns && conns.some(function (c) { return c && c.status === "receiving" })) {
                root.startWaitingForFix = true
                interval = 2000
                start()
                return
            }
            var home = root.chartsHome()
            if (home) {
                root.finishStart(home[0], home[1], root.viewAcross(30, home[0]), true)
                return
            }
            root.fallbackStart = true
            root.fallbackView = root.boundsView(root.fallbackBounds())
            root.finishStart(root.fallbackView[0], root.fallbackView[1], root.fallbackView[2], false)
        }
    }
    function onStateUpdate() {
        if (!startDone && startTimer.running && gpsOk())
            startAtBoat()
        else if (fallbackStart && gpsOk())
            leaveFallbackStart()
    }
    function finishStart(lat, lon, zoom, follow) {
        startDone = true
        startTimer.stop()
        map.coordinate = [lat, lon]
        map.zoomLevel = Math.min(18, Math.max(minZoom, zoom))
        following = follow
        if (following && courseUp && hasFix())
            followCamera(0, true)
    }
    function startAtBoat() {
        finishStart(window.core.latitude, window.core.longitude,
                    viewAcross(noChartsInstalled() ? 130 : 30, window.core.latitude), true)
    }
    function fallbackBounds() {
        var s = window.chartsState || (window.core ? window.core.charts : null)
        var a = s ? s.area : null
        var charted = s && Array.isArray(s.groups) && s.groups.length > 0
        if (charted && a && a.length === 4 && a.every(function (v) { return v !== null && isFinite(v) }) && a[1] < a[3])
            return a
        return usWaters
    }
    // The centre and zoom that show [west, south, east, north] whole, 24 px in from the edges;
    // an area across 180° has its west edge east of its east edge.
    function boundsView(b) {
        var span = b[2] - b[0] + (b[0] > b[2] ? 360 : 0)
        var lon = b[0] + span / 2
        var top = Geo.mercY(b[3]), bottom = Geo.mercY(b[1])
        var w = Math.max(1, width - 48), h = Math.max(1, height - 48)
        var zoom = Math.log(Math.min(w / (512 * Math.max(span / 360, 1e-9)), h / (512 * Math.max(Math.abs(bottom - top), 1e-9)))) / Math.LN2
        return [Geo.latOfY((top + bottom) / 2), lon > 180 ? lon - 360 : lon, Math.min(18, Math.max(minZoom, zoom))]
    }
    function atFallbackView() {
        var v = fallbackView
        return Math.abs(map.coordinate[0] - v[0]) <= 0.01 && Math.abs(map.coordinate[1] - v[1]) <= 0.01 && Math.abs(map.zoomLevel - v[2]) <= 0.01
    }
    function leaveFallbackStart() {
        var still = atFallbackView()
        fallbackStart = false
        if (still)
            startAtBoat()
    }
    function saveView(exact) {
        if (fallbackStart && atFallbackView())
            return
        var v = [map.coordinate[0], map.coordinate[1], map.zoomLevel, following ? 1 : 0, courseUp ? 1 : 0]
        if (!ChartViews.worthSaving(lastSavedView, v, exact, isHome))
            return
        lastSavedView = v
        writeViewText(ChartViews.text(v, isHome))
    }
    function writeViewText(text) {
        if (isHome) {
            window.core.setSetting("map.last_view", text)
            return
        }
        var all = ChartViews.merged(setting("dashboards.views"), viewName, text)
        window.core.setSetting("dashboards.views", JSON.stringify(all))
    }
    Timer {
        id: saveTimer
        interval: 120000
        repeat: true
        running: root.startDone && !root.window.bench && !root.startView && !root.backdrop && root.settingsReady()
        onTriggered: root.saveView(false)
    }
    onWidthChanged: if (!isHome && !startDone) tryStart()
    onHeightChanged: if (!isHome && !startDone) tryStart()
    onViewNameChanged: if (!isHome && !startDone) tryStart()
    Component.onCompleted: {
        // The window adds the Home chart's objects itself once it says so; until then the
        // Home chart adds its own too.
        if (!isHome || !window.addsHomeChartObjects) {
            styleObjects.addParameters()
            if (window.chartMode)
                styleObjects.restyleChart(true)
            styleObjects.addWindHiders()
        }
        tryStart()
    }
    Component.onDestruction: {
        if (isHome)
            return
        if (startDone && !window.bench && !startView && !backdrop && settingsReady())
            saveView(true)
        if (window.core)
            window.core.viewClose(viewName)
    }
    Connections {
        target: root.window
        ignoreUnknownSignals: true
        function onChartModeChanged() { if (!root.isHome) root.styleObjects.restyleChart(!!root.window.chartMode) }
    }

    // ---- Tracks, shared by every chart of the window ---------------------------------------------
    function fetchTracks() {
        var core = window.core
        if (!core || window.tracksVersionSeen === undefined || core.tracksVersion === window.tracksVersionSeen)
            return
        window.tracksVersionSeen = core.tracksVersion
        window.tracksData = core.tracksJson()
    }

    // ---- The map --------------------------------------------------------------------------------
    MapLibre {
        id: map
        anchors.fill: parent
        style: root.window.styleUrl || ""
        coordinate: root.startView ? [root.window.view[0], root.window.view[1]] : [0, 0]
        zoomLevel: root.startView ? root.window.view[2] : root.window.chartMode ? 14 : 3
        focus: true

        property double styleSetAt: Date.now()
        onStyleChanged: styleSetAt = Date.now()
        onFirstCompleteFrame: if (root.window.bench) console.info("map: first complete frame " + (Date.now() - styleSetAt) + " ms after the style was set")
        onZoomLevelChanged: if (zoomLevel < root.minZoom - 0.000001) zoomLevel = root.minZoom
        onStyleLoadedChanged: {
            if (!styleLoaded)
                return
            var z = zoomLevel
            zoomLevel = z + 0.001
            zoomLevel = z
        }

        // --bench-mode pinch: the map zooms fast about a point off the middle, as two fingers do.
        // The window flies the other benchmark runs ("pan", "panzoom") itself.
        FrameAnimation {
            running: !!root.window.bench && root.window.benchMode === "pinch" && map.styleLoaded
            property real t: 0
            property real startZoom: NaN
            onRunningChanged: if (running && isNaN(startZoom)) startZoom = map.zoomLevel
            onTriggered: {
                t += frameTime
                if (root.window.benchMode === "pinch") {
                    // Two zoom levels in and out at about three levels a second.
                    var zoom = startZoom + 2 * Math.asin(Math.sin(t * 2.25)) / (Math.PI / 2)
                    map.scale(Math.pow(2, zoom - map.zoomLevel), Qt.point(map.width * 0.4, map.height * 0.6))
                    return
                }
                var speed = 240 * frameTime
                map.pan(Qt.point(-speed * Math.cos(t * 0.3), -speed * Math.sin(t * 0.3)))
                if (root.window.benchMode !== "pan")
                    map.scale(Math.pow(2, 0.5 * frameTime * Math.cos(t * 0.8)), Qt.point(map.width / 2, map.height / 2))
            }
        }
    }

    ChartStyleObjects {
        id: styleObjects
        view: root
    }
    ChartRequests {
        id: requests
        view: root
    }

    // ---- Touch on the map ------------------------------------------------------------------------
    Item {
        id: mapTouch
        readonly property rect listArea: root.window.chartsItem && root.window.chartsItem.listRect
                                         ? root.window.chartsItem.listRect : Qt.rect(0, 0, 0, 0)
        readonly property bool listAtRight: listArea.width > 0 && listArea.height > 0 && listArea.x > 0
        readonly property bool listAtBottom: listArea.width > 0 && listArea.height > 0 && listArea.x <= 0
        x: 0
        y: 0
        width: listAtRight ? listArea.x : map.width
        height: listAtBottom ? listArea.y : map.height
        enabled: (root.shown || root.onChartsPage) && !root.backdrop

        function onItem(item, p) {
            if (!item || !item.visible)
                return false
            var q = item.mapFromItem(mapTouch, p.x, p.y)
            return q.x >= 0 && q.y >= 0 && q.x < item.width && q.y < item.height
        }
        containmentMask: QtObject {
            function contains(p: point): bool {
                if (p.x < 0 || p.y < 0 || p.x >= mapTouch.width || p.y >= mapTouch.height)
                    return false
                if (mapTouch.onItem(root.window.explainPanelItem, p) || mapTouch.onItem(root.window.watchListItem, p))
                    return false
                // A card or button over the chart keeps the map's fingers off it, also when it
                // came up under a finger already down: the map's tap, which lifts there, would
                // otherwise open a tap card for the spot under the button.
                var covers = (root.window.chartCovers || []).concat(chartTools.covers || [])
                for (var i = 0; i < covers.length; ++i)
                    if (mapTouch.onItem(covers[i], p))
                        return false
                return true
            }
        }

        DragHandler {
            id: mapDrag
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
            property point last
            // Where the finger was when the map first had it: at its press, or where a pinch
            // that it was part of ended.
            property point from
            onGrabChanged: function (transition, point) {
                if (transition === PointerDevice.GrabPassive)
                    from = mapTouch.mapFromItem(null, point.scenePosition.x, point.scenePosition.y)
            }
            onActiveChanged: {
                if (root.window.routeLog)
                    root.window.routeLog("map pan active=" + active)
                if (active) {
                    root.following = false
                    // The stretch before the drag threshold counts too: what was under the
                    // finger stays under it, and drags that come back return the map to where it was.
                    var p = centroid.position
                    map.pan(Qt.point(p.x - from.x, p.y - from.y))
                    last = p
                }
            }
            onCentroidChanged: {
                if (!active)
                    return
                var p = centroid.position
                map.pan(Qt.point(p.x - last.x, p.y - last.y))
                last = p
            }
        }
        PinchHandler {
            id: pinch
            target: null
            property real lastScale: 1
            onActiveChanged: {
                if (root.window.routeLog)
                    root.window.routeLog("pinch active=" + active)
                lastScale = 1
                if (active) {
                    routeLayer.dragKind = ""
                    routeLayer.dragIndex = -1
                } else {
                    root.lastPinchEnd = root.now()
                }
            }
            onActiveScaleChanged: {
                if (!active)
                    return
                root.zoomBy(activeScale / lastScale, root.zoomCentre(centroid.position))
                lastScale = activeScale
            }
        }
        WheelHandler {
            id: wheel
            target: null
            acceptedDevices: PointerDevice.AllDevices
            acceptedPointerTypes: PointerDevice.AllPointerTypes
            onWheel: (event) => root.zoomBy(Math.pow(2, event.angleDelta.y / 120), root.zoomCentre(point.position))
        }
        TapHandler {
            id: tap
            objectName: "mapTap"
            enabled: root.active && root.wideEnough && !root.window.bench
            onTapped: (eventPoint) => {
                var at = tap.parent.mapToItem(routeLayer, eventPoint.position.x, eventPoint.position.y)
                if (routeLayer.takesAt(at))
                    return
                if (root.window.windStyleOpen) {
                    root.window.windStyleOpen = false
                    return
                }
                if (root.window.explainAt)
                    root.window.explainAt(eventPoint.position)
            }
        }
    }
    function zoomBy(factor, centre) {
        if (!(factor > 0))
            return
        var target = map.zoomLevel + Math.log(factor) / Math.LN2
        if (target < minZoom)
            factor = Math.pow(2, minZoom - map.zoomLevel)
        map.scale(factor, centre)
        if (map.zoomLevel < minZoom - 0.000001)
            map.zoomLevel = minZoom
    }

    // ---- The tide line and the tap ring ------------------------------------------------------
    Item {
        id: tideLine
        anchors.fill: parent
        clip: true
        visible: root.active && !!root.window.tideStation && !root.window.bench
        readonly property point from: {
            map.coordinate; map.zoomLevel; root.mapBearing
            var t = root.window.tapAt
            return t ? root.latLonToScreen(t[0], t[1]) : Qt.point(0, 0)
        }
        readonly property point to: {
            map.coordinate; map.zoomLevel; root.mapBearing
            var s = root.window.tideStation
            return s ? root.latLonToScreen(s.lat, s.lon) : Qt.point(0, 0)
        }
        DashedLine {
            from: tideLine.from
            to: tideLine.to
            lineWidth: 2
            dash: [4, 3]
            colour: root.keep("#0b6fa4")
        }
        Rectangle {
            x: tideLine.to.x - 11
            y: tideLine.to.y - 11
            width: 22
            height: 22
            radius: 11
            color: root.keep("#0b6fa4")
            border.width: 2
            border.color: root.keep("#ffffff")
            Text {
                anchors.centerIn: parent
                text: "T"
                font.pixelSize: 13
                font.bold: true
                color: Theme.readableOn(root.keep("#ffffff"), parent.color, 5)
                textFormat: Text.PlainText
            }
        }
    }
    Item {
        id: tapRing
        anchors.fill: parent
        clip: true
        visible: root.active && !!root.window.tapAt
        readonly property point at: {
            map.coordinate; map.zoomLevel; root.mapBearing
            var t = root.window.tapAt
            return t ? root.latLonToScreen(t[0], t[1]) : Qt.point(-1000, -1000)
        }
        readonly property real size: 2 * root.fingerPixels + 6
        Rectangle {
            x: tapRing.at.x - width / 2
            y: tapRing.at.y - height / 2
            width: tapRing.size
            height: tapRing.size
            radius: width / 2
            color: "transparent"
            border.width: 5
            border.color: root.c("#ffffff")
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1.5
                radius: width / 2
                color: "transparent"
                border.width: 2.5
                border.color: root.keep("#1e2a33")
            }
        }
    }

    // ---- Drawn over the map ----------------------------------------------------------------------
    RouteLayer {
        id: routeLayer
        view: root
        anchors.fill: parent
    }
    // Out of sight, the boat's marks leave the window: an item that moves while hidden still
    // makes the window draw a frame. Each has a place of its own, so it comes back in its order.
    Item { id: shipOverlayPlace; anchors.fill: parent }
    Item { id: dangersPlace; anchors.fill: parent }
    ShipOverlay {
        id: shipOverlay
        view: root
        parent: root.seen ? shipOverlayPlace : null
        width: root.width
        height: root.height
    }
    DangersAhead {
        id: dangers
        view: root
        parent: root.seen ? dangersPlace : null
        width: root.width
        height: root.height
    }
    NorthMarker {
        id: northMarker
        view: root
    }

    Item { id: chartToolsPlace; anchors.fill: parent }
    ChartTools {
        id: chartTools
        view: root
        parent: root.seen ? chartToolsPlace : null
        width: root.width
        height: root.height
    }
    // The map buttons the window's cards are placed against.
    readonly property Item layersButton: chartTools.layersButton
    readonly property Item timeButton: chartTools.timeButton
    readonly property Item speedChip: chartTools.speedChip
    readonly property Item tideChipBox: chartTools.tideChipBox
    readonly property real toolsLeft: chartTools.toolsLeft
    readonly property var toolBoxes: chartTools.buttonBoxes
    TimelineStrip {
        view: root
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
