import QtQuick
import Navorin

// The Dashboard page's edges where more of the board lies: a line, and an arrow that pans that
// way (a chevron, not the controls' ◀ ▶, which change dashboards).
Repeater {
    id: edges
    required property var page
    required property var view
    model: sides
    readonly property var sides: [{ dx: -1, dy: 0 }, { dx: 1, dy: 0 }, { dx: 0, dy: -1 }, { dx: 0, dy: 1 }]
    // Under the edit bar and the locked page's controls; the top one starts below the bar.
    readonly property real topRoom: page.editing ? page.editBarHeight : 0
    function more(dx, dy) {
        return !page.dialogOpen
            && (dx < 0 ? view.contentX > 0.5 : dx > 0 ? view.contentX < view.maxX - 0.5
                : dy < 0 ? view.contentY > 0.5 : view.contentY < view.maxY - 0.5)
    }
    function edgeAt(dx, dy) {
        return Qt.rect(dx > 0 ? page.width - 56 : 0, dy > 0 ? page.height - 56 : dy < 0 ? topRoom : 0,
                       dx !== 0 ? 56 : page.width, dy !== 0 ? 56 : page.height)
    }
    // The arrow on the page: the up and down arrows towards the right, clear of the controls' bar.
    function arrowAt(dx, dy) {
        var e = edgeAt(dx, dy)
        return Qt.rect(dx < 0 ? 6 : dx > 0 ? e.x + e.width - 54 : e.width - 48 - 64,
                       dy < 0 ? e.y + 6 : dy > 0 ? e.y + e.height - 54 : topRoom + (page.height - topRoom - 48) / 2, 48, 48)
    }
    // The arrows shown now, on the page: a tile's words keep clear of them.
    readonly property var covers: sides.filter(function (s) { return more(s.dx, s.dy) })
                                       .map(function (s) { return arrowAt(s.dx, s.dy) })
    delegate: Item {
        id: edge
        required property var modelData
        readonly property int dx: modelData.dx
        readonly property int dy: modelData.dy
        readonly property bool more: edges.more(dx, dy)
        objectName: "edge_" + (dx < 0 ? "left" : dx > 0 ? "right" : dy < 0 ? "top" : "bottom")
        property bool liesOver: true
        visible: more
        readonly property rect box: edges.edgeAt(dx, dy)
        readonly property rect arrowBox: edges.arrowAt(dx, dy)
        x: box.x
        y: box.y
        width: box.width
        height: box.height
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
            x: edge.arrowBox.x - edge.x
            y: edge.arrowBox.y - edge.y
            width: 48; height: 48; radius: 24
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
