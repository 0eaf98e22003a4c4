import QtQuick
import QtQuick.Window
import MapLibre 4.0

// The application window. The program entry sets these properties before the window exists;
// the pages bind to them.
Window {
    id: window

    required property string fixedStyleUrl
    required property string osmStyleUrl
    required property string blankStyleUrl
    required property QtObject chartStyles
    required property bool bench
    required property string benchMode
    required property QtObject core

    property var fixedContours
    property var fixedBounds
    property string startView: ""
    property string paletteChangeTo: ""
    property real safetyChangeTo: NaN
    property real timeShiftTo: NaN
    property bool scripted: false
    property bool openChartsAtStart: false
    property bool getChartsAtStart: false
    property string startPage: "dashboard"
    property string startSize: ""
    property bool keyboardAlways: false
    property bool touchScreen: false
    property bool touchTargets: false
    property bool fileDialogs: false
    property var buildInfo: ({})
    property bool showLater: false

    // The latest notice for the user: the core's, or the front end's when a style could not be
    // prepared or repainted.
    property string noticeText: chartStyles && chartStyles.noticeSeq > 0 ? chartStyles.notice : (core ? core.notice : "")
    Connections {
        target: window.core
        function onNoticeChanged() { window.noticeText = window.core.notice }
    }
    Connections {
        target: window.chartStyles
        ignoreUnknownSignals: true
        function onNoticeChanged() { window.noticeText = window.chartStyles.notice }
    }

    property QtObject frameCounter: null
    property string gpu: ""

    readonly property var sizeParts: startSize.split("x")

    width: sizeParts.length === 2 && parseInt(sizeParts[0]) > 0 ? parseInt(sizeParts[0]) : 1280
    height: sizeParts.length === 2 && parseInt(sizeParts[1]) > 0 ? parseInt(sizeParts[1]) : 800
    // Hidden while showLater: the program entry shows it without taking the focus.
    visible: !showLater
    Component.onCompleted: if (!showLater && Qt.platform.pluginName === "eglfs") visibility = Window.FullScreen
    title: "Navorin"
    color: "#0b2030"

    // "lat,lon,zoom" of --view; else the middle of the chart's bounds at zoom 12.
    readonly property var startCamera: {
        var v = startView.split(",").map(Number)
        if (v.length === 3 && v.every(isFinite)) return { lat: v[0], lon: v[1], zoom: v[2] }
        var b = fixedBounds
        if (b && b.length === 4) return { lat: (b[1] + b[3]) / 2, lon: (b[0] + b[2]) / 2, zoom: 12 }
        return { lat: 0, lon: 0, zoom: 3 }
    }
    // What the map shows: the command line's chart, the current chart set, the street-map test
    // style (--bench), else the world basemap; always in the palette of the moment.
    readonly property string palette: core && core.settings && core.settings["display.palette"]
                                      ? String(core.settings["display.palette"]) : "day"
    readonly property string currentChartSet: core && core.charts && core.charts.chartset ? String(core.charts.chartset) : ""
    readonly property var currentChart: fixedStyleUrl === "" && currentChartSet !== "" && chartStyles
                                        ? chartStyles.prepare(currentChartSet) : ({})
    readonly property string dayStyle: fixedStyleUrl !== "" ? fixedStyleUrl
                                       : currentChart.url ? currentChart.url
                                       : bench && osmStyleUrl !== "" ? osmStyleUrl : blankStyleUrl
    readonly property string shownStyle: chartStyles && dayStyle !== "" ? chartStyles.repaint(dayStyle, palette) : dayStyle

    // Members the chart view reads (until the chart page lands)
    readonly property string styleUrl: shownStyle
    readonly property string page: "chart"
    readonly property var shownChart: chartView
    readonly property bool chartShown: true
    readonly property bool chartMode: fixedStyleUrl !== "" || currentChartSet !== ""
    readonly property var view: startView.split(",").map(Number)
    readonly property bool hasStartView: view.length === 3 && view.every(isFinite)
    readonly property var chartset: currentChart.layers ? currentChart : ({ layers: [] })
    readonly property string boatIcon: chartStyles ? chartStyles.boatIcon("#e0201b", "#ffffff", "boat-red-" + palette) : ""
    readonly property string boatIconStale: chartStyles ? chartStyles.boatIcon("#8a8f98", "#ffffff", "boat-stale-" + palette) : ""

    ChartView {
        id: chartView
        window: window
        anchors.fill: parent
    }
    readonly property alias map: chartView.map

    // A notice shows over the map too.
    Rectangle {
        visible: map.visible && window.noticeText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, noticeOverMap.implicitWidth + 32)
        height: noticeOverMap.implicitHeight + 16
        radius: 8
        color: "#e00b2030"
        Text {
            id: noticeOverMap
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            text: window.noticeText
            color: "#f0d080"
            font.pixelSize: 18
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        visible: !map.visible

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Navorin"
            color: "#e0ecf4"
            font.pixelSize: 48
            textFormat: Text.PlainText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            // Outside data: shown as plain text, never as markup.
            text: window.core && window.core.hasPosition
                  ? window.core.latitude.toFixed(5) + ", " + window.core.longitude.toFixed(5)
                  : "No position"
            color: "#a8c0d0"
            font.pixelSize: 20
            textFormat: Text.PlainText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: window.noticeText
            color: "#f0d080"
            font.pixelSize: 18
            textFormat: Text.PlainText
        }
    }
}
