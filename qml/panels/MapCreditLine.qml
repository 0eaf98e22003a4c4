import QtQuick
import Navorin

// The credit for the data on the map, in the bottom right corner of the shown chart, led by the
// zoom level when the user has asked for it. It stands on a small plate of the palette's ground so
// that chart labels under it don't make it unreadable, and in the chart manager it sits above the
// action bar and left of the side list, never over their buttons.
Rectangle {
    id: credit
    required property var app

    readonly property bool streetMap: app.osmStyleUrl !== "" && app.dayStyleUrl === app.osmStyleUrl
    readonly property bool chartOnScreen: app.chartShown || app.page === "charts"
                                          || (app.page === "dashboard" && !!app.dashChart && streetMap)
    readonly property bool showZoom: app.setting("display.show_zoom") === true
    readonly property string zoomPrefix: {
        if (!app.chartShown || !showZoom) return ""
        var map = app.shownChart ? app.shownChart.map : null
        if (!map) return ""
        // Rounded down: the tiles on screen are the level below until a whole level is reached.
        return "Zoom " + (Math.floor(map.zoomLevel * 10) / 10).toFixed(1) + " · "
    }
    readonly property string creditText: app.chartMode ? "NOAA ENC data. Test only: not for navigation"
                                         : streetMap ? "© OpenStreetMap contributors"
                                         : "World map: Natural Earth. Not for navigation"

    // The chart manager fills the chart area; its bar and list are placed in its own coordinates.
    readonly property var manager: app.page === "charts" && app.charts && app.charts.opened ? app.charts : null
    readonly property real rightEdge: manager && manager.panel.visible && manager.sideList
                                      ? app.chartArea.x + manager.panel.x
                                      : app.chartArea.x + app.chartArea.width
    readonly property real bottomEdge: manager && manager.bar.visible
                                       ? app.chartArea.y + manager.bar.y
                                       : app.chartArea.y + app.chartArea.height

    property alias text: words.text
    property alias textFormat: words.textFormat
    property alias words: words

    visible: chartOnScreen && !(app.page === "dashboard" && app.dashControlsUp)
    z: 4
    x: rightEdge - width - 4
    y: bottomEdge - height - 4
    width: words.implicitWidth + 8
    height: words.implicitHeight + 2
    radius: 3
    readonly property color ground: Theme.c("#ffffff")
    color: Qt.rgba(ground.r, ground.g, ground.b, 0.85)

    Text {
        id: words
        x: 4
        y: 1
        text: credit.zoomPrefix + credit.creditText
        font.pixelSize: 11
        color: Theme.c("#555555")
        textFormat: Text.PlainText
    }
}
