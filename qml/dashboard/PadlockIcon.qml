import QtQuick

// A padlock in `ink`, shut or open (the shackle's right leg lifted out).
Canvas {
    id: lock
    property color ink: "#1b1f24"
    property bool open: false
    width: 26
    height: 30
    onInkChanged: requestPaint()
    onOpenChanged: requestPaint()
    onPaint: {
        var g = getContext("2d")
        g.reset()
        g.fillStyle = ink
        g.strokeStyle = ink
        g.lineWidth = 3
        g.beginPath()
        if (open) {
            g.moveTo(6.5, 14)
            g.lineTo(6.5, 9)
            g.arc(13, 9, 6.5, Math.PI, 2 * Math.PI)
            g.lineTo(19.5, 7)
        } else {
            g.moveTo(6.5, 14)
            g.lineTo(6.5, 9)
            g.arc(13, 9, 6.5, Math.PI, 2 * Math.PI)
            g.lineTo(19.5, 14)
        }
        g.stroke()
        g.beginPath()
        g.roundedRect(2, 13, 22, 16, 3, 3)
        g.fill()
    }
}
