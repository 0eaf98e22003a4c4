import QtQuick
import Navorin

// A chart tile on the board: a chart view of its own (named after the dashboard and the tile),
// its time bar, and the rounded corners and border painted over the square-clipped map.
Rectangle {
    id: cbox
    // The Dashboard page (a name of its own: made from a Component of the page, "page: page"
    // would bind the property to itself).
    required property var host
    property var tile: null
    property string dashId: ""
    readonly property alias chart: tileChart
    color: Theme.c("#ffffff")
    clip: true
    Component.onCompleted: {
        dashId = cbox.host.dash ? cbox.host.dash.id : ""
        cbox.host.chartBoxes = cbox.host.chartBoxes.concat([cbox])
    }
    Component.onDestruction: cbox.host.chartBoxes = cbox.host.chartBoxes.filter(function (b) { return b !== cbox })
    readonly property var ownLayers: { try { var l = tile ? JSON.parse(tile.layers) : null; return l && typeof l === "object" ? l : {} } catch (e) { return {} } }
    ChartView {
        id: tileChart
        window: cbox.host.window
        viewName: cbox.tile && cbox.dashId !== "" ? "dash_" + cbox.dashId + "_" + cbox.tile.tid : "dash_none"
        shown: cbox.host.shown && cbox.tile !== null
        width: parent.width
        height: parent.height - (chartTimeBar.visible ? chartTimeBar.height : 0)
        roomHeight: parent.height
        layers: cbox.ownLayers
        showRoute: cbox.tile ? cbox.tile.troute : true
        showRouteBar: cbox.tile ? cbox.tile.troutebar : true
        showSpeed: cbox.tile ? cbox.tile.tspeed : true
        showLayersButton: cbox.tile ? cbox.tile.tlayersbutton : true
        showTimelineButton: cbox.tile ? cbox.tile.ttimeline : true
        showZoomButtons: cbox.tile ? cbox.tile.tzoom : true
        showFollowButtons: cbox.tile ? cbox.tile.tfollow : true
    }
    TimeBar {
        id: chartTimeBar
        app: cbox.host.window
        core: cbox.host.core
        palette: cbox.host.tilePalette
        visible: tileChart.timelineOpen && tileChart.timelineAvailable && !cbox.host.editing
        y: parent.height - height
        width: parent.width
        height: visible ? tileChart.timelineHeight : 0
    }
    // Rounded corners and the border painted over the map, which itself is clipped square.
    Canvas {
        anchors.fill: parent
        property real r: Math.min(cbox.host.tileRadius, width / 2, height / 2)
        property real bw: cbox.host.tileBorder
        property color bg: cbox.host.backgroundColor
        property color line: Theme.at("#d5dbe0", cbox.host.tilePalette, false)
        onRChanged: requestPaint(); onBwChanged: requestPaint(); onBgChanged: requestPaint()
        onLineChanged: requestPaint(); onWidthChanged: requestPaint(); onHeightChanged: requestPaint()
        function outline(g, inset, radius) {
            var w = width - inset, h = height - inset
            g.moveTo(inset + radius, inset)
            g.arcTo(w, inset, w, h, radius)
            g.arcTo(w, h, inset, h, radius)
            g.arcTo(inset, h, inset, inset, radius)
            g.arcTo(inset, inset, w, inset, radius)
            g.closePath()
        }
        onPaint: {
            var g = getContext("2d")
            g.reset()
            if (r > 0) {
                g.beginPath()
                g.rect(0, 0, width, height)
                outline(g, 0, r)
                g.fillStyle = bg
                g.fillRule = Qt.OddEvenFill
                g.fill()
            }
            if (bw > 0) {
                g.beginPath()
                outline(g, bw / 2, Math.max(0, r - bw / 2))
                g.lineWidth = bw
                g.strokeStyle = line
                g.stroke()
            }
        }
    }
    // Watchers only: the map under them still gets every touch.
    PointHandler {
        target: null
        acceptedDevices: PointerDevice.AllDevices
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: {
            if (active && cbox.tile) cbox.host.activeChartTid = cbox.tile.tid
            cbox.host.chartTouched = active
        }
    }
}
