import QtQuick
import QtQuick.Window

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

    Column {
        anchors.centerIn: parent
        spacing: 12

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
