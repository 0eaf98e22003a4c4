import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs

// "Save route": the name a route is saved under, the core's suggestion until the user types.
// It lies over the route dialog and shows only while that one is open.
DialogVeil {
    id: dialog
    z: 21
    shown: app.routeNameOpen && app.estimatesOpen && app.chartShown
    onTapped: app.routeNameOpen = false
    readonly property string trimmed: nameInput.text.trim()
    property alias card: card
    property alias nameInput: nameInput
    property alias saveButton: saveButton
    property alias cancelButton: cancelButton
    property bool settingName: false

    function setName(text) {
        settingName = true
        nameInput.text = text
        settingName = false
        nameInput.selectAll()
    }
    function ask() {
        app.routeNameTyped = false
        setName(app.core.routeSuggestedName || "")
        app.core.routeSuggestName(Dialogs.utcOffsetMin())
        app.routeNameOpen = true
        nameInput.forceActiveFocus()
        nameInput.selectAll()
    }
    function save() {
        var name = nameInput.text.trim()
        if (name === "") return
        app.core.routeSave(Dialogs.utcOffsetMin(), name)
        app.routeNameOpen = false
        app.routeJustSaved = true
    }
    onShownChanged: if (!shown) nameInput.focus = false
    Connections {
        target: dialog.app.core
        function onSavedChanged() {
            var s = dialog.app.core.routeSuggestedName || ""
            if (dialog.app.routeNameOpen && !dialog.app.routeNameTyped && nameInput.text !== s) dialog.setName(s)
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(460, dialog.width - 32)
        height: column.implicitHeight + 40
        radius: 16
        color: Theme.c("#ffffff")
        CardSink {}
        Column {
            id: column
            x: 20; y: 20
            width: card.width - 40
            spacing: 12
            Text { text: "Save route"; font.pixelSize: 22; font.bold: true; color: Theme.c("#1b1f24"); textFormat: Text.PlainText }
            Text { text: "Name"; font.pixelSize: 15; color: Theme.c("#5b6670"); textFormat: Text.PlainText }
            Rectangle {
                width: column.width
                height: 48
                radius: 8
                color: Theme.c("#ffffff")
                border.width: 1
                border.color: Theme.c("#8c96a0")
                TextInput {
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.selectedText
                    id: nameInput
                    property string doneText: "Save"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 17
                    color: Theme.c("#1b1f24")
                    clip: true
                    selectByMouse: true
                    maximumLength: 200
                    onTextChanged: if (!dialog.settingName) dialog.app.routeNameTyped = true
                    onAccepted: dialog.save()
                }
            }
            Row {
                spacing: 10
                FilledDialogButton { id: saveButton; text: "Save"; active: dialog.trimmed !== ""; onClicked: dialog.save() }
                DialogButton { id: cancelButton; text: "Cancel"; onClicked: dialog.app.routeNameOpen = false }
            }
        }
    }
}
