import QtQuick
import Navorin

// A card over the dimmed Storage page, for a question or a preview: a tap beside the card is
// `outside`. What is declared inside goes onto the card.
Item {
    id: sheet
    anchors.fill: parent
    property real cardWidth: 480
    // The height the card's content wants, and the room kept above and below it.
    property real wanted: 0
    property real room: 32
    readonly property alias card: card
    default property alias content: card.data
    signal outside()

    Rectangle {
        anchors.fill: parent
        color: Theme.keep("#66000000")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: sheet.outside() }
    }
    Rectangle {
        id: card
        width: Math.min(sheet.cardWidth, sheet.width - 32)
        height: Math.min(sheet.height - sheet.room, sheet.wanted)
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        // At night the card is as dark as the dimmed page behind it: its edge keeps it apart.
        border.width: 1
        border.color: Theme.c("#c9d0d6")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
    }
}
