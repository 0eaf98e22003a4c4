import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs

// "Track saved": the new track's length and time, and the name it is listed under in Storage
// (numbered where tracks of one minute share one name), to keep or to change.
DialogVeil {
    id: dialog
    z: 21
    shown: app.trackNamed !== null && app.chartShown
    onTapped: app.trackNamedId = ""
    readonly property string trimmed: nameInput.text.trim()
    readonly property string listedName: app.trackNamed === null ? ""
        : String(app.trackNamed.title !== undefined ? app.trackNamed.title : app.trackNamed.name || "")
    readonly property bool renameActive: app.trackNamed !== null && trimmed !== "" && trimmed !== listedName
                                         && trimmed !== String(app.trackNamed.name)
    property alias card: card
    property alias nameInput: nameInput
    property alias summary: summary
    property alias renameButton: renameButton
    property alias skipButton: skipButton

    function openWith(name) {
        nameInput.text = name
        nameInput.forceActiveFocus()
        nameInput.selectAll()
    }
    function rename() {
        if (!renameActive) return
        app.core.trackRename(app.trackNamedId, trimmed)
        nameInput.focus = false
        app.trackNamedId = ""
    }
    onShownChanged: if (!shown) nameInput.focus = false

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(460, dialog.width - 32)
        height: trackNameColumn.implicitHeight + 40
        radius: 16
        color: Theme.c("#ffffff")
        CardSink {}
        Column {
            id: trackNameColumn
            x: 20; y: 20
            width: card.width - 40
            spacing: 12
            Text { text: "Track saved"; font.pixelSize: 22; font.bold: true; color: Theme.c("#1b1f24"); textFormat: Text.PlainText }
            Text {
                id: summary
                width: parent.width
                text: Dialogs.trackSummary(dialog.app, dialog.app.trackNamed)
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.c("#5b6670")
                textFormat: Text.PlainText
            }
            Rectangle {
                width: parent.width
                height: 48
                radius: 8
                color: Theme.c("#ffffff")
                border.width: 1
                border.color: Theme.c("#8c96a0")
                TextInput {
                    id: nameInput
                    property string doneText: "Rename"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 17
                    color: Theme.c("#1b1f24")
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.selectedText
                    clip: true
                    selectByMouse: true
                    maximumLength: 200
                    onAccepted: dialog.rename()
                }
            }
            Row {
                spacing: 10
                FilledDialogButton { id: renameButton; text: "Rename"; active: dialog.renameActive; onClicked: dialog.rename() }
                DialogButton { id: skipButton; text: "Skip rename"; onClicked: dialog.app.trackNamedId = "" }
            }
        }
    }
}
