import QtQuick
import Navorin

// A sort button: its name, bold with an arrow while it is the sort in use. It keeps one width
// whether the arrow shows or not.
Rectangle {
    id: button
    property alias text: name.text
    property bool on: false
    property bool up: false
    signal clicked()
    width: name.implicitWidth + 50
    height: 44
    radius: 8
    color: tap.pressed ? Theme.c("#1a000000") : "transparent"
    readonly property color ink: Theme.c("#1b1f24")
    onInkChanged: arrow.requestPaint()
    onUpChanged: arrow.requestPaint()
    Text {
        id: name
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 16
        font.bold: button.on
        color: button.ink
        textFormat: Text.PlainText
    }
    Canvas {
        id: arrow
        visible: button.on
        x: name.x + name.implicitWidth + 6
        anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 18
        onPaint: {
            var g = getContext("2d")
            g.reset()
            g.strokeStyle = String(button.ink)
            g.lineWidth = 2.2
            g.lineCap = "round"
            g.lineJoin = "round"
            g.beginPath()
            if (button.up) { g.moveTo(7, 16); g.lineTo(7, 2); g.moveTo(2, 7); g.lineTo(7, 2); g.lineTo(12, 7) }
            else { g.moveTo(7, 2); g.lineTo(7, 16); g.moveTo(2, 11); g.lineTo(7, 16); g.lineTo(12, 11) }
            g.stroke()
        }
    }
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
