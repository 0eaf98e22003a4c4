import QtQuick
import Navorin

// A layer over the whole window that blocks everything under it until it is answered: a dark
// veil that swallows every press and wheel turn, with a centred card holding `content`. The
// guard lives inside the veil, so a hidden veil never blocks anything.
Rectangle {
    id: veil
    default property alias content: column.data
    property alias column: column
    property alias card: card

    anchors.fill: parent
    z: 50
    color: Theme.keep("#cc0b1220")

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (w) => w.accepted = true
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(560, veil.width - 32)
        height: column.implicitHeight + 48
        radius: 16
        color: Theme.c("#ffffff")
        Column {
            id: column
            anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
            anchors.margins: 24
            spacing: 14
        }
    }
}
