import QtQuick
import Navorin

// A dialog of the dashboard page: it dims the page, takes every press and wheel turn, and
// shows a card with a title and its content, which scrolls when taller than the page (with a
// "More" band of its own under it, so that the band lies over none of the content). It never
// hides itself: a tap outside the card or on its cross asks, by `dismissed`, to be closed.
Rectangle {
    id: dialog
    property string title: ""
    property bool closeX: false
    property real maxWidth: 480
    property real margin: 16
    default property alias content: body.data
    signal dismissed()
    anchors.fill: parent
    z: 50
    color: Theme.keep("#66000000")

    MouseArea {
        id: catcher
        anchors.fill: parent
        preventStealing: true
        property point from
        onPressed: (m) => from = Qt.point(m.x, m.y)
        onReleased: (m) => { if (Math.sqrt(Math.pow(m.x - from.x, 2) + Math.pow(m.y - from.y, 2)) < 10) dialog.dismissed() }
        onWheel: (w) => w.accepted = true
    }
    Rectangle {
        id: card
        width: Math.min(dialog.maxWidth, dialog.width - 32)
        height: Math.min(dialog.height - 2 * dialog.margin, column.height + 40)
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        readonly property bool scrolls: column.height + 40 > dialog.height - 2 * dialog.margin + 1
        readonly property bool moreBelow: scrolls && flick.contentY < flick.contentHeight - flick.height - 4
        // Stops a press on the card from reaching the catcher; it lets a drag inside the card
        // (a slider, the move view's box) take the press over.
        MouseArea {
            anchors.fill: parent
            onWheel: (w) => {
                if (!card.scrolls) return
                var top = Math.max(0, flick.contentHeight - flick.height)
                flick.contentY = Math.max(0, Math.min(top, flick.contentY - w.angleDelta.y / 2))
            }
        }
        Flickable {
            id: flick
            objectName: "dialogFlick"
            width: parent.width
            height: parent.height - (card.scrolls ? more.height : 0)
            clip: true
            contentWidth: width
            contentHeight: column.height + 40
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                objectName: "dialogColumn"
                x: 20
                y: 20
                width: card.width - 40
                spacing: 14
                Text {
                    id: titleText
                    text: dialog.title === "" ? " " : dialog.title
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.c("#1b1f24")
                }
                Item {
                    id: body
                    width: parent.width
                    height: childrenRect.height
                }
            }
        }
        Rectangle {
            visible: card.scrolls
            anchors.right: parent.right
            anchors.rightMargin: 4
            width: 6
            radius: 3
            color: Theme.c("#8c96a0")
            opacity: 0.8
            height: Math.max(32, (flick.height - 24) * flick.height / Math.max(1, flick.contentHeight))
            y: 12 + (flick.height - 24 - height) * flick.contentY / Math.max(1, flick.contentHeight - flick.height)
        }
        // Under the scrolling content, not over it: a finger-high band that scrolls on.
        Item {
            id: more
            visible: card.scrolls
            anchors.bottom: parent.bottom
            width: parent.width
            height: 48
            Rectangle { width: parent.width; height: 1; color: Theme.c("#d5dbe0") }
            Text {
                visible: card.moreBelow
                anchors.centerIn: parent
                text: "More  ▾"
                font.pixelSize: 15
                font.bold: true
                color: Theme.c("#3d4650")
            }
            MouseArea {
                anchors.fill: parent
                enabled: card.moreBelow
                preventStealing: true
                onClicked: flick.contentY = Math.min(flick.contentHeight - flick.height, flick.contentY + 0.8 * flick.height)
            }
        }
        Item {
            visible: dialog.closeX
            z: 2
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 8
            anchors.topMargin: 8
            width: 48; height: 48
            Text { anchors.centerIn: parent; text: "✕"; font.pixelSize: 22; color: Theme.c("#1b1f24") }
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: dialog.dismissed() }
        }
    }
    property alias card: card
    property alias flick: flick
    // A text box inside keeps no keyboard focus once the dialog goes, so the keyboard goes too.
    // It opens at its top, wherever it was left the time before.
    onVisibleChanged: {
        if (visible) flick.contentY = 0
        else if (Window.activeFocusItem && dialog.isAncestorOf(Window.activeFocusItem)) Window.activeFocusItem.focus = false
    }
    function isAncestorOf(item) {
        for (var p = item; p; p = p.parent) if (p === dialog) return true
        return false
    }
}
