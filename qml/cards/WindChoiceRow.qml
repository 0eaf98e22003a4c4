import QtQuick
import Navorin

// A choice of the wind chooser: a row with a round mark.
Rectangle {
    id: choice
    property bool chosen: false
    property string label: ""
    property string detail: ""
    signal chosenTapped()
    width: parent ? parent.width : 0
    height: 52; radius: 8
    color: tap.pressed ? Theme.c("#e9edf1") : "transparent"
    Rectangle {
        x: 10; anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22; radius: 11; color: "transparent"; border.width: 2
        border.color: choice.chosen ? Theme.keep("#ea580c") : Theme.c("#5b6670")
        Rectangle { visible: choice.chosen; anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: Theme.keep("#ea580c") }
    }
    Column {
        x: 44; width: parent.width - 50; anchors.verticalCenter: parent.verticalCenter
        Text { text: choice.label; font.pixelSize: 17; color: Theme.c("#1b1f24") }
        Text { visible: choice.detail !== ""; width: parent.width; text: choice.detail; elide: Text.ElideRight; font.pixelSize: 13; color: Theme.c("#5b6670") }
    }
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: choice.chosenTapped() }
}

