import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// While the boat has no position, or a stale one: why, in plain words.
Rectangle {
    id: box
    required property var app
    readonly property var net: app.core.network ? app.core.network : ({})
    readonly property string reason: Cards.noPositionReason(app.core.hasPosition, net, app.core.connections)
    readonly property var signal: app.core.positionSignal ? app.core.positionSignal : ({})
    visible: app.chartRoomy && !app.bench && !(app.core.hasPosition && !app.core.positionStale)
    z: 3
    width: Math.min(column.implicitWidth, 360) + 24
    height: column.height + 16
    x: app.chartArea.x + app.chartArea.width - 12 - width
    y: app.chartArea.y + 12
    radius: 12
    color: Theme.c("#ffffff")
    border.color: Theme.c("#33000000")
    PanelSink {}
    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4
        Text {
            width: Math.min(implicitWidth, 360)
            // Hidden, it follows nothing: a changed text is a frame even when no one sees it.
            text: box.visible ? box.reason : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            font.bold: true
            color: Theme.c("#b42318")
            textFormat: Text.PlainText
        }
        SignalBars {
            visible: box.signal.level !== undefined
            level: box.signal.level ? box.signal.level : "none"
            satellites: box.signal.satellites
        }
    }
}
