import QtQuick
import Navorin

// A borderless button with a drawn icon; "search" (a spyglass) is the one drawn.
Rectangle {
    id: button
    property string icon: ""
    property bool on: false
    signal clicked()
    width: 44
    height: 44
    radius: 8
    color: on ? Theme.c("#dde3e8") : tap.pressed ? Theme.c("#1a000000") : "transparent"
    readonly property color ink: Theme.c("#1b1f24")
    onInkChanged: drawing.requestPaint()
    Canvas {
        id: drawing
        width: 24; height: 24
        anchors.centerIn: parent
        onPaint: {
            var g = getContext("2d")
            g.reset()
            if (button.icon !== "search") return
            g.strokeStyle = String(button.ink)
            g.lineWidth = 2.5
            g.lineCap = "round"
            g.beginPath(); g.arc(10, 10, 7, 0, 2 * Math.PI); g.stroke()
            g.beginPath(); g.moveTo(15.2, 15.2); g.lineTo(21.5, 21.5); g.stroke()
        }
    }
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
