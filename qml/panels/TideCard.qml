import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The tide at the tapped spot: the charted figure with the tide, the station and the height now;
// opened, the day's curve, a note on the datum and the other stations to switch to.
SectionBox {
    id: card
    required property var app
    readonly property var t: app.tide
    readonly property var station: app.tideStation
    readonly property bool opened: app.tideOpen
    readonly property var readings: t && t.readings ? t.readings : []

    visible: station !== null
    spacing: 8
    color: Theme.c("#e8f1fb")
    Item {
        id: summary
        objectName: "tideSummary"
        width: parent.width
        height: lines.implicitHeight
        Text {
            id: sign
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.opened ? "▲" : "▼"
            font.pixelSize: 15; color: Theme.c("#5b6670")
        }
        Column {
            id: lines
            width: parent.width - sign.width - 8
            spacing: 2
            Repeater {
                model: card.readings
                delegate: Text {
                    required property var modelData
                    width: lines.width; wrapMode: Text.Wrap
                    text: String(modelData)
                    font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                }
            }
            Text {
                width: parent.width; wrapMode: Text.Wrap
                text: card.station ? "Tide here: " + card.station.name + ", " + card.app.nmText(card.station.distance_m) : ""
                font.pixelSize: 15; color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            Text {
                objectName: "tideHeight"
                width: parent.width; wrapMode: Text.Wrap
                text: Explain.tideHeightLine(card.t, card.app)
                font.pixelSize: card.readings.length === 0 ? 19 : 15
                font.bold: card.readings.length === 0
                color: Theme.c("#1b1f24")
            }
            Text {
                readonly property string words: Explain.tideNextLine(card.t, card.app)
                visible: words !== ""
                width: parent.width; wrapMode: Text.Wrap
                text: words
                font.pixelSize: 15; color: Theme.c("#3d4650")
            }
        }
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: card.app.tideOpen = !card.app.tideOpen }
    }
    TideGraph {
        visible: card.opened
        window: card.app
        tide: card.t
        width: parent.width
        height: 170
    }
    Text {
        visible: card.opened
        width: parent.width; wrapMode: Text.Wrap
        text: Explain.tideNote(card.t)
        font.pixelSize: 13; color: Theme.c("#3d4650")
        textFormat: Text.PlainText
    }
    Repeater {
        model: card.opened && card.t && card.t.stations && card.t.stations.length > 1 ? card.t.stations : []
        delegate: Rectangle {
            required property var modelData
            readonly property bool inUse: modelData.id === card.t.chosen
            objectName: "tideStationRow"
            width: card.width - 20
            height: 44
            radius: 8
            color: inUse ? Theme.c("#1e2a33") : "transparent"
            border.width: 1
            border.color: inUse ? Theme.c("#1e2a33") : Theme.c("#8c96a0")
            Text {
                x: 10; width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: modelData.name + ", " + card.app.nmText(modelData.distance_m)
                font.pixelSize: 15
                color: parent.inUse ? Theme.c("#ffffff") : Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: { card.app.tideStationChosen = String(modelData.id); card.app.askTide() }
            }
        }
    }
}
