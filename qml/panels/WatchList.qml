import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The watched ships, one slim row each at the top left of the chart; a tapped row opens with
// the ship's whole section and brings the ship into view.
Column {
    id: list
    objectName: "watchList"
    required property var app
    readonly property var chart: app.chartArea
    readonly property bool side: chart.width >= chart.height
    function figure(s) { return Explain.figure(s, app) }

    visible: app.watchedViews.length > 0 && app.chartShown && !app.bench
    z: 5
    x: chart.x + 12
    y: chart.y + 12
    width: Explain.watchWidth(chart.width, chart.height)
    spacing: 6
    Repeater {
        model: list.app.watchedShips
        delegate: WatchRow {
            required property var modelData
            app: list.app
            mmsi: modelData
            width: list.width
        }
    }
}
