import QtQuick

// A chart as the tools see it: its switches, its map's camera and a flat screen mapping
// (a degree is 1000 px each way about the map's centre, turned by the bearing).
Item {
    id: v

    property var window: null
    property string viewName: "home"
    readonly property bool isHome: viewName === "home"
    property bool overlaysShown: true
    property bool active: true
    property bool timelineAvailable: true
    property bool timelineOpen: false
    property real timelineHeight: 84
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
    property real mapBearing: 0
    property bool windBarbsWanted: false
    property var calls: []

    property Item map: Item {
        property var coordinate: [47.6, -122.4]
        property real zoomLevel: 12
    }

    function latLonToScreen(lat, lon) {
        var dx = (lon - map.coordinate[1]) * 1000, dy = -(lat - map.coordinate[0]) * 1000
        var b = mapBearing * Math.PI / 180
        return Qt.point(width / 2 + dx * Math.cos(b) + dy * Math.sin(b), height / 2 - dx * Math.sin(b) + dy * Math.cos(b))
    }
    function setOrientation(mode) { calls = calls.concat(["setOrientation " + mode]) }
    function followAgain() { calls = calls.concat(["followAgain"]); following = true }
}
