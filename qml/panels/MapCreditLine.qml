import QtQuick
import Navorin

// The credit for the data on the map, in the bottom right corner of the shown chart, led by the
// zoom level when the user has asked for it.
Text {
    id: credit
    required property var app

    readonly property bool streetMap: app.osmStyleUrl !== "" && app.dayStyleUrl === app.osmStyleUrl
    readonly property bool chartOnScreen: app.chartShown || app.page === "charts"
                                          || (app.page === "dashboard" && !!app.dashChart && streetMap)
    readonly property string zoomPrefix: {
        if (!app.chartShown || !app.core || !app.core.settings || app.core.settings["display.show_zoom"] !== true) return ""
        var map = app.shownChart ? app.shownChart.map : null
        if (!map) return ""
        // Rounded down: the tiles on screen are the level below until a whole level is reached.
        return "Zoom " + (Math.floor(map.zoomLevel * 10) / 10).toFixed(1) + " · "
    }
    readonly property string creditText: app.chartMode ? "NOAA ENC data. Test only: not for navigation"
                                         : streetMap ? "© OpenStreetMap contributors"
                                         : "World map: Natural Earth. Not for navigation"

    visible: chartOnScreen && !(app.page === "dashboard" && app.dashControlsUp)
    z: 4
    x: app.chartArea.x + app.chartArea.width - width - 4
    y: app.chartArea.y + app.chartArea.height - height - 4
    text: zoomPrefix + creditText
    font.pixelSize: 11
    color: Theme.c("#555555")
    textFormat: Text.PlainText
}
