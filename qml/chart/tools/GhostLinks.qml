import QtQuick
import QtQuick.Shapes
import Navorin
import "../../js/maptools.js" as MT

// With the time ahead of now, a dashed line from each selected ship to its ghost; red when the
// ship sets off the close-vessel alarm now or will.
Item {
    id: links

    required property Item view
    property var camera
    readonly property var window: view.window
    readonly property var ships: window && window.core ? window.core.shipList : []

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

            anchors.fill: parent
            visible: hasGhost
            layer.enabled: visible
            layer.samples: 4
            ShapePath {
                strokeWidth: 5
                strokeColor: Theme.c("#ffffff")
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: link.from.x; startY: link.from.y
                PathLine { x: link.to.x; y: link.to.y }
            }
            ShapePath {
                strokeWidth: 2.5
                strokeColor: link.danger ? Theme.keep("#b42318") : Theme.keep("#1e2a33")
                fillColor: "transparent"
                capStyle: ShapePath.SquareCap
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 2]
                startX: link.from.x; startY: link.from.y
                PathLine { x: link.to.x; y: link.to.y }
            }
        }
    }

    function place(lat, lon) {
        void camera
        var p = view.latLonToScreen(lat, lon)
        return Qt.point(p.x, p.y)
    }
}
