import QtQuick
import Navorin

// The red card of a warning across the top of the chart: a sign, the words and its buttons.
Rectangle {
    id: card
    required property var app
    property string text
    default property alias buttons: buttonRow.data
    signal wordsTapped()
    // Nothing may lie over it (the screen check reads this).
    readonly property bool alarm: true
    // The first card's place: below the route bar, the banner and the chart offer on the Chart page.
    readonly property real cardTop: app.stage.y + (app.page === "chart" ? 12 + app.routeBarShift + (app.bannerShown ? 90 : 0)
                                                                         + (app.offerShown ? 80 : 0) : 12)
    z: 4
    width: Math.min(560, app.pageLane.width - 24)
    height: Math.max(56, words.height + 20)
    x: app.pageLane.x + (app.pageLane.width - width) / 2
    radius: 12
    color: Theme.keep("#b42318")
    // The white of the sign and words, made to stand out on the card's dimmed red at dusk and
    // night; its buttons are filled with it and take the card's red for their words.
    readonly property color ink: Theme.onFill(color, 5.5)
    // Under the words and buttons: every tap and wheel turn stays on the card, so the map under
    // it never moves, and a tap on the card beside its buttons is a tap on the words (a finger's
    // height, not a line's). It never takes a button's press away.
    Item {
        anchors.fill: parent
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onTapped: card.wordsTapped()
        }
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
    }
    Text {
        id: sign
        text: "⚠"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 20
        color: card.ink
    }
    Text {
        id: words
        // Hidden on the other pages, the card's words still change with every report (a passing
        // ship's distance): followed there, each change would draw a frame of a page at rest.
        text: card.visible ? card.text : ""
        anchors.left: sign.right
        anchors.leftMargin: 10
        anchors.right: buttonRow.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 17
        font.bold: true
        color: card.ink
        textFormat: Text.PlainText
    }
    Row {
        id: buttonRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
