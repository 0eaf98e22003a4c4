import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// What a file holds of the section's kind, each item with a tick box, while the core holds an
// import preview; Add hands the ticked ones to the core (or the dashboards to the Dashboard page).
SheetCard {
    id: panel
    required property var page
    visible: page.importing
    z: 11
    cardWidth: 520
    // The list is given room for its rows before it has made any (48 px is a row's least).
    wanted: head.height + Math.max(items.contentHeight, Math.min(items.count, 8) * 48) + foot.height + 52
    onOutside: panel.page.core.importClose()
    readonly property var f: page.importFile
    readonly property string error: f.error ? String(f.error) : ""
    readonly property bool empty: error !== "" || page.importItems.length === 0
    property alias items: items

    function detailOf(it, i) {
        var s = page.section
        if (s === "routes" || s === "tracks") {
            if (Number(it.points) < 2) return "Too short to add"
            return page.app.nmText(Number(it.length_m || 0)) + (s === "routes" ? " \u00b7 " + it.points + " route points" : "")
        }
        if (s === "markers") {
            if (it.here === true) return "Here already"
            var label = page.app.markerLabel(it.icon)
            return (page.markerName(it) !== label ? label + " \u00b7 " : "") + page.app.positionText(Number(it.lat), Number(it.lon))
        }
        var made = Rows.madeOn(it)
        return made ? Rows.builtOn(made) + " \u00b7 " + Rows.counted(made.tiles, "tile") : ""
    }

    // Only the items in sight are made: a file of thousands opens as one of ten. The title, the
    // tick box for all and the buttons stay in place while the list scrolls between them.
    Item {
        anchors.fill: parent
        anchors.margins: 20
        Column {
            id: head
            width: parent.width
            spacing: 6
            Text {
                text: "Import " + panel.page.section
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
            }
            Text {
                width: parent.width
                text: panel.f.file_name ? String(panel.f.file_name) : ""
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 15
                color: Theme.c("#5b6670")
                textFormat: Text.PlainText
            }
            Text {
                visible: panel.empty
                width: parent.width
                topPadding: 4
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                textFormat: Text.PlainText
                text: panel.error !== "" ? panel.error : "There are no " + panel.page.section + " in this file."
                color: panel.error !== "" ? Theme.c("#b42318") : Theme.c("#1b1f24")
            }
            TickAll {
                visible: !panel.empty && panel.page.importItems.length > 1
                text: "All " + panel.page.section
                keys: panel.page.importKeys
                tickedSet: panel.page.importChosenSet
                onToggled: (keys) => panel.page.importTickAll(keys)
            }
        }
        ListView {
            id: items
            y: head.height + 6
            width: parent.width
            height: Math.max(0, parent.height - y - foot.height - 6)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: Rows.slots(panel.error !== "" ? [] : panel.page.importItems)
            delegate: ImportRow {
                required property int index
                readonly property var modelData: panel.page.importItems[index] || ({})
                width: items.width
                page: panel.page
                key: panel.page.kind + ":" + index
                enabled: panel.page.section === "dashboards" ? true
                         : panel.page.section === "markers" ? modelData.here !== true : Number(modelData.points) >= 2
                title: panel.page.section === "markers" ? panel.page.markerName(modelData) : String(modelData.name || "")
                detail: panel.detailOf(modelData, index)
                icon: panel.page.section === "markers" ? panel.page.iconUrl(modelData.icon) : ""
            }
        }
        Column {
            id: foot
            y: parent.height - height
            width: parent.width
            spacing: 6
            Text {
                visible: panel.page.section === "dashboards" && Number(panel.f.dashboards_left_out || 0) > 0
                width: parent.width
                topPadding: 4
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.c("#8a5a00")
                text: Rows.counted(Number(panel.f.dashboards_left_out || 0), "dashboard")
                      + " in this file couldn't be read and won't be added."
            }
            Item { width: 1; height: 2 }
            Flow {
                width: parent.width
                spacing: 10
                FilledButton {
                    id: addButton
                    visible: !panel.empty
                    height: 48
                    room: 48
                    textSize: 17
                    active: panel.page.importTicked.length > 0
                    text: panel.page.importTicked.length > 0
                          ? "Add " + Rows.counted(panel.page.importTicked.length, panel.page.kind) : "Add"
                    onClicked: panel.page.importAdd()
                }
                PageButton {
                    text: panel.empty ? "Close" : "Cancel"
                    onClicked: panel.page.core.importClose()
                }
            }
        }
    }
}
