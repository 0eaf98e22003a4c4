import QtQuick
import "../js/geometry.js" as Geo

// A chart view's own questions to the core: current arrows, wind barbs and speeds, and the
// tide its soundings are drawn with, held back while the map moves and the time slides.
QtObject {
    id: req

    required property var view
    readonly property var window: view.window
    readonly property var core: window.core
    readonly property var map: view.map

    readonly property real currentArrowZoom: 10
    readonly property bool currentArrowsWanted: view.currentsLayerOn && !!window.chartMode && view.shown && !window.bench
                                                && !view.styleObjects.windPlain && map.zoomLevel >= currentArrowZoom
    readonly property bool windBarbsWanted: view.windLayerOn && view.windDrawn && view.shown && !window.bench && map.styleLoaded
    readonly property bool chartTideWanted: view.tidesLayerOn && !!window.chartMode && view.shown && !window.bench
                                            && map.zoomLevel >= (window.tideMinZoom || 10)

    readonly property var answers: core && core.viewAnswers ? (core.viewAnswers[view.viewName] || ({})) : ({})
    readonly property real currentArrowsSeq: answers.currentArrowsSeq || 0
    property string currentArrowsJson: ""
    readonly property real currentSpacing: 34
    readonly property real windBarbsSeq: answers.windBarbsSeq || 0
    property string windBarbsJson: ""
    property var windSpeedsNow: null
    property var windAskedAt: null
    property real windAskedZoom: NaN
    property real windBarbsZoom: NaN
    readonly property bool windBarbsSquashed: map.zoomLevel < windBarbsZoom - 0.15
    readonly property var chartTide: answers.chartTide || ({})
    readonly property string chartTideStation: window.tide && window.tide.chosen ? String(window.tide.chosen) : ""
    readonly property bool labelTideOn: chartTideWanted && chartTide.height_m !== undefined && chartTide.height_m !== null
                                        && !view.styleObjects.windPlain
    readonly property real areaTide: labelTideOn ? Math.round(chartTide.height_m / 0.03) * 0.03 : 0
    property real labelTide: 0
    readonly property bool timeSliding: !!window.timeSliding
    onAreaTideChanged: if (!timeSliding) labelTide = areaTide
    onTimeSlidingChanged: if (!timeSliding) labelTide = areaTide

    onCurrentArrowsWantedChanged: currentSettle.restart()
    onWindBarbsWantedChanged: windSettle.restart()
    onChartTideWantedChanged: chartTideSettle.restart()
    onChartTideStationChanged: chartTideSettle.restart()
    onWindBarbsSquashedChanged: if (windBarbsSquashed && windBarbsWanted) windSettle.restart()

    onCurrentArrowsSeqChanged: currentArrowsJson = currentArrowsSeq > 0 ? thinCurrents(core.currentArrows(view.viewName)) : ""
    onWindBarbsSeqChanged: {
        windBarbsJson = windBarbsSeq > 0 ? core.windBarbs(view.viewName) : ""
        windBarbsZoom = windAskedZoom
        windSpeedsNow = windBarbsSeq > 0 ? core.windSpeeds(view.viewName) : null
        view.styleObjects.showWindColors()
    }

    function thinCurrents(text) { return Geo.thinCurrents(text, map.zoomLevel, currentSpacing) }

    function box(corners) {
        var lats = corners.map(function (c) { return c[0] }), lons = corners.map(function (c) { return c[1] })
        return { west: Math.min.apply(null, lons), east: Math.max.apply(null, lons),
                 south: Math.min.apply(null, lats), north: Math.max.apply(null, lats) }
    }
    function askCurrentArrows() {
        if (!currentArrowsWanted) {
            core.currentsMapClear(view.viewName)
            return
        }
        var w = view.width, h = view.height
        var b = box([view.screenToLatLon(0, 0), view.screenToLatLon(w, 0), view.screenToLatLon(0, h), view.screenToLatLon(w, h)])
        var padLat = (b.north - b.south) / 5, padLon = (b.east - b.west) / 5
        core.currentsMap(view.viewName, b.west - padLon, b.south - padLat, b.east + padLon, b.north + padLat)
    }
    function askWindBarbs() {
        if (!windBarbsWanted) {
            windAskedAt = null
            core.windMapClear(view.viewName)
            return
        }
        var b = box(view.viewCorners())
        var fc = window.windForecast
        var key = [map.zoomLevel.toFixed(2), window.windModel || "", Math.round(window.timeOffset || 0),
                   Math.floor(view.now() / 60000), fc && fc.last_unix ? fc.last_unix : 0,
                   Math.round(map.width), Math.round(map.height)].join("|")
        var lat = map.coordinate[0], lon = map.coordinate[1]
        var a = windAskedAt
        if (a && a.key === key && windBarbsSeq > 0 && Math.abs(lat - a.lat) < (b.north - b.south) / 10
                && Math.abs(lon - a.lon) < (b.east - b.west) / 10)
            return
        windAskedAt = { lat: lat, lon: lon, key: key }
        windAskedZoom = map.zoomLevel
        var padLat = (b.north - b.south) / 5, padLon = (b.east - b.west) / 5
        core.windMap(view.viewName, b.west - padLon, b.south - padLat, b.east + padLon, b.north + padLat, map.zoomLevel)
    }
    function askChartTide() {
        if (chartTideWanted)
            core.tideChart(view.viewName, map.coordinate[0], map.coordinate[1], chartTideStation)
        else
            core.tideChartClear(view.viewName)
    }

    // The displayed time moved: each wanted kind asks at most every 250 ms.
    function timeMoved() {
        if (currentArrowsWanted && !currentSlide.running) currentSlide.start()
        if (windBarbsWanted && !windSlide.running) windSlide.start()
        if (chartTideWanted && !chartTideSlide.running) chartTideSlide.start()
    }
    readonly property real timeOffset: window.timeOffset || 0
    onTimeOffsetChanged: timeMoved()

    // The window moves the chart in use; every chart also settles after its own moves.
    readonly property var centreNow: map.coordinate
    readonly property real zoomNow: map.zoomLevel
    onCentreNowChanged: mapMoved()
    onZoomNowChanged: mapMoved()
    function mapMoved() {
        if (currentArrowsWanted) currentSettle.restart()
        if (windBarbsWanted) windSettle.restart()
    }

    property Timer currentSettle: Timer { interval: 400; onTriggered: req.askCurrentArrows() }
    property Timer currentSlide: Timer { interval: 250; onTriggered: req.askCurrentArrows() }
    property Timer currentMinute: Timer { interval: 60000; repeat: true; running: req.currentArrowsWanted; onTriggered: req.askCurrentArrows() }
    property Timer windSettle: Timer { interval: 400; onTriggered: req.askWindBarbs() }
    property Timer windSlide: Timer { interval: 250; onTriggered: req.askWindBarbs() }
    property Timer windMinute: Timer { interval: 60000; repeat: true; running: req.windBarbsWanted; onTriggered: req.askWindBarbs() }
    property Timer chartTideSettle: Timer { interval: 400; onTriggered: req.askChartTide() }
    property Timer chartTideSlide: Timer { interval: 250; onTriggered: req.askChartTide() }
    property Timer chartTideMinute: Timer { interval: 60000; repeat: true; running: req.chartTideWanted; onTriggered: req.askChartTide() }
}
