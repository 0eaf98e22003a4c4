import QtQuick
import Navorin

// The note over the routes, tracks or markers list: what to do while it is empty, and what
// loading a route does.
Column {
    id: notes
    required property var page
    width: parent ? parent.width : 0
    readonly property bool following: page.app && page.app.routeFollowing === true
    Note {
        visible: notes.page.section === "routes" && !notes.page.exporting && text !== ""
        text: notes.page.savedRoutes.length === 0
              ? "No saved routes yet. Make a route on the chart, then save it from the route's Settings."
              : notes.following ? "Stop following the route on the chart to load another."
              : notes.page.wps.length > 0 ? "Loading one replaces the route on the chart." : ""
    }
    Note {
        visible: notes.page.section === "tracks" && notes.page.tracks.length === 0
        text: notes.page.app && notes.page.app.recording ? "The track being recorded is added here when you stop it."
              : "No tracks yet. Tap your boat on the chart and choose Record track."
    }
    Note {
        visible: notes.page.section === "markers" && notes.page.markers.length === 0
        text: "No markers yet. Tap the chart and choose Drop marker, or tap your boat to mark where it is."
    }
}
