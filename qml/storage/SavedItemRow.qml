import QtQuick
import Navorin

// A row of the routes, tracks or markers list: the name and its details (with the kind's icon
// for a marker), and on the picked row the rename field, the delete question and the buttons.
ListRow {
    id: item
    property string name: ""
    property string details: ""
    property string icon: ""
    property string currentName: name
    property bool loadShown: true
    property string deleteQuestion: ""
    property alias nameField: nameField
    signal load()
    signal clear()
    signal renamed(string name)
    signal deleteConfirmed()

    function startRename() {
        nameField.text = currentName
        item.page.renaming = true
        nameField.input.forceActiveFocus()
        nameField.input.selectAll()
    }
    function rename() {
        var n = nameField.text.trim()
        if (n !== "" && n !== currentName) item.renamed(n)
        nameField.input.focus = false
        item.page.picked = ""
    }

    Text {
        visible: item.icon === ""
        width: parent.width
        rightPadding: item.badgeRoom
        text: item.name
        wrapMode: Text.WordWrap
        font.pixelSize: 17
        font.bold: true
        color: Theme.c("#1b1f24")
        textFormat: Text.PlainText
    }
    Text {
        visible: item.icon === ""
        width: parent.width
        text: item.details
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        color: Theme.c("#5b6670")
        textFormat: Text.PlainText
    }
    Item {
        visible: item.icon !== ""
        width: parent.width
        height: Math.max(40, markerTexts.height)
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 36; height: 36
            sourceSize.width: 72; sourceSize.height: 72
            source: item.icon
            fillMode: Image.PreserveAspectFit
        }
        Column {
            id: markerTexts
            x: 48
            width: parent.width - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                rightPadding: item.badgeRoom
                text: item.name
                elide: Text.ElideRight
                font.pixelSize: 17
                font.bold: true
                color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: item.details
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: Theme.c("#5b6670")
                textFormat: Text.PlainText
            }
        }
    }
    NameField {
        id: nameField
        visible: item.isPicked && item.page.renaming
        doneText: "Save name"
        rightInset: item.icon !== "" ? 44 : 12
        onAccepted: item.rename()
    }
    Text {
        visible: item.isPicked && item.page.deleteAsked
        width: parent.width
        text: item.deleteQuestion
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        font.bold: true
        color: Theme.c("#b42318")
        textFormat: Text.PlainText
    }
    Flow {
        visible: item.isPicked
        width: parent.width
        spacing: 8
        readonly property bool plain: !item.page.renaming && !item.page.deleteAsked
        PageButton {
            visible: parent.plain && item.loadShown
            text: item.onChart ? "Clear" : "Load"
            onClicked: item.onChart ? item.clear() : item.load()
        }
        PageButton { visible: parent.plain; text: "Rename"; onClicked: item.startRename() }
        PageButton {
            visible: parent.plain
            text: "Delete"
            ink: Theme.c("#b42318")
            onClicked: item.page.deleteAsked = true
        }
        PageButton { visible: item.page.renaming; text: "Save name"; onClicked: item.rename() }
        PageButton { visible: item.page.renaming; text: "Cancel"; onClicked: { item.page.renaming = false; item.page.deleteAsked = false } }
        PageButton { visible: item.page.deleteAsked; text: "Keep it"; onClicked: { item.page.renaming = false; item.page.deleteAsked = false } }
        PageButton {
            visible: item.page.deleteAsked
            text: "Confirm"
            ink: Theme.c("#b42318")
            onClicked: { item.deleteConfirmed(); item.page.picked = "" }
        }
    }
}
