import QtQuick
import Navorin

// "Save the route on the chart?": asked before a saved route is loaded over, or the route on
// the chart cleared, while it has changes that are not saved.
SheetCard {
    id: dialog
    required property var page
    visible: page.routePending !== null
    z: 10
    cardWidth: 480
    wanted: content.height + 40
    room: 16
    onOutside: dialog.cancel()
    property alias name: nameField.text
    property alias nameField: nameField
    readonly property var linked: page.linkedRoute
    readonly property bool waiting: page.routeSaving && page.routeSaveError === ""
    readonly property bool canSave: !waiting && (linked !== null || nameField.text.trim() !== "")
    function dropFocus() { nameField.input.focus = false }
    function cancel() { dropFocus(); page.routePending = null; page.routeSaving = false }

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: content.height
        Column {
            id: content
            width: dialog.card.width - 40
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
