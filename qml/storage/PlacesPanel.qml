import QtQuick
import Navorin

// The app's own list of places (this device, USB drives, SD cards) for import and export where
// the system's file dialogs are not used. The core lists and watches; the page owns placesFor.
Item {
    id: panel
    required property var page
    anchors.fill: parent
    visible: page.placesFor !== ""
    z: 12
    readonly property var places: page.places
    readonly property bool forExport: page.placesFor === "export"
    readonly property bool busy: places.busy === true
    readonly property string error: places.error ? String(places.error) : ""
    readonly property string path: places.path ? String(places.path) : ""
    readonly property bool readOnly: places.read_only === true
    readonly property bool canSave: !busy && error === "" && path !== "" && !readOnly
    property alias saveButton: saveButton
    property alias folderRows: folderRows
    property alias fileRows: fileRows
    property alias placeButtons: placeButtons
    property alias placesList: placesList

    Rectangle {
        anchors.fill: parent
        color: Theme.keep("#66000000")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: panel.page.placesFor = "" }
    }
    Rectangle {
        id: card
        width: Math.min(560, panel.width - 32)
        height: Math.min(panel.height - 32, placesHead.height + placesItems.height + placesFoot.height + 60)
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        // At night the card is as dark as the dimmed page behind it: its edge keeps it apart.
        border.width: 1
        border.color: Theme.c("#c9d0d6")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        Column {
            id: placesHead
            x: 20; y: 20
            width: card.width - 40
            spacing: 10
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: panel.forExport ? "Export " + panel.page.counted(panel.page.chosen.length, panel.page.kind) + " to"
                                      : "Import " + panel.page.section + " from"
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    id: placeButtons
                    model: panel.page.placeList
                    Rectangle {
                        id: placeButton
                        required property var modelData
                        readonly property bool open: modelData.id === panel.places.open
                        width: Math.max(120, placeText.implicitWidth + 28)
                        height: 48
                        radius: 8
                        border.width: 1.5
                        border.color: Theme.c("#1e2a33")
                        color: open ? Theme.c("#1e2a33") : Theme.c("#ffffff")
                        Text {
                            id: placeText
                            anchors.centerIn: parent
                            text: panel.page.placeName(placeButton.modelData)
                            font.pixelSize: 16
                            color: placeButton.open ? Theme.c("white") : Theme.c("#1b1f24")
                            textFormat: Text.PlainText
                        }
                        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: panel.page.core.placeOpen(placeButton.modelData.id) }
                    }
                }
            }
            Text {
                visible: !panel.page.hasDrive
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.c("#5b6670")
                text: panel.forExport ? "Plug in a USB drive or SD card to export to it." : "Plug in a USB drive or SD card to import from it."
            }
            Text {
                visible: panel.busy
                text: "Opening the drive\u2026"
                font.pixelSize: 16
                color: Theme.c("#1b1f24")
            }
            Text {
                visible: panel.readOnly && !panel.busy
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.c("#8a5a00")
                text: (panel.forExport ? "Nothing can be saved to this drive. " : "This drive can be read but not written to. ")
                      + "It was taken out of a Windows computer without ejecting it first. "
                      + "To fix it, plug it into that computer, then eject it before taking it out."
            }
            Text {
                visible: panel.error !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                color: Theme.c("#b42318")
                text: panel.error
                textFormat: Text.PlainText
            }
            Row {
                visible: !panel.busy && panel.path !== ""
                width: parent.width
                spacing: 10
                PageButton {
                    id: placeUp
                    visible: String(panel.places.folder || "") !== ""
                    text: "Up"
                    onClicked: panel.page.core.placeFolder("..")
                }
                Text {
                    width: parent.width - (placeUp.visible ? placeUp.width + 10 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WrapAnywhere
                    text: panel.page.placeWhere
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                }
            }
        }
        Flickable {
            id: placesList
            x: 20
            y: placesHead.y + placesHead.height + 10
            width: card.width - 40
            height: placesFoot.y - 10 - y
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: placesItems.height
            readonly property string at: panel.path
            onAtChanged: contentY = 0
            Column {
                id: placesItems
                width: placesList.width
                spacing: 6
                Repeater {
                    id: folderRows
                    model: panel.busy ? [] : (panel.places.folders || [])
                    Rectangle {
                        id: folderRow
                        required property var modelData
                        width: placesItems.width
                        height: 52
                        radius: 8
                        color: folderTap.pressed ? Theme.c("#e6eaee") : Theme.c("#f4f6f8")
                        Text {
                            x: 14
                            width: arrow.x - 8 - x
                            anchors.verticalCenter: parent.verticalCenter
                            text: String(folderRow.modelData)
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            color: Theme.c("#1b1f24")
                            textFormat: Text.PlainText
                        }
                        Text {
                            id: arrow
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\u203a"
                            font.pixelSize: 24
                            color: Theme.c("#5b6670")
                        }
                        TapHandler { id: folderTap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: panel.page.core.placeFolder(String(folderRow.modelData)) }
                    }
                }
                Text {
                    visible: !panel.forExport && !panel.busy && panel.error === "" && panel.path !== "" && panel.page.placeFiles.length === 0
                    width: parent.width
                    topPadding: 4
                    wrapMode: Text.WordWrap
                    font.pixelSize: 16
                    color: Theme.c("#5b6670")
                    text: panel.page.section === "dashboards" ? "There are no dashboard files in this folder." : "There are no GPX files in this folder."
                }
                Repeater {
                    id: fileRows
                    model: panel.forExport || panel.busy ? [] : panel.page.placeFiles
                    Rectangle {
                        id: fileRow
                        required property var modelData
                        width: placesItems.width
                        height: Math.max(56, fileTexts.height + 16)
                        radius: 8
                        color: fileTap.pressed ? Theme.c("#e6eaee") : Theme.c("#ffffff")
                        border.width: 1
                        border.color: Theme.c("#c9d0d6")
                        Column {
                            id: fileTexts
                            x: 14
                            width: parent.width - 28
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                text: String(fileRow.modelData.name)
                                wrapMode: Text.WrapAnywhere
                                font.pixelSize: 16
                                color: Theme.c("#1b1f24")
                                textFormat: Text.PlainText
                            }
                            Text {
                                text: panel.page.app.pastTime(Number(fileRow.modelData.modified_unix || 0)) + " \u00b7 "
                                      + panel.page.sizeText(Number(fileRow.modelData.size_bytes || 0))
                                font.pixelSize: 14
                                color: Theme.c("#5b6670")
                            }
                        }
                        TapHandler { id: fileTap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: panel.page.placeRead(String(fileRow.modelData.path)) }
                    }
                }
            }
        }
        Column {
            id: placesFoot
            x: 20
            width: card.width - 40
            y: card.height - height - 20
            spacing: 10
            Text {
                visible: panel.forExport
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
                text: "As \u201c" + panel.page.exportName + panel.page.fileExtension + "\u201d, in the folder above."
            }
            Row {
                spacing: 10
                FilledButton {
                    id: saveButton
                    visible: panel.forExport
                    height: 48
                    room: 48
                    textSize: 17
                    text: "Save here"
                    active: panel.canSave
                    onClicked: panel.page.placeExport()
                }
                PageButton { text: "Cancel"; onClicked: panel.page.placesFor = "" }
            }
        }
    }
}
