import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// A recorded track's row, under the name it is listed by: Load draws it on the chart, Clear
// stops drawing it; a rename starts from the name as stored.
SavedItemRow {
    required property int index
    // (while the section changes, the list may make a row of another kind for a moment)
    readonly property var modelData: page.rowItem(index) || ({})
    x: 24
    width: page.listWidth
    key: "track:" + modelData.id
    name: modelData.title !== undefined ? String(modelData.title) : String(modelData.name || "")
    currentName: modelData.name || ""
    details: Rows.trackDetails(modelData, page.app)
    onChart: modelData.shown === true
    swatch: Theme.keep("#facc15")
    casing: Theme.keep("#713f12")
    deleteQuestion: "Delete this track? This can't be undone."
    onShowTapped: page.showTrack(String(modelData.id))
    onLoad: page.core.trackShow(String(modelData.id), true)
    onClear: page.core.trackShow(String(modelData.id), false)
    onRenamed: (n) => page.core.trackRename(String(modelData.id), n)
    onDeleteConfirmed: page.core.trackDelete(String(modelData.id))
}
