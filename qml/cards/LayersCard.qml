import QtQuick
import Navorin

// One switch for each optional layer of the chart on the screen.
Rectangle {
    id: card
    required property var app
    readonly property var chart: app.shownChart
    readonly property var button: app.layersButton
    readonly property var clock: app.timeButton && app.timeButton.visible ? app.timeButton : button
    readonly property var rows: [
        { label: "Ships (AIS)", key: "ais", switchName: "shipSwitch", on: chart && chart.shipsLayerOn !== undefined ? chart.shipsLayerOn : app.shipsLayerOn,
          text: "Ships and boats that send their position by AIS. The line ahead of a moving one shows where it will be in 6 minutes." },
        { label: "Tides", key: "tides", switchName: "tideSwitch", on: chart && chart.tidesLayerOn !== undefined ? chart.tidesLayerOn : app.tidesLayerOn,
          text: "United States. Zoomed in, shows tide stations; depths on the chart include the predicted tide, in purple italics, and drying areas cover and uncover." },
        { label: "Currents", key: "currents", switchName: "currentSwitch", on: chart && chart.currentsLayerOn !== undefined ? chart.currentsLayerOn : app.currentsLayerOn,
          text: "United States. Zoomed in, arrows show which way the water is running and how fast: the longer, the faster. A short arrow with a head at each end is slack, the pause between." },
        { label: "Wind", key: "wind", switchName: "windSwitch", on: chart && chart.windLayerOn !== undefined ? chart.windLayerOn : app.windLayerOn,
          text: "A forecast of the wind for the next 5 days, from NOAA. It downloads by itself for the area on the screen when there's internet, and works without it after." }
    ]
    readonly property bool windDrawn: chart && chart.windDrawn !== undefined ? chart.windDrawn : app.windDrawn
    visible: app.layersOpen && !!button && button.visible
    // Opened over the chart on purpose: what it covers meanwhile (the north marker) is hidden.
    readonly property bool liesOver: true
    z: app.page === "dashboard" ? 6 : 3
    width: Math.min(300, app.stage.width - 100)
    // The buttons' places in the chart's own coordinates (they sit in the chart's tool layer).
    function inChart(item) { return item && app.shownChart ? item.mapToItem(app.shownChart, 0, 0) : Qt.point(app.chartArea.width - 64, 80) }
    x: { void app.chartArea.width; void (clock ? clock.x : 0); return Math.max(app.stage.x + 12, app.chartArea.x + inChart(clock).x - width - 10) }
    y: { void app.chartArea.height; void (button ? button.y : 0); return app.chartArea.y + inChart(button).y }
    height: Math.min(column.implicitHeight + 24, app.stage.y + app.stage.height - y - 12)
    radius: 12
    color: Theme.c("#ffffff")
    border.color: Theme.c("#33000000")
    PanelSink {}
    // On a small screen the notes are taller than the room beside the buttons: they scroll, and
    // a fade with an arrow at the edge says there is more.
    property alias flick: flick
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 12
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 6
            Repeater {
                model: card.rows
                delegate: Column {
                    required property var modelData
                    width: column.width
                    Item {
                        width: parent.width; height: 48
                        Text { anchors.verticalCenter: parent.verticalCenter; text: modelData.label; font.pixelSize: 17; color: Theme.c("#1b1f24") }
                        PillSwitch { objectName: modelData.switchName; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; on: modelData.on }
                        TapHandler {
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: {
                                card.app.setLayer(modelData.key, !modelData.on)
                                // The wind turned on is the wind drawn: a key switched off some
                                // time before would show the layer on and nothing on the chart.
                                if (modelData.key === "wind" && !modelData.on && !card.windDrawn) card.app.setLayer("wind_drawn", true)
                            }
                        }
                    }
                    Text { width: parent.width; wrapMode: Text.WordWrap; text: modelData.text; font.pixelSize: 14; color: Theme.c("#5b6670") }
                }
            }
        }
    }
    Repeater {
        model: [{ name: "moreAbove", up: true }, { name: "moreBelow", up: false }]
        Rectangle {
            required property var modelData
            readonly property color ground: card.color
            objectName: modelData.name
            visible: modelData.up ? flick.contentY > 1 : flick.contentY + flick.height < flick.contentHeight - 1
            x: flick.x
            width: flick.width
            height: 36
            y: modelData.up ? flick.y - 4 : flick.y + flick.height - height + 4
            gradient: Gradient {
                GradientStop { position: 0; color: modelData.up ? ground : Qt.rgba(ground.r, ground.g, ground.b, 0) }
                GradientStop { position: 1; color: modelData.up ? Qt.rgba(ground.r, ground.g, ground.b, 0) : ground }
            }
            // A drawn arrow, not a letter: words of the rows it fades run on under it.
            Canvas {
                readonly property color ink: Theme.c("#5b6670")
                anchors.horizontalCenter: parent.horizontalCenter
                y: modelData.up ? 0 : parent.height - height
                width: 20
                height: 14
                onInkChanged: requestPaint()
                onPaint: {
                    var g = getContext("2d")
                    g.reset()
                    g.fillStyle = ink
                    g.beginPath()
                    if (modelData.up) { g.moveTo(2, 12); g.lineTo(18, 12); g.lineTo(10, 2) }
                    else { g.moveTo(2, 2); g.lineTo(18, 2); g.lineTo(10, 12) }
                    g.closePath()
                    g.fill()
                }
            }
        }
    }
}
