import QtQuick
import Navorin

// A switch: a pill with a round white knob.
Rectangle {
    property bool on: false
    property real knob: 28
    width: 64; height: 36
    radius: height / 2
    color: on ? Theme.keep("#ea580c") : Theme.keep("#c3cbd2")
    Rectangle {
        width: parent.knob; height: parent.knob; radius: width / 2
        color: Theme.keep("#ffffff")
        anchors.verticalCenter: parent.verticalCenter
        x: parent.on ? parent.width - width - (parent.height - parent.knob) / 2 : (parent.height - parent.knob) / 2
    }
}
