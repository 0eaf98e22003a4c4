import QtQuick
import Navorin
import "../js/SkyZones.js" as Z

// The Time zone dialog: a zone picked by name for the tile being set up goes into its draft,
// the clock's look ("shape") or the other sky tiles' "zone". Shown while page.zonePicking.
DashDialog {
    id: picker
    required property var page
    // Every zone name, asked of the core once for the page's life.
    property var zoneList: []
    property string zoneSearch: ""
    readonly property var zoneRows: visible ? Z.zoneRows(zoneList, zoneSearch) : []
    property string zonePickKey: "shape"
    objectName: "zonePicker"
    visible: page.zonePicking
    title: "Time zone"
    closeX: true
    onDismissed: page.zonePicking = false

    function open(key) {
        zonePickKey = key ? String(key) : "shape"
        if (zoneList.length === 0 && page.core) {
            var names = page.core.zoneNames()
            zoneList = names ? Array.prototype.slice.call(names) : []
        }
        zoneSearch = ""
        search.text = ""
        page.zonePicking = true
    }
    // A choice made while no tile is being set up changes nothing (setDraft has no draft).
    function choose(name) {
        page.setDraft(zonePickKey, String(name))
        page.zonePicking = false
    }

    Rectangle {
        width: parent.width; height: 44; radius: 8
        color: Theme.c("#ffffff")
        border.width: search.activeFocus ? 2 : 1
        border.color: search.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
        TextInput {
            selectionColor: Theme.selection
            selectedTextColor: Theme.selectedText
            id: search
            objectName: "zoneSearch"
            anchors.fill: parent; anchors.leftMargin: 12; anchors.rightMargin: 12
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 16; color: Theme.c("#1b1f24"); clip: true; selectByMouse: true
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            property string doneText: "Search"
            onTextEdited: picker.zoneSearch = text
            Text {
                visible: search.text === ""
                anchors.verticalCenter: parent.verticalCenter
                text: "Search: a city or region, e.g. Paris, Pacific"
                font.pixelSize: 16; color: Theme.c("#8c96a0")
            }
        }
    }
    ListView {
        id: list
        objectName: "zoneList"
        width: parent.width
        height: Math.min(360, count * 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: picker.zoneRows
        delegate: Rectangle {
            id: row
            required property var modelData
            width: list.width; height: 48
            color: press.pressed ? Theme.c("#e6eaee") : "transparent"
            Column {
                x: 10; width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                Text { width: parent.width; text: Z.zoneCity(row.modelData); textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 16; color: Theme.c("#1b1f24") }
                Text { width: parent.width; text: String(row.modelData).replace(/_/g, " "); textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 12; color: Theme.c("#5b6670") }
            }
            TapHandler { id: press; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: picker.choose(row.modelData) }
        }
    }
    property alias search: search
    property alias list: list
}
