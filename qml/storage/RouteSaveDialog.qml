import QtQuick
import Navorin

// "Save the route on the chart?": asked before a saved route is loaded over, or the route on
// the chart cleared, while it has changes that are not saved.
Item {
    id: dialog
    required property var page
    anchors.fill: parent
    visible: page.routePending !== null
    z: 10
    property alias name: nameField.text
    property alias nameField: nameField
    readonly property var linked: page.linkedRoute
    readonly property bool waiting: page.routeSaving && page.routeSaveError === ""
    readonly property bool canSave: !waiting && (linked !== null || nameField.text.trim() !== "")
    function dropFocus() { nameField.input.focus = false }
    function cancel() { dropFocus(); page.routePending = null; page.routeSaving = false }

    Rectangle {
        anchors.fill: parent
        color: Theme.keep("#66000000")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: dialog.cancel() }
    }
    Rectangle {
        id: card
        width: Math.min(480, dialog.width - 32)
        height: Math.min(dialog.height - 16, content.height + 40)
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        // At night the card is as dark as the dimmed page behind it: its edge keeps it apart.
        border.width: 1
        border.color: Theme.c("#c9d0d6")
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        Flickable {
            anchors.fill: parent
            anchors.margins: 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: content.height
            Column {
                id: content
                width: card.width - 40
                spacing: 12
                Text {
                    width: parent.width
                    text: "Save the route on the chart?"
                    wrapMode: Text.WordWrap
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.c("#1b1f24")
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: 16
                    color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                    text: dialog.linked
                          ? "\u201c" + dialog.linked.name + "\u201d has changes that aren't saved."
                            + (dialog.page.routePending && dialog.page.routePending.action === "load"
                               ? " Loading another route replaces it." : " Clearing it loses them.")
                          : "It isn't saved yet. Save it under this name:"
                }
                NameField {
                    id: nameField
                    visible: dialog.linked === null
                    rightInset: 44
                    focusBorder: true
                    doneText: "Save"
                    onAccepted: dialog.page.routeSaveThenDo()
                }
                // A save that failed: the route stays as it is, and the reason shows here.
                Text {
                    visible: text !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
                    color: Theme.c("#b42318")
                    textFormat: Text.PlainText
                    text: dialog.page.routeSaveError
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    FilledButton {
                        height: 48
                        room: 48
                        textSize: 17
                        text: dialog.waiting ? "Saving\u2026" : "Save"
                        active: dialog.canSave
                        onClicked: dialog.page.routeSaveThenDo()
                    }
                    PageButton {
                        height: 48
                        text: "Don't save"
                        ink: Theme.c("#b42318")
                        onClicked: dialog.page.routeDo(dialog.page.routePending)
                    }
                    PageButton { height: 48; text: "Cancel"; onClicked: dialog.cancel() }
                }
            }
        }
    }
}
