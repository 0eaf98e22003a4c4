import QtQuick
import Navorin

// Left, centre or right: three square buttons sharing their borders, each with its
// justification drawn on it.
Column {
    id: align
    property string title: ""
    property string chosen: "center"
    signal picked(string id)
    spacing: 6

    Text { text: align.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Row {
        spacing: -1.5
        Repeater {
            model: ["left", "center", "right"]
            Rectangle {
                id: button
                required property string modelData
                readonly property bool on: align.chosen === modelData
                objectName: "align_" + modelData
                width: 52; height: 44
                color: on ? Theme.c("#1e2a33") : Theme.c("#ffffff")
                border.width: 1.5
                border.color: Theme.c("#1e2a33")
                Canvas {
                    anchors.centerIn: parent
                    width: 24; height: 20
                    property color ink: button.on ? Theme.c("#ffffff") : Theme.c("#1e2a33")
                    onInkChanged: requestPaint()
                    onPaint: {
                        var g = getContext("2d")
                        g.reset()
                        g.strokeStyle = ink; g.lineWidth = 2.5; g.lineCap = "round"
                        var lengths = [22, 14, 22, 14]
                        for (var i = 0; i < 4; i++) {
                            var n = lengths[i], y = 2 + i * 5.3
                            var x0 = button.modelData === "left" ? 1 : button.modelData === "right" ? 23 - n : (24 - n) / 2
                            g.beginPath(); g.moveTo(x0, y); g.lineTo(x0 + n, y); g.stroke()
                        }
                    }
                }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: align.picked(button.modelData) }
            }
        }
    }
}
