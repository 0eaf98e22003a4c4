import QtQuick
import QtQuick.Shapes

// A straight dashed line between two points of its parent, antialiased.
Shape {
    id: line
    property point from
    property point to
    property real lineWidth: 2
    property var dash: [4, 3]
    property color colour: "black"
    anchors.fill: parent
    layer.enabled: true
    layer.samples: 4
    ShapePath {
        strokeColor: line.colour
        strokeWidth: line.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: line.dash
        capStyle: ShapePath.FlatCap
        startX: line.from.x
        startY: line.from.y
        PathLine { x: line.to.x; y: line.to.y }
    }
}
