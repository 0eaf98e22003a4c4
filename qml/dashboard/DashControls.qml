import QtQuick
import Navorin

// The Dashboard page's controls while it is locked: the previous and next dashboards, the shown
// one's name and dots, reset lows and highs, Move view and the padlock with its hint. They come
// with a tap (the page's poke) and go after a while.
Rectangle {
    id: controls
    required property var page
    property alias lockButton: lockButton
    property alias prevButton: prevButton
    property alias nextButton: nextButton
    property alias moveViewButton: moveViewButton
    objectName: "controls"
    anchors.horizontalCenter: parent.horizontalCenter
    y: parent.height - 16 - height
    height: 72
    radius: 36
    width: controlRow.width + 16
    color: Theme.c("#f2ffffff")
    border.color: Theme.c("#33000000")
    opacity: page.controlsShown && !page.editing ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: page.poke() }
    Row {
        id: controlRow
        anchors.centerIn: parent
        spacing: 8
        MapButton {
            id: prevButton
            opacity: page.dashes.length > 1 ? 1 : 0.35
            Text { anchors.centerIn: parent; text: "◀"; font.pixelSize: 20; color: prevButton.ink }
            onTapped: { page.poke(); if (page.dashes.length > 1) page.slideTo(-1) }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            width: Math.max(140, dashName.implicitWidth + 16)
            Text {
                id: dashName
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.dash ? page.dash.name : ""
                textFormat: Text.PlainText
                font.pixelSize: 18; font.bold: true
                color: Theme.c("#1b1f24")
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: page.dashes.length
                    Rectangle { width: 8; height: 8; radius: 4; color: index === page.index ? Theme.c("#1e2a33") : Theme.c("#b8c1c9") }
                }
            }
        }
        MapButton {
            id: nextButton
            opacity: page.dashes.length > 1 ? 1 : 0.35
            Text { anchors.centerIn: parent; text: "▶"; font.pixelSize: 20; color: nextButton.ink }
            onTapped: { page.poke(); if (page.dashes.length > 1) page.slideTo(1) }
        }
        Rectangle { width: 1; height: 40; anchors.verticalCenter: parent.verticalCenter; color: Theme.c("#d5dbe0") }
        MapButton {
            id: resetButton
            objectName: "resetLowsButton"
            visible: page.rangeTiles.length > 0
            ResetIcon { objectName: "resetIcon"; anchors.centerIn: parent; ink: resetButton.ink }
            onTapped: { page.controlsShown = false; page.resetting = true }
        }
        MapButton {
            id: moveViewButton
            visible: page.oversized
            Rectangle {
                anchors.centerIn: parent
                width: 26; height: 20; radius: 3; color: "transparent"
                border.width: 2; border.color: moveViewButton.ink
                Rectangle { x: 9; y: 3; width: 12; height: 9; radius: 2; color: Theme.keep("#ea580c") }
            }
            onTapped: { page.poke(); page.viewPicking = true }
        }
        MapButton {
            id: lockButton
            objectName: "lockButton"
            PadlockIcon { anchors.centerIn: parent; ink: lockButton.ink }
            onTapped: page.editing = true
            Rectangle {
                visible: page.lockHint
                anchors.centerIn: parent
                width: parent.width + 12; height: width; radius: width / 2
                color: "transparent"
                border.width: 4; border.color: Theme.keep("#ea580c")
                SequentialAnimation on scale {
                    running: page.lockHint; loops: Animation.Infinite
                    NumberAnimation { from: 0.9; to: 1.25; duration: 700; easing.type: Easing.OutQuad }
                    NumberAnimation { from: 1.25; to: 0.9; duration: 700; easing.type: Easing.InQuad }
                }
                SequentialAnimation on opacity {
                    running: page.lockHint; loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.35; duration: 700 }
                    NumberAnimation { from: 0.35; to: 1; duration: 700 }
                }
            }
        }
    }
    Rectangle {
        id: lockTip
        visible: page.lockHint
        height: 48
        width: tipText.implicitWidth + 32
        radius: 10
        color: Theme.keep("#ea580c")
        x: controls.width + 8 - width
        y: -14 - height
        Rectangle {
            z: -1
            width: 16; height: 16; rotation: 45
            color: parent.color
            x: lockTip.width - 16 - lockButton.width / 2 - 8
            y: lockTip.height - 8 - 1
        }
        Text { id: tipText; anchors.centerIn: parent; text: "Tap the lock to edit this dashboard"; font.pixelSize: 17; font.bold: true; color: "white" }
    }
}
