import QtQuick
import Navorin

// A drawn tick box: the tick, or a dash while only part of what it stands for is ticked.
Rectangle {
    id: box
    property bool ticked: false
    property bool partly: false
    width: 26
    height: 26
    radius: 6
    border.width: 2
    readonly property bool filled: ticked || partly
    color: filled ? Theme.keep("#1d4ed8") : Theme.c("#ffffff")
    border.color: filled ? Theme.keep("#1d4ed8") : Theme.c("#8c96a0")
    opacity: enabled ? 1 : 0.4
    // The tick and dash on the blue: a kept white comes out too dark on it at night.
    readonly property color mark: Theme.onFill(color)
    Rectangle {
        visible: box.partly && !box.ticked
        anchors.centerIn: parent
        width: 12; height: 3; radius: 1.5
        color: box.mark
    }
    Canvas {
        id: tick
        anchors.fill: parent
        visible: box.ticked
        readonly property color mark: box.mark
        onMarkChanged: requestPaint()
        onPaint: {
            var g = getContext("2d")
            g.reset()
            g.strokeStyle = String(box.mark)
            g.lineWidth = 3
            g.lineCap = "round"
            g.lineJoin = "round"
            g.beginPath()
            g.moveTo(6.5, 13.5); g.lineTo(11, 18); g.lineTo(19.5, 8.5)
            g.stroke()
        }
    }
}
