import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs
import "../js/StorageRows.js" as Rows

// The track being recorded, at the bottom of the chart: its length and time, and Stop, which
// asks first. After Confirm the chip waits for the core's answer however long the save takes:
// the new track in its list, its error, or a recording too short to keep.
Rectangle {
    id: chip
    required property var app
    readonly property var core: app.core
    readonly property bool awaiting: app.trackIdsBefore !== null
    // What was seen at Confirm; see Dialogs.trackStopAnswer.
    property var stopWait: null
    readonly property string words: awaiting && !app.recording ? "Saving the track…"
                                    : Dialogs.chipText(app, core.trackRecording, app.trackStopAsked, app.recordingNow)
    property alias stopButton: stopButton
    property alias chipWords: chipWords
    property alias confirmTimer: confirmTimer
    property alias clockTimer: clockTimer

    // The button stands at a fixed place right of the chart's middle, and the chip grows to its
    // left with the words: from Stop to Confirm, and as the length and time count up, the
    // button stays under the finger. Only words too long for the chart push it right.
    readonly property real buttonAt: app.chartArea.x + app.chartArea.width / 2 + 80
    readonly property real leftPart: 16 + recordingRow.implicitWidth - (stopButton.visible ? stopButton.width : 0)

    parent: app.contentItem
    visible: (app.recording || awaiting) && app.chartShown && !app.bench
    z: 9
    width: recordingRow.implicitWidth + 32
    height: 56
    radius: 28
    x: Math.max(app.chartArea.x + 8, buttonAt - leftPart)
    y: app.chartArea.y + app.chartArea.height - app.timeBarHeight - 16 - height
    color: Theme.c("#ffffff")
    border.width: 1
    border.color: Theme.c("#33000000")

    function notice(text) {
        app.noticeText = text
        if (app.noticeTimer) app.noticeTimer.restart()
    }
    function stopTapped() {
        if (!app.trackStopAsked) { app.trackStopAsked = true; return }
        confirm()
    }
    function confirm() {
        var rec = core.trackRecording || {}
        var ids = Rows.plain(core.savedIds("tracks"))
        stopWait = { known: Rows.keySet(ids), points: Number(rec.points || 0), error: core.savedError || "", ended: false }
        app.trackIdsBefore = ids
        core.trackStop(Dialogs.utcOffsetMin())
    }
    function checkAnswer() {
        if (!awaiting || !stopWait) return
        if (!app.recording) stopWait.ended = true
        var a = Dialogs.trackStopAnswer(stopWait, core.savedIds("tracks"), app.recording, core.savedError)
        if (a === null) return
        app.trackIdsBefore = null
        stopWait = null
        if (a.kind === "saved") app.openTrackNamed(a.id)
        else if (a.kind === "failed") notice(a.text)
        else notice("The track was too short to keep")
    }
    Connections {
        target: chip.app
        function onRecordingChanged() { chip.app.trackStopAsked = false; chip.checkAnswer() }
    }
    Connections {
        target: chip.core
        function onTracksChanged() { chip.checkAnswer() }
        function onSavedChanged() { chip.checkAnswer() }
    }
    Timer { id: confirmTimer; interval: 6000; running: chip.app.trackStopAsked; onTriggered: chip.app.trackStopAsked = false }
    Timer {
        id: clockTimer
        interval: 10000; repeat: true; triggeredOnStart: true
        running: chip.app.recording
        onTriggered: chip.app.recordingNow = Date.now() / 1000
    }

    PanelSink {}
    Row {
        id: recordingRow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14; radius: 7
            color: Theme.keep("#dc2626")
        }
        Text {
            id: chipWords
            anchors.verticalCenter: parent.verticalCenter
            text: chip.words
            font.pixelSize: 16
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Rectangle {
            id: stopButton
            visible: chip.app.recording
            anchors.verticalCenter: parent.verticalCenter
            // As wide as its longer label, so that Confirm stands where Stop stood.
            width: Math.max(trackStopText.implicitWidth, stopMeasure.implicitWidth, confirmMeasure.implicitWidth) + 32
            height: 40
            radius: 8
            color: "transparent"
            border.width: 1.5
            border.color: Theme.c("#b42318")
            Text {
                id: trackStopText
                anchors.centerIn: parent
                text: chip.app.trackStopAsked ? "Confirm" : "Stop"
                font.pixelSize: 16
                color: Theme.c("#b42318")
                textFormat: Text.PlainText
            }
            Text { id: stopMeasure; visible: false; text: "Stop"; font: trackStopText.font }
            Text { id: confirmMeasure; visible: false; text: "Confirm"; font: trackStopText.font }
            MouseArea { anchors.fill: parent; onClicked: chip.stopTapped() }
        }
    }
}
