import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// A saved route's row: Load puts it on the chart (asking first to save changes to the route
// there), Clear takes it off; both go through the page's save-first step.
SavedItemRow {
    id: row
    required property int index
    // (while the section changes, the list may make a row of another kind for a moment)
    readonly property var modelData: page.rowItem(index) || ({})
    readonly property bool following: page.app && page.app.routeFollowing === true
    x: 24
    width: page.listWidth
    key: "route:" + modelData.id
    name: modelData.name || ""
    details: Rows.routeDetails(modelData, page.app)
    onChart: String(modelData.id) === page.routeSavedId
    swatch: page.app && page.app.routeColour ? page.app.routeColour : Theme.keep("#1d4ed8")
    loadShown: !following
    deleteQuestion: "Delete this saved route? This can't be undone."
    onShowTapped: page.showRouteOnChart()
    onLoad: page.routeAct({ action: "load", id: String(modelData.id) })
    onClear: page.routeAct({ action: "clear" })
    onRenamed: (n) => page.core.routeSavedRename(String(modelData.id), n)
    onDeleteConfirmed: page.core.routeSavedDelete(String(modelData.id))
}
