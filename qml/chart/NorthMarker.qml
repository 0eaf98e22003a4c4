import QtQuick
import "../js/geometry.js" as Geo

// Where north lies: a narrow dark point on the map's edge towards north, with an upright "N".
Item {
    id: nm
    required property var view
    readonly property real size: 38
    readonly property real b: view.mapBearing * Math.PI / 180
    // The cards along the top of the chart in use (the route bar, the charts banner, the alarm
    // cards, the download offer) lie over the map's top edge: the marker keeps below the lowest,
    // though never lower than a little above the map's middle, where the boat is.
    readonly property real topCover: {
        var w = view.window, shift = w.routeBarShift || 0
        var area = w.chartArea
        if (w.shownChart !== view || !area)
            return shift
        ;[w.routeBar, w.banner, w.aheadCard, w.shipAlarmCard, w.offerCard].forEach(function (c) {
            if (c && c.visible && c.x < area.x + area.width && c.x + c.width > area.x && c.y < area.y + area.height / 2)
                shift = Math.max(shift, c.y + c.height - area.y)
        })
        return Math.min(shift, Math.max(w.routeBarShift || 0, view.map.height / 2 - 2 * size - 2))
    }
    // Short of the right edge's first column of buttons; where a button stands further in at
    // that height (the clock, or the zoom buttons on a short chart), short of that one too.
    readonly property var place: {
        var w = view.map.width, h = view.map.height
        var p = Geo.northPlace(w, h, view.mapBearing, topCover, size)
        var boxes = view.toolBoxes || []
        for (var i = 0; i < boxes.length; i++) {
            var r = boxes[i]
            if (p.x + size / 2 + 8 > r.x && p.x - size / 2 - 8 < r.x + r.width && p.y + size / 2 + 8 > r.y && p.y - size / 2 - 8 < r.y + r.height)
                p = Geo.northPlace(w, h, view.mapBearing, topCover, size, Math.min(w - 80, r.x - 12))
        }
        return p
    }
    readonly property real dx: place.dx
    readonly property real dy: place.dy
    readonly property real reach: place.reach
    width: size
    height: size
    x: place.x - size / 2
    y: place.y - size / 2
    visible: view.overlaysShown && !view.window.bench

    // The disc round the letter with its halo, drawn by the scene itself under the painted
    // point: the "N" has its dark ground from the first frame, also before (or without) a
    // paint of the point, whatever colour of the chart lies under the marker.
    Rectangle {
        id: disc
        readonly property real r: 13.5
        x: nm.size / 2 - nm.dx * 9 - r
        y: nm.size / 2 - nm.dy * 9 - r
        width: 2 * r
        height: 2 * r
        radius: r
        color: triangle.fill
        border.width: 3
        border.color: triangle.edge
        antialiasing: true
    }
    // Painted, not a multisampled shape layer: on a software renderer (Mesa's llvmpipe) the
    // first multisampled layer costs a tenth of a second of the first frame.
    Canvas {
        id: triangle
        // A little larger than the marker, round the same centre, for the disc and the halo.
        x: -4
        y: -4
        width: nm.size + 8
        height: nm.size + 8
        // Sampled as the layer was: no blur at a fractional place.
        smooth: false
        rotation: -nm.view.mapBearing
        readonly property color fill: nm.view.keep("#1e2a33")
        // The edge is what stands out over a dark map at night: vivid, as the chart's own marks.
        readonly property color edge: nm.view.vivid("#ffffff")
        onFillChanged: requestPaint()
        onEdgeChanged: requestPaint()
        // By day neither colour changes after the start: the first paint is asked for here.
        onAvailableChanged: if (available) requestPaint()
        onPaint: {
            var g = getContext("2d")
            g.reset()
            g.translate(4, 4)
            // A narrow point towards north on a disc round the letter, in one dark, so that
            // the "N" stands on a dark ground of its own whatever the map shows round it; a
            // light halo round the whole reads on dark water. The point's sides touch the disc.
            var r = 12, cy = 28, side = Math.asin(r / cy)
            g.beginPath()
            g.moveTo(19, 0)
            g.arc(19, cy, r, -side, Math.PI + side, false)
            g.closePath()
            g.lineJoin = "round"
            g.strokeStyle = edge
            g.lineWidth = 3
            g.stroke()
            g.fillStyle = fill
            g.fill()
        }
    }
    Text {
        id: letter
        text: "N"
        font.pixelSize: 13
        font.bold: true
        color: nm.view.vivid("#ffffff")
        textFormat: Text.PlainText
        x: nm.size / 2 - nm.dx * 9 - width / 2
        y: nm.size / 2 - nm.dy * 9 - height / 2
    }
    property alias letter: letter
    property alias disc: disc
    property alias point: triangle
}
