import QtQuick
import Navorin

// An on/off switch; a tap only asks, the holder sets `on`.
Rectangle {
    id: s
    property bool on: false
    signal toggled()
    width: 64
    height: 36
    radius: 18
    color: Theme.keep(on ? "#ea580c" : "#c3cbd2")
    Rectangle {
        width: 28; height: 28; radius: 14
        y: 4
        x: s.on ? s.width - width - 4 : 4
        color: Theme.keep("white")
    }
    // Drawn 36 px high; its target takes a finger.
    Item {
        anchors.centerIn: parent
        width: Math.max(parent.width, 48)
        height: Math.max(parent.height, 48)
        TapHandler { onTapped: s.toggled() }
    }
}
