import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// The saved routes: Load puts one on the chart (asking first to save changes to the route
// there), Clear takes it off; both go through the page's save-first step.
Column {
    id: list
    required property var page
    width: parent ? parent.width : 0
    spacing: 10
    visible: page.section === "routes"
    readonly property bool following: page.app && page.app.routeFollowing === true
    Note {
        visible: !list.page.exporting && text !== ""
        text: list.page.savedRoutes.length === 0
              ? "No saved routes yet. Make a route on the chart, then save it from the route's Settings."
              : list.following ? "Stop following the route on the chart to load another."
              : list.page.wps.length > 0 ? "Loading one replaces the route on the chart." : ""
    }
    Repeater {
        model: list.page.routeRows
        SavedItemRow {
            required property var modelData
            page: list.page
            key: "route:" + modelData.id
            name: modelData.name || ""
            details: Rows.routeDetails(modelData, list.page.app)
            onChart: String(modelData.id) === list.page.routeSavedId
            swatch: list.page.app && list.page.app.routeColour ? list.page.app.routeColour : Theme.keep("#1d4ed8")
            loadShown: !list.following
            deleteQuestion: "Delete this saved route? This can't be undone."
            onShowTapped: list.page.showRouteOnChart()
            onLoad: list.page.routeAct({ action: "load", id: String(modelData.id) })
            onClear: list.page.routeAct({ action: "clear" })
            onRenamed: (n) => list.page.core.routeSavedRename(String(modelData.id), n)
            onDeleteConfirmed: list.page.core.routeSavedDelete(String(modelData.id))
        }
    }
}
