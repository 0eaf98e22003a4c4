import QtQuick
import Navorin

// A round step button: a tap steps once; held with autoRepeat, it steps after 450 ms and then
// every 90 ms until released, and the release of such a hold steps no more.
Rectangle {
    id: button
    property string text: ""
    property bool autoRepeat: false
    signal clicked()
    property alias repeatTimer: repeatTimer
    property bool repeated: false

    width: 52; height: 52; radius: 26
    color: Theme.c("#1e2a33")
    Text {
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 26
        color: Theme.c("white")
        textFormat: Text.PlainText
    }
    Timer {
        id: repeatTimer
        interval: button.repeated ? 90 : 450
        repeat: true
        running: button.autoRepeat && area.pressed
        onTriggered: { button.repeated = true; button.clicked() }
        onRunningChanged: if (running) button.repeated = false
    }
    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        onClicked: if (!button.repeated) button.clicked()
        onPressed: button.repeated = false
    }
}
