import QtQuick
import "../js/Units.js" as Units

// The window members the Storage page reads, with the window's own text formats, a stand-in
// Dashboard page and the calls to go to the chart recorded.
Item {
    id: w
    property var core: null
    property string page: "storage"
    property string startPage: ""
    property bool fileDialogs: false
    property var dashboardsItem: null
    property var route: core && core.route ? core.route : ({})
    readonly property var wps: route.waypoints ? route.waypoints : []
    readonly property bool routeFollowing: route.following === true
    property bool recording: false
    property int selectedWp: -1
    property color routeColour: "#1d4ed8"
    readonly property var markerKinds: [
        { id: "marker", label: "Marker" }, { id: "fish", label: "Fish" }, { id: "crab_pot", label: "Crab pots" },
        { id: "rock", label: "Rock" }, { id: "obstruction", label: "Obstruction" }, { id: "anchorage", label: "Anchorage" },
        { id: "favorite", label: "Favorite" }, { id: "dive", label: "Dive site" }]
    property var markerIcons: ({ marker: "/icons/marker.png", fish: "/icons/fish #1.png" })
    function markerLabel(id) {
        for (var i = 0; i < markerKinds.length; ++i) if (markerKinds[i].id === id) return markerKinds[i].label
        return markerKinds[0].label
    }
    function markerName(m) { return m && m.name ? m.name : markerLabel(m ? m.icon : "") }
    function nmText(m) { return Units.nmText(m, "knots") }
    function pastTime(unix) { return Units.pastTime(unix, Date.now(), false) }
    function durationText(s) { return Units.durationText(s) }
    function positionText(lat, lon) { return Units.positionText(lat, lon) }
    function fileUrl(path) { return core.localFileUrl(path ? String(path) : "") }

    property var calls: []
    function record(what) { var c = calls.slice(); c.push(what); calls = c }
    function showRouteOnChart() { record("showRouteOnChart") }
    function showTrack(id) { record("showTrack " + id) }
    function showMarker(index) { record("showMarker " + index) }
}
