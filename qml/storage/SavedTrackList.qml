import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// The recorded tracks: Load draws one on the chart, Clear stops drawing it.
Column {
    id: list
    required property var page
    width: parent ? parent.width : 0
    spacing: 10
    visible: page.section === "tracks"
    Note {
        visible: list.page.tracks.length === 0
        text: list.page.app && list.page.app.recording ? "The track being recorded is added here when you stop it."
              : "No tracks yet. Tap your boat on the chart and choose Record track."
    }
    Repeater {
        model: list.page.trackRows
        SavedItemRow {
            required property var modelData
            page: list.page
            key: "track:" + modelData.id
            name: Rows.trackTitle(modelData, list.page.tracks)
            currentName: modelData.name || ""
            details: Rows.trackDetails(modelData, list.page.app)
            onChart: modelData.shown === true
            swatch: Theme.keep("#facc15")
            casing: Theme.keep("#713f12")
            deleteQuestion: "Delete this track? This can't be undone."
            onShowTapped: list.page.showTrack(String(modelData.id))
            onLoad: list.page.core.trackShow(String(modelData.id), true)
            onClear: list.page.core.trackShow(String(modelData.id), false)
            onRenamed: (n) => list.page.core.trackRename(String(modelData.id), n)
            onDeleteConfirmed: list.page.core.trackDelete(String(modelData.id))
        }
    }
}
