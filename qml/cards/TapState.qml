import QtQuick
import Navorin
import "../js/Cards.js" as Cards
import "../js/MapTools.js" as MT

// The window's side of a tapped spot: the hit tests, the questions to the core and the
// re-asks that follow the time. The members it sets are the window's own.
QtObject {
    id: tap
    required property var window
    readonly property var w: window
    readonly property var core: window.core

    function views(list, shipList) {
        return list.map(function (m) { return MT.shipByMmsi(shipList, m) }).filter(Boolean)
    }
    function stationOf(t) {
        if (!t || !t.stations) return null
        for (var i = 0; i < t.stations.length; ++i) if (t.stations[i].id === t.chosen) return t.stations[i]
        return null
    }
    function chart() { return w.shownChart }
    function reach() { return 1.4 * (chart().fingerPixels || 22) }
    function screenDistance(point, lat, lon) {
        var s = chart().latLonToScreen(lat, lon)
        return Math.hypot(s.x - point.x, s.y - point.y)
    }
    function zoom() { return chart().map ? chart().map.zoomLevel : 0 }

    function shipsAt(point) {
        if (!chart().shipsLayerOn && chart().shipsLayerOn !== undefined) return []
        if (chart().shipsLayerOn === undefined && !w.shipsLayerOn) return []
        var found = []
        ;(core.shipList || []).forEach(function (s) {
            if (s.still && !s.alarm && zoom() < w.stillShipsMinZoom) return
            if (!s.position) return
            var d = screenDistance(point, s.position.lat, s.position.lon)
            if (w.timeOffset > 0 && s.ghost) d = Math.min(d, screenDistance(point, s.ghost.lat, s.ghost.lon))
            if (d < reach()) found.push({ mmsi: s.mmsi, d: d })
        })
        found.sort(function (a, b) { return a.d - b.d })
        return found.map(function (f) { return f.mmsi })
    }
    function boatAt(point) {
        return core.hasPosition && screenDistance(point, core.latitude, core.longitude) < reach()
    }
    function markerAt(point) {
        if (zoom() < w.markerMinZoom) return -1
        var best = -1, bestD = reach()
        ;(core.markers || []).forEach(function (m, i) {
            if (m.shown === false) return
            var d = screenDistance(point, m.lat, m.lon)
            if (d < bestD) { best = i; bestD = d }
        })
        return best
    }
    function trackAt(point) {
        var data
        try { data = JSON.parse(w.tracksData) } catch (e) { return "" }
        var best = "", bestD = chart().fingerPixels || 22
        ;(data.features || []).forEach(function (f) {
            if (!f.properties || f.properties.id === undefined || !f.geometry) return
            var lines = f.geometry.type === "LineString" ? [f.geometry.coordinates] : f.geometry.coordinates
            lines.forEach(function (line) {
                for (var i = 1; i < line.length; ++i) {
                    var a = chart().latLonToScreen(line[i - 1][1], line[i - 1][0])
                    var b = chart().latLonToScreen(line[i][1], line[i][0])
                    var dx = b.x - a.x, dy = b.y - a.y, L = dx * dx + dy * dy
                    var t = L === 0 ? 0 : Math.max(0, Math.min(1, ((point.x - a.x) * dx + (point.y - a.y) * dy) / L))
                    var d = Math.hypot(point.x - (a.x + t * dx), point.y - (a.y + t * dy))
                    if (d < bestD) { bestD = d; best = String(f.properties.id) }
                }
            })
        })
        return best
    }

    function explainAt(point) {
        var ships = shipsAt(point)
        var ll = chart().screenToLatLon(point.x, point.y)
        explainSpot(ll[0], ll[1])
        w.tappedShips = ships
        w.boatTapped = boatAt(point)
        w.tappedMarker = markerAt(point)
        w.tappedTrack = trackAt(point)
    }
    function asked(lat, lon) {
        var mpp = chart().metresPerPixel ? chart().metresPerPixel(lat) : 1
        return [lat, lon, zoom(), (chart().fingerPixels || 22) * mpp]
    }
    function explainSpot(lat, lon) {
        w.selectedWp = -1
        w.layersOpen = false
        w.tapAt = [lat, lon]
        w.explainAsked = asked(lat, lon)
        askExplain()
    }
    function explainAtLatLon(lat, lon) {
        w.tapAt = [lat, lon]
        w.explainAsked = asked(lat, lon)
        askExplain()
    }
    function askExplain() {
        var a = w.explainAsked
        if (!a) return
        var day = w.tideDay()
        core.explainAt(a[0], a[1], a[2], a[3], w.tideStationChosen, tideReach(), day[0], day[1])
        askCurrent()
        askWind()
    }
    function askWind() {
        if (!w.tapAt) { core.windClear(); return }
        var p = w.windRoutePoint
        core.windAt(w.tapAt[0], w.tapAt[1], p && p.arrival ? p.arrival : 0)
    }
    function tideReach() {
        var a = w.explainAsked
        return w.tidesLayerOn && a && a[2] >= w.tideMinZoom ? a[3] : 0
    }
    function currentReach() {
        var a = w.explainAsked
        var z = chart().currentArrowZoom !== undefined ? chart().currentArrowZoom : 10
        return w.currentsLayerOn && a && a[2] >= z ? 2.6 * a[3] : 0
    }
    function askTide() {
        if (!w.tapAt) return
        var day = w.tideDay()
        core.tideAt(w.tapAt[0], w.tapAt[1], w.tideStationChosen, tideReach(), day[0], day[1])
    }
    function askCurrent() {
        var r = currentReach()
        if (!w.tapAt || r <= 0) return
        var day = w.tideDay()
        core.currentAt(w.tapAt[0], w.tapAt[1], r, day[0], day[1])
    }
    function showShip(mmsi) {
        var s = views([mmsi], core.shipList)[0]
        if (!s || !s.position) return
        explainSpot(s.position.lat, s.position.lon)
        w.tappedShips = [mmsi]
    }
    property var lastSpot: null
    function spotChanged() {
        w.tappedShips = []
        w.boatTapped = false
        w.tappedMarker = -1
        w.tappedTrack = ""
        w.markerSpot = null
        w.tideStationChosen = ""
        if (w.tapAt === null && lastSpot !== null) {
            core.tideClear(); core.currentClear(); core.windClear()
        }
        lastSpot = w.tapAt
    }
    function dropGoneWatches() {
        if (w.watchedShips.length === 0) return
        // The watched ones looked up in the bridge: the whole ship list read here became a
        // script object for every ship at every poll.
        var here = (core.shipsOf ? core.shipsOf(w.watchedShips) : core.shipList || []).map(function (s) { return s.mmsi })
        var kept = w.watchedShips.filter(function (m) { return here.indexOf(m) >= 0 })
        if (kept.length !== w.watchedShips.length) w.watchedShips = kept
    }

    readonly property bool spotOnChart: w.tapAt !== null && w.chartShown
    property Timer tideEvery: Timer { interval: 60000; repeat: true; running: tap.spotOnChart; onTriggered: tap.askTide() }
    property Timer currentEvery: Timer { interval: 60000; repeat: true; running: tap.spotOnChart; onTriggered: tap.askCurrent() }
}
