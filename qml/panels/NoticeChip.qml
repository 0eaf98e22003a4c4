import QtQuick
import Navorin

// The notice chip: the window's `noticeText` near the top of the page for six seconds (the
// window's `noticeTimer`), or until tapped.
Rectangle {
    id: chip
    required property var app
    readonly property var lane: app.pageLane
    objectName: "noticeChip"
    parent: app.contentItem
    visible: app.noticeText !== "" && !app.bench
    z: 10
    x: lane.x + (lane.width - width) / 2
    // Under the dashboard's edit bar while editing, so the bar's buttons stay in reach.
    readonly property real editBarShift: app.page === "dashboard" && app.dashboardsItem && app.dashboardsItem.editing
                                         ? app.dashboardsItem.editBarHeight : 0
    y: app.stage.y + editBarShift + (app.cardsOnPage ? 12 : app.routeBarShift + (app.bannerShown ? 90 : 12))
    width: Math.min(measure.implicitWidth + 40, lane.width - 24)
    height: Math.max(52, label.height + 28)
    radius: 26
    color: Theme.keep("#1e2a33")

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
        color: Theme.keep("white")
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
