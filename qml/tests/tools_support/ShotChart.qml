import QtQuick
import MapLibre 4.0

// A chart for pictures of the tools: the real map item, north up, with Web Mercator screen
// mapping, and the chart switches the tools read.
Item {
    id: v

    property var window: null
    property string styleUrl: ""
    readonly property bool isHome: true
    property bool overlaysShown: true
    property bool active: true
    property bool timelineAvailable: true
    property bool timelineOpen: true
    property real minZoom: 1
    property bool following: true
    property bool courseUp: false
    property bool showFollowButtons: true
    property bool showZoomButtons: true
    property bool showLayersButton: true
    property bool showSpeed: true
    property bool shipsLayerOn: true
    property bool labelTideOn: false
    property var chartTide: ({})
    readonly property real mapBearing: 0
    property alias map: map

    MapLibre {
        id: map
        anchors.fill: parent
        style: v.styleUrl
    }

    function mx(lon) { return (lon + 180) / 360 }
    function my(lat) {
        var s = Math.sin(lat * Math.PI / 180)
        return 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)
    }
    function latLonToScreen(lat, lon) {
        void map.coordinate
        var w = 512 * Math.pow(2, map.zoomLevel)
        return Qt.point(width / 2 + (mx(lon) - mx(map.coordinate[1])) * w, height / 2 + (my(lat) - my(map.coordinate[0])) * w)
    }
    function setOrientation(mode) { courseUp = mode === "course_up" }
    function followAgain() { following = true }
}
