import QtQuick
import QtQuick.Shapes
import "../js/geometry.js" as Geo

// Where north lies: a narrow dark triangle on the map's edge towards north, with an upright "N".
Item {
    id: nm
    required property var view
    readonly property real size: 38
    readonly property real b: view.mapBearing * Math.PI / 180
    readonly property var place: Geo.northPlace(view.map.width, view.map.height, view.mapBearing,
                                                view.window.routeBarShift || 0, size)
    readonly property real dx: place.dx
    readonly property real dy: place.dy
    readonly property real reach: place.reach
    width: size
    height: size
    x: place.x - size / 2
    y: place.y - size / 2
    visible: view.overlaysShown && !view.window.bench

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        rotation: -nm.view.mapBearing
        ShapePath {
            fillColor: nm.view.keep("#1e2a33")
            strokeColor: nm.view.keep("#ffffff")
            strokeWidth: 1.5
            joinStyle: ShapePath.RoundJoin
            startX: 19; startY: 0
            PathLine { x: 30; y: 38 }
            PathLine { x: 8; y: 38 }
            PathLine { x: 19; y: 0 }
        }
    }
    Text {
        id: letter
        text: "N"
        font.pixelSize: 13
        font.bold: true
        color: nm.view.keep("#ffffff")
        textFormat: Text.PlainText
        x: nm.size / 2 - nm.dx * 9 - width / 2
        y: nm.size / 2 - nm.dy * 9 - height / 2
    }
    property alias letter: letter
}
