import QtQuick
import QtQuick.Shapes
import Navorin
import "../js/Explain.js" as Explain

// The forecast wind at the tapped spot, at the time shown or on arrival at a route point.
SectionBox {
    id: card
    objectName: "windCard"
    required property var app
    readonly property var w: app.windHere
    readonly property var r: w || ({})

    visible: w !== null
    spacing: 2
    Text {
        objectName: "windHeading"
        width: parent.width; wrapMode: Text.Wrap
        text: Explain.windHeading(card.w, card.app.windRoutePoint, card.app)
        font.pixelSize: 15; color: Theme.c("#3d4650")
        textFormat: Text.PlainText
    }
    Flow {
        width: parent.width
        spacing: 8
        Item {
            width: 22; height: 28
            Rectangle {
                anchors.centerIn: parent
                width: 22; height: 22; radius: 4
                border.width: 1; border.color: Theme.c("#40000000")
                color: card.w ? card.app.windBandColor(card.r.kn) : "transparent"
            }
        }
        Text {
            objectName: "windSpeed"
            height: 28; verticalAlignment: Text.AlignVCenter
            text: card.w ? card.app.speedText(card.r.kn) : ""
            font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
        }
        Item {
            width: 22; height: 28
            Shape {
                id: arrow
                objectName: "windArrow"
                width: 22; height: 22
                anchors.centerIn: parent
                rotation: (card.r.from_deg || 0) + 180
                ShapePath {
                    strokeColor: Theme.c("#1b1f24"); strokeWidth: 2.5; fillColor: "transparent"; capStyle: ShapePath.RoundCap
                    startX: 11; startY: 21
                    PathLine { x: 11; y: 8 }
                }
                ShapePath {
                    strokeColor: Theme.c("#1b1f24"); strokeWidth: 1; fillColor: Theme.c("#1b1f24"); joinStyle: ShapePath.RoundJoin
                    startX: 11; startY: 1
                    PathLine { x: 16.5; y: 10 }
                    PathLine { x: 5.5; y: 10 }
                    PathLine { x: 11; y: 1 }
                }
            }
        }
        Text {
            objectName: "windFrom"
            height: 28; verticalAlignment: Text.AlignVCenter
            text: card.w ? Explain.windFromWords(card.r.from_deg) : ""
            font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
        }
        Text {
            objectName: "windGusts"
            visible: !!card.r.gust_kn
            height: 28; verticalAlignment: Text.AlignVCenter
            text: visible ? "gusts " + card.app.speedText(card.r.gust_kn) : ""
            font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
        }
    }
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: card.w ? "NOAA forecast made " + card.app.agoText(card.r.made_unix) + "." : ""
        font.pixelSize: 13; color: Theme.c("#5b6670")
    }
}
