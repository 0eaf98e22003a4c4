import QtQuick
import QtQuick.Shapes

// Two sheets, one on the other: the upper hides the lower where they overlap.
Item {
    id: mark
    property color ink
    property color face
    anchors.fill: parent

    component Sheet: Shape {
        x: 14
        width: 28
        height: 16
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: 2.5
            strokeColor: mark.ink
            fillColor: mark.face
            joinStyle: ShapePath.RoundJoin
            startX: 14; startY: 0
            PathLine { x: 28; y: 8 }
            PathLine { x: 14; y: 16 }
            PathLine { x: 0; y: 8 }
            PathLine { x: 14; y: 0 }
        }
    }
    Sheet { y: 24 }
    Sheet { y: 16 }
}
