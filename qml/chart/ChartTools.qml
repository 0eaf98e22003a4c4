import QtQuick
import Navorin
import "../js/MapTools.js" as MT

// The map tools, buttons and chips over a chart, in their drawing order: later over earlier.
// They keep to the part of the chart above its own timeline strip while that is open.
Item {
    id: tools

    required property Item view
    readonly property var window: view.window
    // Read by every placing binding, so that what stands on a position follows each camera step.
    readonly property var camera: [view.map ? view.map.coordinate : null, view.map ? view.map.zoomLevel : 0,
                                   view.mapBearing, view.width, view.height]

    property alias layersButton: layersButton
    property alias timeButton: timeButton
    property alias speedChip: speedChip
    property alias tideChipBox: tideChipBox
    property alias zoomButtons: zoomButtons
    property alias followButtons: followButtons
    property alias boatGhost: boatGhost
    property alias timeHaze: timeHaze
    property alias ghostLinks: ghostLinks
    property alias shipBrackets: shipBrackets
    // What takes fingers here; the map's touch keeps off them (ChartView).
    readonly property var covers: [zoomButtons, layersButton, timeButton, followButtons, tideChipBox, speedChip]

    Item {
        id: area
        width: tools.width
        height: tools.height - (MT.stripHere(tools.view) ? MT.stripHeight(tools.view) : 0)

        ZoomButtons {
            id: zoomButtons
            view: tools.view
            chartHeight: area.height
            anchors.right: area.right
            anchors.rightMargin: 12
            anchors.verticalCenter: area.verticalCenter
        }

        GhostBoat {
            id: boatGhost
            view: tools.view
            camera: tools.camera
            anchors.fill: area
        }
        TimeHaze {
            id: timeHaze
            view: tools.view
            anchors.fill: area
        }

        MapButton {
            id: layersButton
            anchors.right: area.right
            anchors.rightMargin: 12
            anchors.top: area.top
            anchors.topMargin: 80
            visible: !!tools.view.active && tools.view.showLayersButton !== false && !(tools.window && tools.window.bench)
            selected: !!(tools.window && tools.window.layersOpen)
            onTapped: tools.window.layersOpen = !tools.window.layersOpen
            LayersMark { ink: layersButton.ink; face: layersButton.color }
        }

        MapButton {
            id: timeButton
            anchors.right: layersButton.visible ? layersButton.left : area.right
            anchors.rightMargin: 12
            anchors.top: area.top
            anchors.topMargin: 80
            visible: !!tools.view.active && !!tools.view.timelineAvailable && !(tools.window && tools.window.bench)
            selected: !!tools.view.timelineOpen
            onTapped: {
                if (tools.view.timelineOpen) tools.window.closeTimeBar()
                else tools.window.openTimeBar()
            }
            ClockMark { ink: timeButton.ink }
        }

        FollowButtons {
            id: followButtons
            view: tools.view
            anchors.right: area.right
            anchors.rightMargin: 12
            anchors.bottom: area.bottom
            anchors.bottomMargin: 24
        }

        GhostLinks {
            id: ghostLinks
            view: tools.view
            camera: tools.camera
            anchors.fill: area
        }
        ShipBrackets {
            id: shipBrackets
            view: tools.view
            camera: tools.camera
            anchors.fill: area
        }

        TideChip {
            id: tideChipBox
            view: tools.view
            z: 2
            anchors.horizontalCenter: area.horizontalCenter
            anchors.bottom: area.bottom
            anchors.bottomMargin: 24
        }

        SpeedChip {
            id: speedChip
            view: tools.view
            z: 3
            anchors.right: area.right
            anchors.rightMargin: 12
            anchors.top: area.top
            anchors.topMargin: 12
        }
    }

    // Out of sight this leaves the window; its shapes come back whole.
    ShapeRenewal {}
}
