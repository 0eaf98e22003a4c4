import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// The core offers more detailed charts (or any) for the map's place or the boat's.
Rectangle {
    id: card
    required property var app
    visible: app.offerShown
    z: 5
    width: Math.min(560, app.topLane.width - 24)
    height: row.height + 24
    x: app.topLane.x + (app.topLane.width - width) / 2
    y: app.chartArea.y + 12 + app.routeBarShift
    radius: 12
    color: Theme.c("#ffffff")
    border.color: Theme.c("#33000000")
    PanelSink {}
    Row {
        id: row
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text {
            width: row.width - notNow.width - yes.width - 24
            anchors.verticalCenter: parent.verticalCenter
            text: card.app.offer ? Cards.offerWords(card.app.offer) : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        RouteBarButton {
            id: notNow
            anchors.verticalCenter: parent.verticalCenter
            padding: 20
            color: "transparent"; ink: Theme.c("#5b6670")
            text: "Not now"
            onClicked: card.app.answerOffer(false)
        }
        RouteBarButton {
            id: yes
            anchors.verticalCenter: parent.verticalCenter
            padding: 36
            color: Theme.keep("#c2410c"); ink: Theme.onFill(color); strong: true
            text: "Yes"
            onClicked: card.app.answerOffer(true)
        }
    }
}
