import QtQuick
import Navorin

// The notice chip: the window's `noticeText` near the top of the page for six seconds (the
// window's `noticeTimer`), or until tapped.
Rectangle {
    id: chip
    required property var app
    readonly property var lane: app.pageLane
    objectName: "noticeChip"
    readonly property bool liesOver: true
    parent: app.contentItem
    visible: app.noticeText !== "" && !app.bench
    z: 10
    // On the pages other than the chart the lane is the whole stage, over the page's own
    // headings too: a notice is there for a few seconds and goes at a tap.
    // On the Chart page the chart's buttons stand down its right edge (two 56 px buttons and
    // their 12 px gaps): the chip keeps left of them.
    readonly property real buttonsLeft: app.chartArea.x + app.chartArea.width - 148
    // On the chart manager the list at its side holds the charts' state line: the chip keeps
    // left of the list.
    readonly property var manager: app.page === "charts" ? app.charts : null
    readonly property real listLeft: manager && manager.listOpen && manager.sideList ? lane.x + manager.listRect.x : Infinity
    readonly property real laneWidth: app.cardsOnPage ? Math.min(lane.x + lane.width, listLeft) - lane.x
                                                      : Math.min(lane.x + lane.width, buttonsLeft) - lane.x
    x: lane.x + (laneWidth - width) / 2
    // Under the dashboard's edit bar while editing, so the bar's buttons stay in reach.
    readonly property real editBarShift: app.page === "dashboard" && app.dashboardsItem && app.dashboardsItem.editing
                                         ? app.dashboardsItem.editBarHeight : 0
    // Below a chart banner, also one that came down under the position card or wraps its words.
    readonly property real bannerShift: app.bannerShown && app.banner
                                        ? Math.max(90, app.banner.y + app.banner.height + 12 - app.stage.y - app.routeBarShift) : 12
    // Never over an alarm card or its buttons: below the lowest one shown.
    function below(card) { return card && card.visible ? card.y + card.height + 8 : 0 }
    readonly property real alarmsBottom: Math.max(below(app.aheadCard), below(app.shipAlarmCard))
    y: Math.max(app.stage.y + editBarShift + (app.cardsOnPage ? 12 : app.routeBarShift + bannerShift), alarmsBottom)
    width: Math.min(measure.implicitWidth + 40, laneWidth - 24)
    height: Math.max(52, label.height + 28)
    radius: 26
    color: Theme.keep("#1e2a33")
    // At dusk and night the dark fill all but vanishes on the dark ground: a light edge keeps
    // the chip apart, and its words take the palette's light ink (a dimmed white is too dark).
    readonly property bool dark: Theme.palette !== "day"
    border.width: dark ? 2 : 0
    border.color: Theme.c("#1b1f24")

    // The label's one-line width, for the chip's own width.
    Text { id: measure; visible: false; text: label.text; font: label.font; textFormat: Text.PlainText }
    Text {
        id: label
        objectName: "noticeLabel"
        anchors.centerIn: parent
        width: chip.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        color: Theme.onFill(chip.color)
        // Notices carry outside words (file names, tool messages): never markup.
        textFormat: Text.PlainText
        text: chip.app.noticeText
    }
    // A tap released on the chip hides it; its presses and wheel turns never reach the chart.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: (m) => { if (m.button === Qt.LeftButton) chip.app.noticeText = "" }
        onWheel: (w) => w.accepted = true
    }
}
