import QtQuick
import QtQuick.Shapes
import Navorin
import "../../js/MapTools.js" as MT

// With the time ahead of now, a dashed line from each selected ship to its ghost; red when the
// ship sets off the close-vessel alarm now or will.
Item {
    id: links

    required property Item view
    property var camera
    readonly property var window: view.window
    // Read only while a link may be drawn: the list is made anew at every poll.
    readonly property var ships: visible && window && window.core && window.selectedShips && window.selectedShips.length > 0
                                 ? window.core.shipList : []

    clip: true
    visible: !!view.overlaysShown && !!window && window.timeOffset > 0 && !!view.shipsLayerOn

    Repeater {
        // One item per selected MMSI: only its ends move as the ship reports.
        model: links.window && links.window.selectedShips ? links.window.selectedShips : []
        delegate: Shape {
            id: link
            required property var modelData
            readonly property var ship: MT.shipByMmsi(links.ships, modelData)
            readonly property bool hasGhost: !!ship && !!ship.ghost && !!ship.position
            readonly property bool danger: MT.inDanger(ship)
            readonly property point from: hasGhost ? links.place(ship.position.lat, ship.position.lon) : Qt.point(0, 0)
            readonly property point to: hasGhost ? links.place(ship.ghost.lat, ship.ghost.lon) : Qt.point(0, 0)

            // Only as large as its segment: each link draws into a small multisampled layer.
            readonly property real x0: Math.min(from.x, to.x) - 4
            readonly property real y0: Math.min(from.y, to.y) - 4
            x: x0
            y: y0
            width: Math.abs(to.x - from.x) + 8
            height: Math.abs(to.y - from.y) + 8
            visible: hasGhost
            layer.enabled: visible
            layer.samples: 4
            ShapePath {
                strokeWidth: 5
                strokeColor: Theme.c("#ffffff")
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: link.from.x - link.x0; startY: link.from.y - link.y0
                PathLine { x: link.to.x - link.x0; y: link.to.y - link.y0 }
            }
            ShapePath {
                strokeWidth: 2.5
                strokeColor: link.danger ? Theme.keep("#b42318") : Theme.keep("#1e2a33")
                fillColor: "transparent"
                capStyle: ShapePath.SquareCap
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 2]
                startX: link.from.x - link.x0; startY: link.from.y - link.y0
                PathLine { x: link.to.x - link.x0; y: link.to.y - link.y0 }
            }
        }
    }

    function place(lat, lon) {
        void camera
        var p = view.latLonToScreen(lat, lon)
        return Qt.point(p.x, p.y)
    }
}
