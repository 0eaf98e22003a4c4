import QtQuick
import Navorin

// A slider's track: the groove, the part filled up to the knob, and the knob with its left edge
// at knobX (0 at the low end, width - 32 at the high end). The slider's handlers go inside it.
Item {
    id: track
    property real knobX: 0

    Rectangle {
        x: 16; width: Math.max(0, track.width - 32)
        height: 6; radius: 3
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.c("#d5dbe0")
    }
    Rectangle {
        x: 16; width: Math.max(0, track.knobX)
        height: 6; radius: 3
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.c("#1e2a33")
    }
    Rectangle {
        objectName: "knob"
        x: track.knobX
        width: 32; height: 32; radius: 16
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.c("#ffffff")
        border.width: 2
        border.color: Theme.c("#1e2a33")
    }
}
