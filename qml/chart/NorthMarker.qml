import QtQuick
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

    // Painted, not a multisampled shape layer: on a software renderer (Mesa's llvmpipe) the
    // first multisampled layer costs a tenth of a second of the first frame.
    Canvas {
        id: triangle
        anchors.fill: parent
        // Sampled as the layer was: no blur at a fractional place.
        smooth: false
        rotation: -nm.view.mapBearing
        readonly property color fill: nm.view.keep("#1e2a33")
        // The edge is what stands out over a dark map at night: vivid, as the chart's own marks.
        readonly property color edge: nm.view.vivid("#ffffff")
        onFillChanged: requestPaint()
        onEdgeChanged: requestPaint()
        onPaint: {
            var g = getContext("2d")
            g.reset()
            g.fillStyle = fill
            g.strokeStyle = edge
            g.lineWidth = 2
            g.lineJoin = "round"
            g.beginPath()
            g.moveTo(19, 0)
            g.lineTo(30, 38)
            g.lineTo(8, 38)
            g.closePath()
            g.fill()
            g.stroke()
        }
    }
    Text {
        id: letter
        text: "N"
        font.pixelSize: 13
        font.bold: true
        color: nm.view.vivid("#ffffff")
        textFormat: Text.PlainText
        x: nm.size / 2 - nm.dx * 9 - width / 2
        y: nm.size / 2 - nm.dy * 9 - height / 2
    }
    property alias letter: letter
}
