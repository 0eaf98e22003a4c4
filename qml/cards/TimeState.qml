import QtQuick
import Navorin
import "../js/Timeline.js" as Timeline
import "../js/SettingDefaults.js" as SettingDefaults

// The one time shown: its changes, the re-asks that follow it and the idle return to now.
QtObject {
    id: time
    required property var window
    readonly property var w: window

    function start(timer) { if (timer && !timer.running) timer.start() }
    function setTimeOffset(seconds) {
        var s = Timeline.clamp(seconds, w.earliestOffset, w.latestOffset)
        if (s === w.timeOffset) return
        w.clockNow = Date.now()
        w.timeOffset = s
        w.core.clockShift(s)
        if (idle.running) idle.restart()
        start(tideSlide)
        var c = w.shownChart
        if (c) {
            start(c.chartTideSlide)
            if (c.currentArrowsWanted) start(c.currentSlide)
            if (c.windBarbsWanted) start(c.windSlide)
        }
        if (w.current) start(currentCardSlide)
        if (w.tapAt && w.windLayerOn) start(windTapSlide)
    }
    function timelinePick(index) {
        var plan = w.core.routePlan
        var arrival = plan && plan.arrivals ? plan.arrivals[index] : null
        if (arrival === null || arrival === undefined || index < 0 || index >= w.wps.length) return
        setTimeOffset(arrival - Date.now() / 1000)
        w.selectedWp = index
        var p = w.wps[index]
        w.explainAtLatLon(p[0], p[1])
        if (w.shownChart && w.shownChart.bringIntoView) w.shownChart.bringIntoView(p[0], p[1])
    }

    property Timer tideSlide: Timer { interval: 250; onTriggered: time.w.askTide() }
    property Timer currentCardSlide: Timer { interval: 250; onTriggered: time.w.askCurrent() }
    property Timer windTapSlide: Timer { interval: 250; onTriggered: time.w.askWind() }
    readonly property bool idleWanted: w.timeBarOpen || (w.page === "dashboard" && w.timeShifted)
    property Timer idle: Timer {
        interval: Timeline.idleMs(time.w.setting("display.time_return_minutes"),
                                  SettingDefaults.of(time.w.core ? time.w.core.settingsSchema : null, "display.time_return_minutes"))
        running: time.idleWanted && interval > 0
        onTriggered: time.w.backToNow()
    }
    // The idle timer starts afresh whenever its condition becomes true.
    onIdleWantedChanged: if (idleWanted && idle.interval > 0) idle.restart()
    function touched() { if (idle.running) idle.restart() }
}
