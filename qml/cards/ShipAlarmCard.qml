import QtQuick
import Navorin

// A ship passing too close, a rescue beacon, the anchor or the timer: which, and how close.
RedCard {
    id: card
    readonly property string words: app.anchorAlarmText !== "" ? app.anchorAlarmText
                                    : app.alarmShip ? app.alarmText(app.alarmShip) : app.timerAlarmText
    visible: app.alarm.sounding === true && (app.alarmShip !== null || app.anchorAlarmText !== "" || app.timerAlarmText !== "")
             && (app.page === "chart" || app.page === "dashboard") && !app.bench
    // Beside the tap panel a small screen leaves a strip too narrow for the words: the card
    // then runs across the chart's top from its left edge, and the panel comes under it.
    readonly property var panel: app.explainPanelItem
    readonly property bool across: visible && !app.cardsOnPage && !!panel && panel.visible && panel.side
                                   && !(app.watchListItem && app.watchListItem.visible)
                                   && app.pageLane.width - 24 < 480
    readonly property real acrossLeft: app.chartArea.x + 12
    width: across ? Math.min(560, app.topLane.x + app.topLane.width - 12 - acrossLeft) : Math.min(560, app.pageLane.width - 24)
    x: across ? acrossLeft : app.pageLane.x + (app.pageLane.width - width) / 2
    // Over the tap panel, whose header would otherwise be under the card's left part.
    z: across ? 6 : 4
    text: words
    y: app.aheadCard.visible ? app.aheadCard.y + app.aheadCard.height + 8 : cardTop
    onWordsTapped: if (app.anchorAlarmText === "" && app.alarmShip) app.showShip(app.alarmShip.mmsi)
    RouteBarButton {
        text: "Silence"; strong: true
        color: card.ink; ink: card.color
        onClicked: card.app.core.alarmsSilence()
    }
}
