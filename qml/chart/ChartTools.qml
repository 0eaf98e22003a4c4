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
    // The layers row's top, and the follow column's height with both its buttons.
    readonly property real rowTop: 80
    readonly property real followTallest: tools.view.showFollowButtons !== false ? 2 * 56 + 12 : 56
    // Where the buttons down the right edge begin (x in the chart): the cards along the top end
    // short of them.
    // The buttons down the right edge as they stand, in the chart: the north marker keeps off them.
    readonly property var buttonBoxes: {
        void tools.width; void tools.height
        return [layersButton, timeButton, zoomButtons, followButtons].filter(function (b) { return b.visible && b.height > 0 })
            .map(function (b) { return Qt.rect(b.x, b.y, b.width, b.height) })
    }
    readonly property real toolsLeft: {
        var left = tools.width
        var all = [layersButton, timeButton, zoomButtons, followButtons]
        for (var i = 0; i < all.length; i++)
            if (all[i].visible) left = Math.min(left, all[i].x)
        return left
    }

    Item {
        id: area
        width: tools.width
        height: tools.height - (MT.stripHere(tools.view) ? MT.stripHeight(tools.view) : 0)

        // In the middle of the right edge, between the layers row and the follow buttons at
        // their tallest; where the chart is too short for that, one column in, under the clock.
        // Placed for the chart as its timeline leaves it, open or not, so that neither opening
        // the timeline nor a tap elsewhere moves it.
        ZoomButtons {
            id: zoomButtons
            view: tools.view
            chartHeight: area.height
            readonly property real shortest: area.height - (tools.view.timelineAvailable && !tools.view.timelineOpen ? MT.stripHeight(tools.view) : 0)
            // Below the layers row, else the speed chip's place (kept while the boat lies still),
            // else the chart's top (a dashboard tile not in use shows neither).
            readonly property real below: layersButton.visible || timeButton.visible ? tools.rowTop + 56 + 12
                                          : !!tools.view.active && tools.view.showSpeed !== false ? 12 + 56 + 12 : 12
            readonly property real lowest: shortest - 24 - tools.followTallest - 12 - height
            readonly property bool inner: lowest < below
            x: area.width - 12 - width - (inner ? 56 + 12 : 0)
            y: inner ? below : Math.max(below, Math.min(lowest, (shortest - height) / 2))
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
            anchors.topMargin: tools.rowTop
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
            anchors.topMargin: tools.rowTop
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
