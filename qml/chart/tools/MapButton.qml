import QtQuick
import Navorin

// The round button over a chart: light with a dark mark, inverted when selected.
Rectangle {
    id: button

    property bool selected: false
    readonly property color ink: selected ? Theme.c("#ffffff") : Theme.c("#1b1f24")
    signal tapped()

    width: 56
    height: 56
    radius: 28
    color: selected ? Theme.c("#1e2a33") : Theme.c("#f2ffffff")
    border.width: 1
    border.color: selected ? Theme.c("#1e2a33") : Theme.c("#33000000")

    // Holds the touch from press to release, so the map below neither pans nor explains;
    // a release inside counts, wherever the finger went on the way.
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onClicked: button.tapped()
        onWheel: (wheel) => wheel.accepted = true
    }
}
