import QtQuick
import Navorin

// The small green badge: the item is on the chart now (or, for a dashboard, shown).
Rectangle {
    id: badge
    property string label: "On the chart"
    property color swatch: "transparent"
    property color casing: "transparent"
    signal tapped()

    height: 26
    width: content.implicitWidth + 20
    radius: 13
    color: Theme.c("#e6f4ea")
    border.width: 1
    border.color: Theme.c("#8cc79f")
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            visible: badge.swatch.a > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 16; height: 6; radius: 3
            color: badge.swatch
            border.width: 1
            border.color: badge.casing
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.label
            font.pixelSize: 13
            color: Theme.c("#14532d")
            textFormat: Text.PlainText
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 13
        color: Theme.c("#1a000000")
        visible: badgeTap.pressed
    }
    // The badge's touch reaches 8 px past its edges.
    Item {
        anchors.fill: parent
        anchors.margins: -8
        TapHandler { id: badgeTap; enabled: badge.enabled; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: badge.tapped() }
    }
}
