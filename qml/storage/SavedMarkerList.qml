import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// The markers, each addressed by its place in the core's list.
Column {
    id: list
    required property var page
    width: parent ? parent.width : 0
    spacing: 10
    visible: page.section === "markers"
    Note {
        visible: list.page.markers.length === 0
        text: "No markers yet. Tap the chart and choose Drop marker, or tap your boat to mark where it is."
    }
    Repeater {
        model: list.page.markerRows
        SavedItemRow {
            required property var modelData
            page: list.page
            key: "marker:" + modelData.index
            name: list.page.markerName(modelData.m)
            details: Rows.markerDetails(modelData.m, list.page.app)
            icon: list.page.iconUrl(modelData.m.icon)
            onChart: modelData.m.shown !== false
            deleteQuestion: "Delete this marker? This can't be undone."
            onShowTapped: list.page.showMarker(modelData.index)
            onLoad: list.page.core.markerShow(modelData.index, true)
            onClear: list.page.core.markerShow(modelData.index, false)
            onRenamed: (n) => list.page.core.markerRename(modelData.index, n)
            onDeleteConfirmed: list.page.core.markerDelete(modelData.index)
        }
    }
}
