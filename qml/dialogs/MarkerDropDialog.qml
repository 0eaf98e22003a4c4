import QtQuick
import Navorin

// Dropping a marker: what it marks, from eight kinds, and its name, which follows the kind
// until the user types one.
DialogVeil {
    id: dialog
    shown: app.markerSpot !== null && app.chartShown
    onTapped: app.markerSpot = null
    property alias card: card
    property alias nameInput: nameInput
    property alias kinds: kinds
    property alias dropButton: dropButton
    property alias cancelButton: cancelButton
    property alias flick: flick
    property bool settingName: false

    function setName(text) {
        settingName = true
        nameInput.text = text
        settingName = false
    }
    function open(spot) {
        app.markerIcon = "marker"
        app.markerNameTyped = false
        setName(app.markerLabel("marker"))
        app.markerSpot = spot
    }
    function choose(id) {
        app.markerIcon = id
        if (!app.markerNameTyped) setName(app.markerLabel(id))
    }
    function drop() {
        var spot = app.markerSpot
        if (!spot) return
        app.core.markerAdd(spot[0], spot[1], app.markerIcon, nameInput.text.trim())
        nameInput.focus = false
        app.markerSpot = null
        app.tapAt = null
    }
    function cancel() {
        nameInput.focus = false
        app.markerSpot = null
    }
    // Leaving the field when the dialog goes away, so the keyboard doesn't stay up for it.
    onShownChanged: if (!shown) nameInput.focus = false

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(440, dialog.width - 32)
        height: Math.min(dialog.height - 16, content.implicitHeight + 40)
        radius: 16
        color: Theme.c("#ffffff")
        CardSink {}
        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: 20
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: content
                width: flick.width
                spacing: 14
                Text {
                    text: "What are you marking?"
                    font.pixelSize: 19
                    font.bold: true
                    color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                }
                Grid {
                    id: kinds
                    columns: 4
                    spacing: 8
                    Repeater {
                        model: dialog.app.markerKinds
                        delegate: Rectangle {
                            id: cell
                            required property var modelData
                            readonly property bool chosen: dialog.app.markerIcon === modelData.id
                            width: (content.width - 3 * 8) / 4
                            height: 88
                            radius: 10
                            color: chosen ? Theme.c("#dbe7ff") : cellArea.pressed ? Theme.c("#dde4ea") : Theme.c("#eef1f3")
                            border.width: chosen ? 2 : 0
                            border.color: Theme.keep("#1d4ed8")
                            Column {
                                anchors.centerIn: parent
                                spacing: 6
                                Image {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 40; height: 40
                                    source: dialog.shown ? dialog.app.fileUrl(dialog.app.markerIcons[cell.modelData.id]) : ""
                                    sourceSize.width: 80; sourceSize.height: 80
                                    fillMode: Image.PreserveAspectFit
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: cell.modelData.label
                                    font.pixelSize: 13
                                    font.bold: cell.chosen
                                    color: Theme.c("#1b1f24")
                                    textFormat: Text.PlainText
                                }
                            }
                            MouseArea { id: cellArea; anchors.fill: parent; onClicked: dialog.choose(cell.modelData.id) }
                        }
                    }
                }
                Text {
                    text: "Name"
                    font.pixelSize: 15
                    color: Theme.c("#5b6670")
                    textFormat: Text.PlainText
                }
                Rectangle {
                    width: content.width
                    height: 48
                    radius: 8
                    color: Theme.c("#ffffff")
                    border.width: 1
                    border.color: nameInput.activeFocus ? Theme.c("#1e2a33") : Theme.c("#8c96a0")
                    TextInput {
                        selectionColor: Theme.selection
                        selectedTextColor: Theme.selectedText
                        id: nameInput
                        property string doneText: "Drop marker"
                        x: 12
                        width: parent.width - 12 - 44
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 17
                        color: Theme.c("#1b1f24")
                        clip: true
                        selectByMouse: true
                        maximumLength: 200
                        onTextChanged: if (!dialog.settingName) dialog.app.markerNameTyped = true
                        onAccepted: dialog.drop()
                    }
                }
                Row {
                    spacing: 10
                    FilledDialogButton { id: dropButton; text: "Drop marker"; onClicked: dialog.drop() }
                    DialogButton { id: cancelButton; text: "Cancel"; onClicked: dialog.cancel() }
                }
            }
        }
    }
}
