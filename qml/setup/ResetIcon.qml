import QtQuick
import QtQuick.Shapes

// The picture of "reset": a circular arrow, open to the right, in one colour.
Shape {
    id: icon
    property color ink: "black"
    width: 26
    height: 26
    ShapePath {
        strokeColor: icon.ink
        strokeWidth: 2.6
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc { centerX: 13; centerY: 13; radiusX: 9; radiusY: 9; startAngle: -60; sweepAngle: -270 }
    }
    ShapePath {
        strokeColor: "transparent"
        fillColor: icon.ink
        startX: 17.5; startY: 1
        PathLine { x: 23; y: 7.5 }
        PathLine { x: 14.5; y: 9.5 }
        PathLine { x: 17.5; y: 1 }
    }
}
