import QtQuick
import Navorin

// A ship passing too close, a rescue beacon, the anchor or the timer: which, and how close.
RedCard {
    id: card
    readonly property string words: app.anchorAlarmText !== "" ? app.anchorAlarmText
                                    : app.alarmShip ? app.alarmText(app.alarmShip) : app.timerAlarmText
    visible: app.alarm.sounding === true && (app.alarmShip !== null || app.anchorAlarmText !== "" || app.timerAlarmText !== "")
             && (app.page === "chart" || app.page === "dashboard") && !app.bench
    text: words
    y: app.aheadCard.visible ? app.aheadCard.y + app.aheadCard.height + 8 : cardTop
    onWordsTapped: if (app.anchorAlarmText === "" && app.alarmShip) app.showShip(app.alarmShip.mmsi)
    RouteBarButton {
        text: "Silence"; strong: true
        color: Theme.keep("white"); ink: Theme.keep("#b42318")
        onClicked: card.app.core.alarmsSilence()
    }
}
