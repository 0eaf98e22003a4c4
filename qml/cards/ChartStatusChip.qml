import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// While a chart job runs: its progress, in the top left corner of the chart.
Rectangle {
    id: chip
    required property var app
    visible: !app.bench && app.chartRoomy && !!app.chartsState.job
    z: 3
    x: app.chartArea.x + 12
    // A long job line on a narrow chart reaches the card saying why there is no position (top
    // right): the chip then comes below it.
    readonly property var positionCard: app.status
    readonly property bool besidePositionCard: !!positionCard && positionCard.visible && x + width + 12 > positionCard.x
    y: app.chartArea.y + 12 + (besidePositionCard ? positionCard.y + positionCard.height - app.chartArea.y : 0)
    height: 44
    width: row.width + 24
    radius: 22
    color: Theme.c("#e6ffffff")
    border.color: Theme.c("#33000000")
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle { width: 14; height: 14; radius: 7; color: Theme.keep("#ea580c"); anchors.verticalCenter: parent.verticalCenter }
        Text {
            // The manager's own line: its share done never goes back.
            text: chip.app.charts && chip.app.charts.progressText !== undefined ? chip.app.charts.progressText : Cards.jobText(chip.app.chartsState.job)
            font.pixelSize: 15
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: chip.app.charts.open() }
}
