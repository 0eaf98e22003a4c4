import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// Something to do with the charts: no charts yet, updates, not checked lately, withdrawn ones.
Rectangle {
    id: banner
    required property var app
    readonly property var charts: app.chartsState
    readonly property bool red: charts.indicator === "red"
    visible: app.bannerShown
    z: 3
    // On a narrow chart the card saying why there is no position (top right) would lie under
    // the banner: the banner keeps left of it, or, with too little room there, comes down below
    // the chart's buttons.
    readonly property var positionCard: app.status
    readonly property bool withPositionCard: !!positionCard && positionCard.visible
    readonly property real laneLeft: app.topLane.x + 12
    readonly property real roomBeside: withPositionCard ? positionCard.x - 12 - laneLeft : app.topLane.width - 24
    // As narrow as the window ever shows the banner (see bannerShown) is still room enough.
    readonly property bool belowButtons: withPositionCard && roomBeside < 356
    width: belowButtons ? Math.min(640, app.topLane.width - 24) : Math.min(640, app.topLane.width - 24, roomBeside)
    height: Math.max(64, row.height + 20)
    readonly property real centred: app.topLane.x + (app.topLane.width - width) / 2
    x: withPositionCard && !belowButtons ? Math.max(laneLeft, Math.min(centred, positionCard.x - 12 - width)) : centred
    y: app.chartArea.y + 12 + app.routeBarShift + (belowButtons ? 136 : 0)
    radius: 12
    color: red ? Theme.c("#fdecea") : Theme.c("#fff6dd")
    border.color: red ? Theme.c("#d92d20") : Theme.c("#e0a100")
    border.width: 2
    // The button's orange is dimmed at dusk and night, and a kept white with it: its words take
    // whichever of the palette's light and dark inks stands out most against it.
    function inkOn(fill) {
        if (Theme.palette === "day") return "#ffffff"
        return Theme.mostReadable(fill, [Theme.keep("#ffffff"), Theme.c("#1b1f24"), Theme.c("#ffffff")])
    }
    PanelSink {}
    Row {
        id: row
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            width: 16; height: 16; radius: 8
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.lightOn(Cards.indicatorColour(banner.charts.indicator), banner.color)
        }
        Text {
            width: row.width - 16 - action.width - later.width - 36
            anchors.verticalCenter: parent.verticalCenter
            text: banner.visible ? Cards.bannerWords(banner.charts) : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        RouteBarButton {
            id: action
            anchors.verticalCenter: parent.verticalCenter
            padding: 28
            // A deeper orange once dimmed, so that its light words still stand out at dusk.
            color: Theme.keep(Theme.palette === "day" ? "#c2410c" : "#9a3412"); ink: banner.inkOn(color); strong: true
            text: Cards.bannerButton(banner.charts.action)
            onClicked: banner.app.bannerAction()
        }
        RouteBarButton {
            id: later
            anchors.verticalCenter: parent.verticalCenter
            padding: 16
            color: "transparent"; ink: Theme.c("#5b6670")
            text: "Later"
            onClicked: banner.app.bannerDismissed = banner.app.bannerKey
        }
    }
}
