import QtQuick
import Navorin

// The row over a Storage list: Import and Export (or Get charts), in export mode the note, the
// export button and Cancel, then the search and the sort.
Flow {
    id: header
    required property var page
    width: parent ? parent.width : 0
    spacing: 8
    visible: page.section === "charts" || page.canTransfer || page.sectionTotal > 1
    readonly property bool listSection: ["routes", "tracks", "markers"].indexOf(page.section) >= 0
    property alias searchInput: searchInput
    property alias exportButton: exportButton
    property alias searchButton: searchButton

    PageButton {
        visible: header.page.section === "charts"
        text: "Get charts"
        onClicked: header.page.app.page = "charts"
    }
    PageButton {
        visible: !header.page.exporting && header.page.canTransfer && header.page.section !== "charts"
        text: "Import"
        onClicked: header.page.importPick()
    }
    PageButton {
        visible: !header.page.exporting && header.page.canTransfer && header.page.section !== "charts"
        text: "Export"
        onClicked: header.page.startExport()
    }
    Note {
        visible: header.page.exporting
        width: header.width
        text: header.page.section === "dashboards"
              ? "Tick the dashboards to put in the file. Another screen with this app can import it."
              : "Tick the " + header.page.section + " to put in the file. Other apps and navorins can open it (GPX)."
    }
    FilledButton {
        id: exportButton
        visible: header.page.exporting
        active: header.page.chosen.length > 0
        text: header.page.chosen.length > 0 ? "Export " + header.page.counted(header.page.chosen.length, header.page.kind) : "Export"
        onClicked: header.page.exportPick()
    }
    PageButton {
        visible: header.page.exporting
        text: "Cancel"
        onClicked: header.page.exporting = false
    }
    Row {
        visible: header.page.sectionTotal > 1 && header.page.section !== "dashboards"
        spacing: 4
        IconButton {
            id: searchButton
            icon: "search"
            on: header.page.searching
            onClicked: {
                header.page.searching = !header.page.searching
                if (header.page.searching) searchInput.forceActiveFocus()
                else { header.page.search = ""; searchInput.focus = false }
            }
        }
        Rectangle {
            visible: header.page.searching
            width: 200
            height: 44
            radius: 8
            color: Theme.c("#ffffff")
            border.width: 1
            border.color: searchInput.activeFocus ? Theme.c("#1e2a33") : Theme.c("#8c96a0")
            TextInput {
                selectionColor: Theme.selection
                selectedTextColor: Theme.selectedText
                id: searchInput
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 16
                color: Theme.c("#1b1f24")
                clip: true
                selectByMouse: true
                maximumLength: 100
                text: header.page.search
                onTextEdited: header.page.search = text
            }
        }
    }
    Row {
        visible: header.page.sectionTotal > 1 && header.listSection
        SortButton {
            text: "Date"
            on: header.page.sortBy === "date"
            up: header.page.sortUp
            onClicked: header.page.sortOn("date")
        }
        SortButton {
            text: "Name"
            on: header.page.sortBy === "name"
            up: header.page.sortUp
            onClicked: header.page.sortOn("name")
        }
    }
    Row {
        visible: header.page.sectionTotal > 1 && header.page.section === "charts"
        SortButton {
            text: "Size"
            on: header.page.chartSortBy === "size"
            up: header.page.chartSortUp
            onClicked: header.page.chartSortOn("size")
        }
        SortButton {
            text: "Name"
            on: header.page.chartSortBy === "name"
            up: header.page.chartSortUp
            onClicked: header.page.chartSortOn("name")
        }
    }
}
