import QtQuick
import Navorin

// The Dashboard page's bar while a dashboard is edited: its name (tap to rename), Style, New
// dashboard, Hide dashboard, Move view and Done.
Rectangle {
    id: editBar
    required property var page
    property alias doneButton: doneButton
    property alias editRow: editRow
    property alias editMoveView: editMoveView
    objectName: "editBar"
    visible: page.editing
    width: parent.width
    height: page.editBarHeight
    color: Theme.c("#ffffff")
    border.color: Theme.c("#d5dbe0")
    TapHandler {}
    // On a narrow page (800x480 with the rail) the full row would run under Move view and
    // Done: the two long buttons take their short words, and the name box gives way first.
    readonly property real room: (editMoveView.visible ? editMoveView.x : doneButton.x) - 10 - editRow.x
    readonly property real wordsWidth: styleMetrics.width + newMetrics.width + 2 * 36 + 20
                                       + (page.dashes.length > 1 ? hideMetrics.width + 36 + 10 : 0)
    readonly property bool tight: Math.min(260, nameText.implicitWidth + 52) + wordsWidth > room
    TextMetrics { id: styleMetrics; font.pixelSize: 17; text: "Style" }
    TextMetrics { id: newMetrics; font.pixelSize: 17; text: "New dashboard" }
    TextMetrics { id: hideMetrics; font.pixelSize: 17; text: "Hide dashboard" }
    Row {
        id: editRow
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            id: nameBox
            height: 48
            width: Math.max(96, Math.min(260, nameText.implicitWidth + 52,
                                         editBar.room - styleButton.width - newButton.width
                                         - (hideButton.visible ? hideButton.width + 10 : 0) - 20))
            radius: 8
            color: "transparent"
            border.color: Theme.c("#8c96a0")
            Text {
                id: nameText
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: nameBox.width - 48
                text: page.dash ? page.dash.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 17; font.bold: true
                color: Theme.c("#1b1f24")
            }
            Canvas {
                x: nameBox.width - 10 - 22
                anchors.verticalCenter: parent.verticalCenter
                width: 22; height: 22
                property color ink: Theme.c("#5b6670")
                onInkChanged: requestPaint()
                onPaint: {
                    var c = getContext("2d")
                    c.reset()
                    c.strokeStyle = ink; c.lineWidth = 2; c.lineJoin = "round"
                    c.beginPath(); c.moveTo(4, 18); c.lineTo(5, 13); c.lineTo(15, 3); c.lineTo(19, 7); c.lineTo(9, 17); c.closePath(); c.stroke()
                }
            }
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: page.openRename() }
        }
        BarButton { id: styleButton; text: "Style"; onClicked: page.styleOpen = true }
        BarButton { id: newButton; text: editBar.tight ? "New" : "New dashboard"; onClicked: page.newAsked = true }
        BarButton { id: hideButton; text: editBar.tight ? "Hide" : "Hide dashboard"; visible: page.dashes.length > 1; onClicked: page.removeAsked = true }
    }
    BarButton {
        id: editMoveView
        text: "Move view"
        visible: page.oversized
        anchors.right: doneButton.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        onClicked: page.viewPicking = true
    }
    Rectangle {
        id: doneButton
        objectName: "doneButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 48
        radius: 8
        width: doneRow.width + 32
        color: Theme.c("#1e2a33")
        Row {
            id: doneRow
            anchors.centerIn: parent
            spacing: 8
            PadlockIcon { open: true; ink: Theme.c("#ffffff"); anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Done"; font.pixelSize: 17; color: Theme.c("#ffffff"); anchors.verticalCenter: parent.verticalCenter }
        }
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: page.editing = false }
    }
}
