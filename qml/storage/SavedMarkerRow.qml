import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// A marker's row, the marker addressed by its place in the core's list.
SavedItemRow {
    required property int index
    // While the section changes, the list may make a row of another kind for a moment.
    readonly property bool ours: page.section === "markers" && page.listRows[index] !== undefined
    readonly property var m: ours ? page.rowItem(index) : ({})
    readonly property int at: ours ? page.listRows[index] : -1
    x: 24
    width: page.listWidth
    key: "marker:" + at
    name: page.markerName(m)
    details: Rows.markerDetails(m, page.app)
    icon: page.iconUrl(m.icon)
    onChart: m.shown !== false
    deleteQuestion: "Delete this marker? This can't be undone."
    onShowTapped: page.showMarker(at)
    onLoad: page.core.markerShow(at, true)
    onClear: page.core.markerShow(at, false)
    onRenamed: (n) => page.core.markerRename(at, n)
    onDeleteConfirmed: page.core.markerDelete(at)
}
