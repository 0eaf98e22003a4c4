import QtQuick
import Navorin

// A row of the tile setups: a text, an optional detail under it, and a switch at the right.
// The whole row takes the tap; its owner decides what the switch then shows.
Item {
    id: row
    property string text: ""
    property string detail: ""
    property bool on: false
    signal toggled()
    width: parent ? parent.width : 300
    implicitHeight: Math.max(48, words.height + 12)
    height: implicitHeight
    Column {
        id: words
        width: row.width - pill.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { width: parent.width; text: row.text; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 17; color: Theme.c("#1b1f24") }
        Text { visible: row.detail !== ""; width: parent.width; text: row.detail; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 14; color: Theme.c("#5b6670") }
    }
    PillSwitch { id: pill; on: row.on; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: row.toggled() }
}
