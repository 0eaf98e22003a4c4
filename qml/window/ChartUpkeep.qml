import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs

// The window's clocks and what it follows of the core and the shown map: the recent fixes for
// the speed box, the clock of the chart's cards, the countdown of the dangers ahead, the map's
// view told to the core, and the wind along the route asked again as things change.
QtObject {
    id: upkeep
    required property var window
    readonly property var w: window

    // Speed: the last 15 s of fixes, for a speed worked out from them.
    property Connections fixes: Connections {
        target: upkeep.w.core
        function onOwnShipChanged() {
            var core = upkeep.w.core
            if (!core.hasPosition)
                return
            var now = Date.now()
            if (!core.hasSog) {
                upkeep.w.recentFixes = Dialogs.keepFixes(upkeep.w.recentFixes, now, core.latitude, core.longitude)
                return
            }
            // Read by nobody while the instruments give the speed: kept up in place, not made
            // anew for the script heap at every fix, and there as they are when the speed goes.
            var f = upkeep.w.recentFixes, old = 0
            while (old < f.length && now - f[old][0] > 15000) ++old
            if (old > 0) f.splice(0, old)
            f.push([now, core.latitude, core.longitude])
        }
    }
    // Another page drops the marker spot, also when no explained spot was open.
    property Connections pages: Connections { target: upkeep.w; function onPageChanged() { upkeep.w.markerSpot = null } }
    // Set at once when a chart comes back on the screen: it stood still while none was shown.
    property Timer clock: Timer {
        interval: 20000; repeat: true; triggeredOnStart: true
        running: upkeep.w.chartShown && !upkeep.w.bench
        onTriggered: upkeep.w.clockNow = Date.now()
    }
    property Timer aheadClock: Timer {
        interval: 1000; repeat: true
        running: upkeep.w.aheadShown && !!upkeep.w.ahead.hazards && upkeep.w.ahead.hazards.length > 0
        onTriggered: upkeep.w.aheadNow = Date.now()
    }
    // The map's view, told to the core a second after it last moved.
    property Timer mapView: Timer {
        interval: 1000; running: true
        onTriggered: {
            var w = upkeep.w
            if (!w.map) return
            var c = w.map.coordinate
            w.core.chartsMapView(c[0], c[1], w.map.zoomLevel)
            if (w.shownChart.chartTideWanted && w.tide === null) w.shownChart.askChartTide()
        }
    }
    property Connections mapMoves: Connections {
        target: upkeep.w.map
        ignoreUnknownSignals: true
        function onCoordinateChanged() { upkeep.w.mapMoved() }
        function onZoomLevelChanged() { upkeep.w.mapMoved() }
    }
    property Timer windAlongSettle: Timer { interval: 500; onTriggered: upkeep.w.askWindAlong() }
    property Timer windAlongAgain: Timer {
        interval: 60000; repeat: true; running: upkeep.w.windAlongWanted
        onTriggered: upkeep.w.askWindAlong()
    }
    property Connections windAlong: Connections {
        target: upkeep.w.core
        ignoreUnknownSignals: true
        function onWindAlongChanged() { upkeep.w.windAlongData = upkeep.w.windAlongWanted ? upkeep.w.core.windAlong() : [] }
        function onRoutePlanChanged() { if (upkeep.w.windAlongWanted) upkeep.windAlongSettle.restart() }
        function onWeatherChanged() { if (upkeep.w.windAlongWanted) upkeep.windAlongSettle.restart() }
    }
}
