import QtQuick
import Navorin

// One block of the route bar while following: the next point or the end.
Column {
    property var b
    spacing: 4
    Text { text: parent.b.label; font.pixelSize: 13; color: Theme.c("#5b6670") }
    Row {
        spacing: 12
        Text { id: big; text: parent.parent.b.big; font.pixelSize: 26; font.bold: true; color: Theme.c("#1b1f24") }
        Text { visible: text !== ""; text: parent.parent.b.eta; font.pixelSize: 15; color: Theme.c("#1b1f24"); anchors.baseline: big.baseline }
    }
    Row {
        spacing: 14
        Text { text: parent.parent.b.small; font.pixelSize: 14; color: Theme.c("#5b6670") }
        Text { visible: text !== ""; text: parent.parent.b.vmg; font.pixelSize: 14; font.bold: true; color: Theme.c("#1b1f24") }
        Text { visible: text !== ""; text: parent.parent.b.fuel; font.pixelSize: 14; color: Theme.c("#5b6670") }
    }
}

