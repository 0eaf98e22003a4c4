import QtQuick
import Navorin

// While the wind layer is on: what the colours mean, the drawing switch, the forecast's age;
// opened upwards, the style and model chooser.
Rectangle {
    id: key
    required property var app
    readonly property var chart: app.shownChart
    readonly property bool layerOn: chart && chart.windLayerOn !== undefined ? chart.windLayerOn : app.windLayerOn
    readonly property string style: chart && chart.windStyle !== undefined ? chart.windStyle : app.windStyle
    readonly property bool drawn: chart && chart.windDrawn !== undefined ? chart.windDrawn : app.windDrawn
    readonly property real bottomEdge: {
        var b = Math.min(app.chartArea.y + app.chartArea.height, app.timeBarHeight > 0 ? app.stage.y + app.stage.height : 1e9) - 12
        var chip = app.tideChipBox
        if (chip && chip.visible && app.chartArea.x + chip.x < x + width + 8) b = Math.min(b, app.chartArea.y + chip.y - 8)
        // Above the explanation panel while it runs along the bottom (at the side it makes room itself).
        var panel = app.explainPanelItem
        if (panel && panel.visible && !panel.side) b = Math.min(b, panel.y - 8)
        return b
    }
    readonly property real listRoom: bottomEdge - app.chartArea.y - 12 - 20 - keyRow.height - 70
    // The key's top as it stands with its list closed (the list, its divider and their gaps
    // taken off).
    readonly property real restTop: y + (app.windStyleOpen ? listFlick.height + 6 + 1 + 6 : 0)

    visible: layerOn && app.chartRoomy && !app.bench
    z: 3
    x: app.chartArea.x + 12
    width: Math.min(app.chartArea.width - 24, Math.max(keyRow.implicitWidth, 360) + 24)
    height: content.implicitHeight + 20
    y: bottomEdge - height
    radius: 12
    color: Theme.c("#ffffff")
    border.color: app.windStale ? Theme.keep("#b7791f") : Theme.c("#33000000")
    PanelSink {}

    Column {
        id: content
        x: 12; y: 10
        width: parent.width - 24
        spacing: 6
        Flickable {
            id: listFlick
            visible: key.app.windStyleOpen
            width: parent.width
            height: visible ? Math.max(0, Math.min(chooser.implicitHeight, key.listRoom)) : 0
            contentHeight: chooser.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: chooser
                width: parent.width
                spacing: 2
                Repeater {
                    model: ["colors", "colors_barbs", "barbs"]
                    delegate: WindChoiceRow {
                        required property string modelData
                        objectName: "styleRow-" + modelData
                        chosen: key.style === modelData
                        label: key.app.windStyleNames[modelData]
                        onChosenTapped: {
                            key.app.setLayer("wind_style", modelData)
                            if (!key.drawn) key.app.setLayer("wind_drawn", true)
                            key.app.windStyleOpen = false
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Theme.c("#e3e7eb") }
                Text { x: 10; topPadding: 8; bottomPadding: 2; text: "Forecast model"; font.pixelSize: 14; color: Theme.c("#5b6670") }
                Repeater {
                    model: ["hrrr", "gfs"]
                    delegate: WindChoiceRow {
                        required property string modelData
                        chosen: key.app.windModel === modelData
                        label: key.app.windModelNames[modelData]
                        detail: modelData === "hrrr" ? "NOAA, 3 km, hourly, 2 days, US; GFS after and elsewhere" : "NOAA, 25 km, worldwide, 5 days"
                        onChosenTapped: { key.app.core.setSetting("map.wind_model", modelData); key.app.windStyleOpen = false }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Theme.c("#e3e7eb") }
                Item { width: 1; height: 6 }
                Text {
                    x: 10; width: parent.width - 20; wrapMode: Text.WordWrap; font.pixelSize: 14; color: Theme.c("#5b6670")
                    text: "The forecast downloads by itself for the area on the screen when there's internet."
                }
                Item { width: 1; height: 4 }
                RouteBarButton {
                    x: 10
                    color: "transparent"; border.width: 1.5; border.color: Theme.c("#1b1f24"); ink: Theme.c("#1b1f24")
                    text: key.app.windDownloading ? "Stop downloading" : "Check for a newer forecast now"
                    onClicked: key.app.windDownloading ? key.app.core.weatherCancel() : key.app.downloadWind()
                }
                Text {
                    readonly property var error: key.app.core.weather ? key.app.core.weather.error : null
                    visible: !!error && !key.app.windDownloading
                    x: 10; width: parent.width - 20; topPadding: 6; wrapMode: Text.WordWrap; font.pixelSize: 14
                    color: Theme.c("#b42318"); text: error ? String(error) : ""; textFormat: Text.PlainText
                }
                Item { width: 1; height: 6 }
            }
        }
        Rectangle { visible: key.app.windStyleOpen; width: parent.width; height: 1; color: Theme.c("#e3e7eb") }
        Row {
            id: keyRow
            spacing: 12
            PillSwitch {
                width: 52; height: 30; knob: 24
                anchors.verticalCenter: parent.verticalCenter
                on: key.drawn
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: key.app.setLayer("wind_drawn", !key.drawn) }
            }
            Rectangle {
                width: opener.width + 12; height: 40; radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: openTap.pressed ? Theme.c("#e9edf1") : "transparent"
                Row {
                    id: opener
                    x: 6; anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Item {
                        visible: key.style !== "barbs"
                        width: 22 * key.app.windScaleColors.length; height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: key.app.windScaleColors
                            Rectangle { required property int index; required property var modelData; x: index * 22; y: 2; width: 22; height: 14; color: modelData }
                        }
                        Repeater {
                            model: Math.ceil(key.app.windScaleColors.length / 2)
                            Text {
                                required property int index
                                y: 18
                                x: Math.max(0, (2 * index + 0.5) * 22 - implicitWidth / 2)
                                text: String(index * 2 * key.app.windBandStep)
                                font.pixelSize: 13; color: Theme.c("#1b1f24")
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: key.style === "barbs" ? "Wind barbs" : key.app.speedU.symbol
                        font.pixelSize: key.style === "barbs" ? 16 : 13
                        color: key.style === "barbs" ? Theme.c("#1b1f24") : Theme.c("#5b6670")
                    }
                    Canvas {
                        width: 16; height: 10
                        anchors.verticalCenter: parent.verticalCenter
                        property bool open: key.app.windStyleOpen
                        property color ink: Theme.c("#1b1f24")
                        onOpenChanged: requestPaint()
                        onInkChanged: requestPaint()
                        onPaint: {
                            var g = getContext("2d"); g.reset()
                            g.strokeStyle = ink; g.lineWidth = 2.5; g.lineCap = "round"; g.lineJoin = "round"
                            g.beginPath()
                            if (open) { g.moveTo(2, 2); g.lineTo(8, 8); g.lineTo(14, 2) } else { g.moveTo(2, 8); g.lineTo(8, 2); g.lineTo(14, 8) }
                            g.stroke()
                        }
                    }
                }
                TapHandler { id: openTap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: key.app.windStyleOpen = !key.app.windStyleOpen }
            }
        }
        Text {
            width: parent.width
            height: Math.max(implicitHeight, 2 * 13 * 1.35)
            wrapMode: Text.WordWrap
            text: key.visible ? key.app.windStatusText() : ""
            font.pixelSize: 13
            color: key.app.windStale ? Theme.c("#8a5a12") : Theme.c("#5b6670")
            textFormat: Text.PlainText
        }
        // Why the last download brought nothing, automatic ones too: a refusal is not a
        // forecast still to come.
        Text {
            id: failureLine
            objectName: "windFailure"
            readonly property var weather: key.app.core.weather ? key.app.core.weather : null
            readonly property bool shownHere: !!weather && weather.shown_made_unix !== null && weather.shown_made_unix !== undefined
            visible: key.drawn && !!weather && !!weather.failure && !key.app.windDownloading && !shownHere
            width: parent.width
            wrapMode: Text.WordWrap
            text: visible ? String(weather.failure) : ""
            font.pixelSize: 13
            color: Theme.c("#b42318")
            textFormat: Text.PlainText
        }
        Rectangle {
            visible: key.app.windDownloading
            width: parent.width; height: 6; radius: 3; color: Theme.c("#e3e8ec")
            Rectangle {
                height: parent.height; radius: 3; color: Theme.keep("#2563eb")
                width: parent.width * key.app.windProgress
                Behavior on width { NumberAnimation { duration: 300 } }
            }
        }
    }
}
