import QtQuick
import Navorin

// The add-route-point sign: a ring with a cross, blue on white.
Item {
    id: mark

    property real size: 22
    property color ink: Theme.keep("#1d4ed8")
    property color fill: Theme.keep("#ffffff")
    readonly property real line: Math.max(1.5, size / 11)

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mark.fill
        border.color: mark.ink
        border.width: mark.line
    }
    Rectangle {
        anchors.centerIn: parent
        width: mark.size * 0.55
        height: mark.line
        color: mark.ink
    }
    Rectangle {
        anchors.centerIn: parent
        width: mark.line
        height: mark.size * 0.55
        color: mark.ink
    }
}
