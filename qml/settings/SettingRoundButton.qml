import QtQuick
import Navorin

// A round − or + of a stepper. Held with autoRepeat it steps after 450 ms, then every 90 ms;
// a press that stepped by holding adds no step on release.
Rectangle {
    id: b
    property string text: ""
    property bool autoRepeat: false
    property int repeats: 0
    property alias holdTimer: hold
    signal clicked()
    width: 52; height: 52; radius: 26
    color: Theme.c("#1e2a33")
    Text {
        anchors.centerIn: parent
        text: b.text
        font.pixelSize: 26
        color: Theme.c("white")
    }
    Timer {
        id: hold
        interval: b.repeats === 0 ? 450 : 90
        repeat: true
        onTriggered: { b.repeats += 1; b.clicked() }
    }
    TapHandler {
        id: tap
        onPressedChanged: {
            if (pressed) {
                b.repeats = 0
                if (b.autoRepeat) hold.restart()
            } else {
                hold.stop()
            }
        }
        onCanceled: hold.stop()
        onTapped: if (b.repeats === 0) b.clicked()
    }
}
