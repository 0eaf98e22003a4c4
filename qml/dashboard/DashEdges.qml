import QtQuick
import Navorin

// The Dashboard page's edges where more of the board lies: a line, and an arrow that pans that
// way (a chevron, not the controls' ◀ ▶, which change dashboards).
Repeater {
    id: edges
    required property var page
    required property var view
    model: [{ dx: -1, dy: 0 }, { dx: 1, dy: 0 }, { dx: 0, dy: -1 }, { dx: 0, dy: 1 }]
    delegate: Item {
        id: edge
        required property var modelData
        readonly property int dx: modelData.dx
        readonly property int dy: modelData.dy
        readonly property bool more: !edges.page.dialogOpen
            && (dx < 0 ? edges.view.contentX > 0.5 : dx > 0 ? edges.view.contentX < edges.view.maxX - 0.5
                : dy < 0 ? edges.view.contentY > 0.5 : edges.view.contentY < edges.view.maxY - 0.5)
        objectName: "edge_" + (dx < 0 ? "left" : dx > 0 ? "right" : dy < 0 ? "top" : "bottom")
        property bool liesOver: true
        visible: more
        // Under the edit bar and the locked page's controls; the top one starts below the bar.
        readonly property real topRoom: edges.page.editing ? edges.page.editBarHeight : 0
        x: dx > 0 ? edges.page.width - width : 0
        y: dy > 0 ? edges.page.height - height : dy < 0 ? topRoom : 0
        width: dx !== 0 ? 56 : edges.page.width
        height: dy !== 0 ? 56 : edges.page.height
        // No shade over the tiles, which would dim the words under it.
        Rectangle {
            x: edge.dx > 0 ? parent.width - width : 0
            y: edge.dy > 0 ? parent.height - height : 0
            width: edge.dx !== 0 ? 3 : parent.width
            height: edge.dy !== 0 ? 3 : parent.height
            color: Theme.c("#1e2a33")
        }
        Rectangle {
            id: arrow
            objectName: "edgeArrow"
            width: 48; height: 48; radius: 24
            // The up and down arrows towards the right, clear of the controls' bar.
            x: edge.dx < 0 ? 6 : edge.dx > 0 ? edge.width - width - 6 : edge.width - width - 64
            y: edge.dy < 0 ? 6 : edge.dy > 0 ? edge.height - height - 6
               : edge.topRoom + (edges.page.height - edge.topRoom - height) / 2
            color: Theme.c("#f2ffffff")
            border.width: 2
            border.color: Theme.c("#1e2a33")
            Canvas {
                anchors.fill: parent
                property color ink: Theme.c("#1e2a33")
                readonly property real turn: edge.dx > 0 ? 0 : edge.dx < 0 ? Math.PI : edge.dy > 0 ? Math.PI / 2 : -Math.PI / 2
                onInkChanged: requestPaint()
                onPaint: {
                    var c = getContext("2d")
                    c.reset()
                    c.strokeStyle = ink; c.lineWidth = 3.5; c.lineCap = "round"; c.lineJoin = "round"
                    c.translate(width / 2, height / 2)
                    c.rotate(turn)
                    c.beginPath(); c.moveTo(-4, -10); c.lineTo(6, 0); c.lineTo(-4, 10); c.stroke()
                }
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: edges.view.step(edge.dx, edge.dy)
            }
        }
    }
}
