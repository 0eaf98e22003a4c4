import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// Every dashboard in the order they swipe, hidden ones too: Show, Hide or Unhide, Rename and
// Delete, and a grip to drag one to another place. Every change is the Dashboard page's.
Column {
    id: list
    required property var page
    width: parent ? parent.width : 0
    spacing: 10
    visible: page.section === "dashboards"
    readonly property var rows: page.dashRows
    readonly property var dashboards: page.dashboards
    property int dragFrom: -1
    property int dragTo: -1
    property real dragDy: 0
    property real dragStep: 0
    property real startY: 0
    property alias dashDropTimer: dashDropTimer
    property alias rowItems: rowItems
    onRowsChanged: endDrag()
    Timer { id: dashDropTimer; interval: 1500; onTriggered: list.endDrag() }

    function rowAt(i) { return rowItems.itemAt(i) }
    function dropTarget() {
        var dragged = rowAt(dragFrom)
        if (!dragged) return dragFrom
        var middle = dragged.y + dragged.height / 2 + dragDy
        var to = dragFrom
        for (var j = 0; j < rows.length; ++j) {
            if (j === dragFrom) continue
            var r = rowAt(j)
            if (!r) continue
            var mid = r.y + r.height / 2
            if (j > dragFrom && middle > mid) to = j
            else if (j < dragFrom && middle < mid && to === dragFrom) to = j
        }
        return to
    }
    function shiftOf(j) {
        if (dragFrom < 0) return 0
        if (j === dragFrom) return dragDy
        if (dragTo > dragFrom && j > dragFrom && j <= dragTo) return -dragStep
        if (dragTo < dragFrom && j >= dragTo && j < dragFrom) return dragStep
        return 0
    }
    function drop() {
        if (dragTo >= 0 && dragTo !== dragFrom && dashboards) {
            dashboards.moveDash(rows[dragFrom].id, dragTo - dragFrom)
            dashDropTimer.start()
        } else {
            endDrag()
        }
    }
    function endDrag() { dragFrom = -1; dragTo = -1; dragDy = 0 }

    Note { visible: list.page.importNote !== ""; text: list.page.importNote }
    Note {
        visible: !list.page.exporting && list.rows.length > 1
        text: "In the order they swipe on the Dashboard page. Drag one by the dots on its left to change the order."
    }
    Repeater {
        id: rowItems
        model: list.rows
        ListRow {
            id: dashRow
            required property var modelData
            required property int index
            readonly property var made: Rows.madeOn(modelData)
            readonly property bool hidden: modelData.hidden === true
            readonly property bool editing: isPicked && list.page.renaming
            readonly property bool asking: isPicked && list.page.deleteAsked
            page: list.page
            key: "dashboard:" + modelData.id
            draggable: list.rows.length > 1 && !list.page.renaming
            dragged: list.dragFrom === index
            shift: list.shiftOf(index)
            onChart: !hidden
            badgeText: "Shown"
            onShowTapped: list.dashboards.showDash(modelData.id)
            onGripPressed: (y) => {
                dashDropTimer.stop()
                list.startY = y
                list.dragStep = dashRow.height + 10
                list.dragDy = 0
                list.dragFrom = index
                list.dragTo = index
            }
            onGripMoved: (y) => {
                if (list.dragFrom !== index) return
                list.dragDy = y - list.startY
                list.dragTo = list.dropTarget()
            }
            onGripReleased: list.drop()
            onGripCanceled: list.endDrag()
            // Renaming ends before the call: the new list rebuilds this row, and nothing of
            // it may be reached after that.
            function rename() {
                var id = modelData.id, name = dashName.text, dashboards = list.dashboards
                dashName.input.focus = false
                list.page.renaming = false
                dashboards.renameDash(id, name)
            }

            Text {
                width: parent.width
                rightPadding: dashRow.badgeRoom
                text: dashRow.modelData.name || ""
                wrapMode: Text.WordWrap
                font.pixelSize: 17
                font.bold: true
                color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: Rows.dashDetails(dashRow.modelData)
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: Theme.c("#5b6670")
                textFormat: Text.PlainText
            }
            NameField {
                id: dashName
                visible: dashRow.editing
                maximumLength: 40
                doneText: "Save name"
                onAccepted: dashRow.rename()
            }
            Text {
                visible: dashRow.asking
                width: parent.width
                text: "Delete this dashboard? This can't be undone."
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.bold: true
                color: Theme.c("#b42318")
            }
            Flow {
                visible: dashRow.isPicked
                width: parent.width
                spacing: 8
                PageButton {
                    visible: !dashRow.editing && !dashRow.asking && !dashRow.hidden
                    text: "Show"
                    onClicked: list.dashboards.showDash(dashRow.modelData.id)
                }
                PageButton {
                    visible: !dashRow.editing && !dashRow.asking && (dashRow.hidden || list.page.dashShownCount > 1)
                    text: dashRow.hidden ? "Unhide" : "Hide"
                    onClicked: list.dashboards.hideDash(dashRow.modelData.id, !dashRow.hidden)
                }
                PageButton {
                    visible: !dashRow.asking
                    text: dashRow.editing ? "Save name" : "Rename"
                    onClicked: {
                        if (dashRow.editing) { dashRow.rename(); return }
                        dashName.text = dashRow.modelData.name || ""
                        list.page.renaming = true
                        dashName.input.forceActiveFocus()
                        dashName.input.selectAll()
                    }
                }
                PageButton {
                    visible: dashRow.editing || dashRow.asking
                    text: dashRow.editing ? "Cancel" : "Keep it"
                    onClicked: { list.page.renaming = false; list.page.deleteAsked = false }
                }
                PageButton {
                    visible: !dashRow.editing
                    text: dashRow.asking ? "Confirm" : "Delete"
                    ink: Theme.c("#b42318")
                    onClicked: {
                        if (!dashRow.asking) { list.page.deleteAsked = true; return }
                        var id = dashRow.modelData.id, dashboards = list.dashboards
                        list.page.picked = ""
                        dashboards.deleteDash(id)
                    }
                }
            }
        }
    }
}
