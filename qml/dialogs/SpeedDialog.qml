import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs

// The speed, the course over ground and, while a route is followed, the arrival at its end.
// A tap anywhere, the card included, closes it.
DialogVeil {
    id: dialog
    shown: app.speedDialogOpen && app.chartShown
    onTapped: app.speedDialogOpen = false
    // Read only while shown: the rows look through every boat value at every poll.
    readonly property var rows: { if (!shown) return []; void app.clockNow; return Dialogs.speedRows(app, app.core) }
    property alias card: card
    property alias rowsRepeater: rowsRepeater

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(420, dialog.width - 48)
        height: column.implicitHeight + 40
        radius: 16
        color: Theme.c("#ffffff")
        Column {
            id: column
            x: 20; y: 20
            width: card.width - 40
            spacing: 16
            Repeater {
                id: rowsRepeater
                model: dialog.rows
                delegate: Column {
                    required property var modelData
                    property alias labelText: labelText
                    property alias valueText: valueText
                    width: column.width
                    Text {
                        id: labelText
                        width: parent.width
                        text: modelData.label
                        font.pixelSize: 15
                        color: Theme.c("#5b6670")
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    Text {
                        id: valueText
                        width: parent.width
                        text: modelData.value
                        font.pixelSize: 32
                        font.bold: true
                        color: Theme.c("#1b1f24")
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
