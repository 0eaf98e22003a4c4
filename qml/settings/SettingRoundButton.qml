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
    MouseArea {
        anchors.fill: parent
        onPressed: {
            b.repeats = 0
            if (b.autoRepeat) hold.restart()
        }
        onReleased: {
            hold.stop()
            if (b.repeats === 0 && containsMouse) b.clicked()
        }
        onCanceled: hold.stop()
    }
}
