import QtQuick
import Navorin
import "../../js/MapTools.js" as MT

// Says what the purple depths are while the chart adds the tide to its soundings, and the
// tide's figures; the station's name is left out where the figures would not fit.
Rectangle {
    id: chip

    required property Item view
    readonly property var window: view.window
    // The chart's tide answer and whether its soundings add it: on the chart, else on its
    // requests object.
    readonly property var requests: view.requests ? view.requests : ({})
    readonly property var tide: view.chartTide !== undefined ? (view.chartTide || {}) : (requests.chartTide || {})
    readonly property bool tideOn: view.labelTideOn !== undefined ? !!view.labelTideOn : !!requests.labelTideOn
    readonly property real room: Math.max(140, view.width - 160)
    readonly property string fullFigures: window ? MT.fullFigures(tide, window.tideHeightText, window.timeOfDay) : ""
    readonly property string shortFigures: window ? MT.shortFigures(tide, window.tideHeightText, window.timeOfDay) : ""
    property alias tideWhat: tideWhat
    property alias tideFigures: tideFigures

    visible: !!view.active && tideOn && !(window && window.bench)
    width: Math.min(room, Math.max(whatWidth.advanceWidth, figuresWidth.advanceWidth) + 24)
    height: lines.height + 12
    radius: 10
    color: Theme.c("#ffffff")
    border.width: 1
    border.color: Theme.c("#8a6bc4")

    TextMetrics { id: whatWidth; font: tideWhat.font; text: tideWhat.text }
    TextMetrics { id: fullWidth; font: tideFigures.font; text: chip.fullFigures }
    TextMetrics { id: figuresWidth; font: tideFigures.font; text: tideFigures.text }

    Column {
        id: lines
        anchors.centerIn: parent
        width: chip.width - 24
        spacing: 1
        Text {
            id: tideWhat
            width: parent.width
            text: "Purple depths include the tide"
            font.pixelSize: 13
            font.italic: true
            color: Theme.c("#4a1d96")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            id: tideFigures
            width: parent.width
            // The station's name comes from outside: plain text.
            text: fullWidth.advanceWidth <= chip.room - 24 ? chip.fullFigures : chip.shortFigures
            font.pixelSize: 14
            font.bold: true
            color: Theme.c("#4a1d96")
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }
}
