import QtQuick
import Navorin
import "../js/Timeline.js" as Timeline

// What the command line asks of the window once it has opened: a dashboard start page, the
// chart manager opened (and its Get pressed), and the palette, safety depth or time changed a
// while after the start, as the picture tests and benchmarks need.
QtObject {
    id: hooks
    required property var window
    readonly property var w: window

    // A start page "dashboard/<tile id>[/<value path>]" or "dashboard/add" opens the page unlocked there.
    Component.onCompleted: {
        var parts = w.startPage.split("/")
        if (parts[0] === "dashboard" && parts.length > 1 && parts[1] !== "") w.dashboardsItem.testOpen(parts.slice(1))
    }
    // The start page "charts" opens the manager as --open-charts does, once the map has settled.
    property Timer openCharts: Timer {
        interval: 1500; running: hooks.w.openChartsAtStart || hooks.w.startPage === "charts"
        onTriggered: hooks.w.charts.open()
    }
    // Pressed on the open manager, Get sends the area on screen first.
    property Timer getCharts: Timer {
        interval: 3000; running: hooks.w.getChartsAtStart
        onTriggered: hooks.w.charts.opened ? hooks.w.charts.bar.press() : hooks.w.core.chartsGet()
    }
    property Timer paletteChange: Timer {
        interval: 4000; running: hooks.w.paletteChangeTo !== ""
        onTriggered: hooks.w.core.setSetting("display.palette", hooks.w.paletteChangeTo)
    }
    property Timer safetyChange: Timer {
        interval: 4000; running: !isNaN(hooks.w.safetyChangeTo)
        onTriggered: hooks.w.core.setSetting("boat.safety_depth", hooks.w.safetyChangeTo)
    }
    property Timer timeShift: Timer {
        interval: Timeline.timeShiftDelayMs(hooks.w.timeShiftTo); running: !isNaN(hooks.w.timeShiftTo)
        onTriggered: hooks.w.setTimeOffset(hooks.w.timeShiftTo)
    }
}
