import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The tapped saved track: its name and size, with a button to take it off the chart.
SectionBox {
    id: section
    required property var app
    readonly property var track: Explain.trackById(app.core.tracks, app.tappedTrack)

    visible: track !== null
    Row {
        width: parent.width
        spacing: 10
        Canvas {
            id: sample
            width: 44; height: 26
            anchors.verticalCenter: parent.verticalCenter
            renderTarget: Canvas.Image
            readonly property string edge: Theme.keep("#713f12")
            readonly property string ink: Theme.keep("#facc15")
            onEdgeChanged: requestPaint()
            onPaint: {
                var g = getContext("2d")
                g.reset()
                g.lineCap = "round"; g.lineJoin = "round"
                var stroke = function (colour, width, alpha) {
                    g.globalAlpha = alpha
                    g.strokeStyle = colour
                    g.lineWidth = width
                    g.beginPath()
                    g.moveTo(4, 19)
                    g.bezierCurveTo(14, 4, 22, 24, 30, 12)
                    g.lineTo(40, 6)
                    g.stroke()
                }
                stroke(edge, 5, 0.7)
                stroke(ink, 3, 1)
            }
        }
        Text {
            width: parent.width - sample.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: section.track ? String(section.track.name || "") : ""
            font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
    }
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: section.track ? Explain.trackSummary(section.track, section.app) : ""
        font.pixelSize: 15; color: Theme.c("#1b1f24")
    }
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: "Clearing it takes it off the chart. It stays in Storage."
        font.pixelSize: 15; color: Theme.c("#5b6670")
    }
    ActionButton {
        text: "Clear from the chart"
        onClicked: { section.app.core.trackShow(section.app.tappedTrack, false); section.app.tapAt = null }
    }
}
