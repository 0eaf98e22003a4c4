import QtQuick
import Navorin

// A dialog of the dashboard page: it dims the page, takes every press and wheel turn, and
// shows a white card with a title and its content, which scrolls when taller than the page.
Item {
    id: dialog
    property string title: ""
    property bool closeX: false
    property real maxWidth: 480
    property real margin: 16
    default property alias content: column.data
    signal dismissed()
    anchors.fill: parent
    z: 100

    Rectangle { anchors.fill: parent; color: Theme.keep("#66000000") }
    MouseArea {
        anchors.fill: parent
        property point down
        onPressed: (m) => down = Qt.point(m.x, m.y)
        onReleased: (m) => {
            var inCard = card.contains(card.mapFromItem(dialog, m.x, m.y))
            if (!inCard && Math.abs(m.x - down.x) < 10 && Math.abs(m.y - down.y) < 10) dialog.dismissed()
        }
        onWheel: (w) => w.accepted = true
    }
    Rectangle {
        id: card
        width: Math.min(dialog.maxWidth, dialog.width - 32)
        height: Math.min(dialog.height - 2 * dialog.margin, flick.contentHeight + 40)
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        MouseArea { anchors.fill: parent; onWheel: (w) => w.accepted = false }
        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: 20
            contentHeight: titleText.height + 20 + column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Text {
                id: titleText
                width: parent.width - (dialog.closeX ? 48 : 0)
                text: dialog.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
            }
            Column {
                id: column
                y: titleText.height + 20
                width: flick.width
                spacing: 10
            }
        }
        Text {
            visible: dialog.closeX
            anchors.right: parent.right
            anchors.top: parent.top
            width: 48; height: 48
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "✕"
            font.pixelSize: 22
            color: Theme.c("#1b1f24")
            TapHandler { onTapped: dialog.dismissed() }
        }
    }
    property alias card: card
    // A field inside keeps no keyboard focus once the dialog goes.
    onVisibleChanged: if (!visible && Window.activeFocusItem && dialog.isAncestorOf(Window.activeFocusItem)) Window.activeFocusItem.focus = false
    function isAncestorOf(item) {
        for (var p = item; p; p = p.parent) if (p === dialog) return true
        return false
    }
}
