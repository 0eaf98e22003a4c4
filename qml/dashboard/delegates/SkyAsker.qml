import QtQuick

// What one tide or current tile asks of the core, under a view of its own: once a minute, when
// the position comes or goes, within 250 ms of the timeline moving (at most four times a
// second), and once a resize settles. The view is closed with the tile, so the core keeps no
// answers for tiles that are gone.
Item {
    id: asker
    visible: false
    required property var page
    // "tidetile", "tidetimes", "current" or "tidedepth".
    required property string kind
    property var tile: null
    // The tide tile's span of curve.
    property real hoursBack: 0
    property real hoursAhead: 0
    property bool asked: false
    readonly property var core: page.core
    // The row's key is the dashboard id and the tile id, so two dashboards never share a view.
    readonly property string view: {
        if (!tile || !tile.key) return ""
        var key = String(tile.key), tid = String(tile.tid)
        return kind + "_" + key.slice(0, Math.max(0, key.length - tid.length - 1)) + "_" + tid
    }
    readonly property bool hasPosition: !!core && core.hasPosition === true
    readonly property var answers: core && view !== "" && core.viewAnswers ? core.viewAnswers[view] : undefined
    readonly property var answer: !answers ? null : kind === "current" ? (answers.current || null) : (answers.chartTide || null)
    // The view last named, closed when the name changes or the tile goes.
    property string opened: ""

    function ask() {
        if (!core || !hasPosition || view === "") return
        var lat = core.latitude, lon = core.longitude
        if (kind === "current") {
            var t = Date.now() / 1000 + (page.window ? page.window.timeOffset : 0)
            core.currentView(view, lat, lon, 18520, t - 3600, t + 26 * 3600)
        } else if (kind === "tidetile") core.tideChart(view, lat, lon, "", true, hoursBack, hoursAhead)
        else if (kind === "tidetimes") core.tideChart(view, lat, lon, "", true, 0, 48)
        else core.tideChart(view, lat, lon, "", false)
        if (kind !== "tidedepth") asked = true
    }
    function settle() { resizeTimer.restart() }
    onHasPositionChanged: ask()
    onViewChanged: {
        if (opened !== "" && opened !== view && core) core.viewClose(opened)
        opened = view
    }
    Component.onDestruction: if (opened !== "" && core) core.viewClose(opened)

    Timer { id: minuteTimer; interval: 60000; repeat: true; running: true; triggeredOnStart: true; onTriggered: asker.ask() }
    Timer { id: shiftTimer; interval: 250; onTriggered: asker.ask() }
    Timer { id: resizeTimer; interval: 300; onTriggered: asker.ask() }
    Connections {
        target: asker.page.window
        ignoreUnknownSignals: true
        function onTimeOffsetChanged() { if (!shiftTimer.running) shiftTimer.start() }
    }
    property alias minuteTimer: minuteTimer
    property alias shiftTimer: shiftTimer
    property alias resizeTimer: resizeTimer
}
