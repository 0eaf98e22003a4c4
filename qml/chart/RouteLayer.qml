import QtQuick
import QtQuick.Shapes
import Navorin
import "../js/geometry.js" as Geo

// The boat's route over the map, drawn on the screen from the chart's camera; on the chart in
// use also its editor: waypoints to tap and drag, "+" handles to insert and extend.
Item {
    id: rl
    required property var view
    readonly property var window: view.window
    clip: true

    readonly property var wps: window.wps || []
    readonly property var pts: {
        view.map.zoomLevel; view.map.coordinate; view.mapBearing; view.width; view.height
        return wps.map(function (w) { return w && w.length >= 2 ? view.latLonToScreen(w[0], w[1]) : null })
    }
    property int dragIndex: -1
    property point dragAt: Qt.point(0, 0)
    property string dragKind: ""
    property int holders: 0
    readonly property var shownPts: Geo.shownPoints(pts.map(function (p) { return p || Qt.point(0, 0) }), dragKind, dragIndex, dragAt)
    readonly property bool editable: !!window.routeEditable
    // The core writes null for "none": an int property takes only numbers.
    readonly property int selected: typeof window.selectedWp === "number" ? window.selectedWp : -1
    readonly property int nextIndex: window.routeFollowing && window.route && typeof window.route.next === "number" ? window.route.next : -1
    function ptOr(i, fallback) { return i >= 0 && i < pts.length && pts[i] ? pts[i] : fallback }
    // The own boat is drawn over the route: a finger within the boat's reach that is nearer the
    // boat than a handle's centre is a tap on the boat, which the map's tap handler explains.
    function boatTakes(p, centre) {
        var ship = view.shipOverlay
        if (!ship || !ship.visible) return false
        var b = view.boatScreenPoint
        var dBoat = Math.hypot(p.x - b.x, p.y - b.y)
        return dBoat < 1.4 * view.fingerPixels && dBoat <= Math.hypot(p.x - centre.x, p.y - centre.y)
    }
    // Handles close together on the screen (a zoomed-out route) overlap: each takes only what
    // lies nearer its own centre than any other handle's, so that the one drawn last does not
    // take a finger aimed at its neighbour.
    function nearerHandle(p, centre) {
        var d = Math.hypot(p.x - centre.x, p.y - centre.y)
        var nearer = function (c) { return Math.hypot(p.x - c.x, p.y - c.y) < d }
        for (var i = 0; i < waypoints.count; ++i) {
            var w = waypoints.itemAt(i)
            if (w && nearer(w.centre)) return true
        }
        for (var k = 0; k < legPlus.count; ++k) {
            var h = legPlus.itemAt(k)
            if (h && h.visible && nearer(h.shownAt)) return true
        }
        return stub.visible && stubPlus.visible && nearer(stubPlus.shownAt)
    }
    // A handle's 64 px square, less what the boat and nearer handles take.
    function handleHas(item, p, centre) {
        if (p.x < 0 || p.y < 0 || p.x >= item.width || p.y >= item.height) return false
        var q = item.mapToItem(rl, p.x, p.y)
        return !boatTakes(q, centre) && !nearerHandle(q, centre)
    }
    // Whether a route handle takes a finger at p (in the layer's coordinates). The map's own
    // tap handler sees the touch beside the handle's and keeps off it: a tap on a point both
    // selected it and explained the map there, which cleared the selection.
    // A tap on a handle while the Layers card or the wind's list is open only closes it: the
    // finger was on its way off the panel, not to the route.
    function closesPanel() {
        var w = window
        if (!w.layersOpen && !w.windStyleOpen) return false
        w.layersOpen = false
        w.windStyleOpen = false
        return true
    }
    function takesAt(p) {
        if (!visible || !enabled) return false
        var has = function (item) { return item && item.visible && item.contains(item.mapFromItem(rl, p.x, p.y)) }
        for (var i = 0; i < waypoints.count; ++i)
            if (has(waypoints.itemAt(i))) return true
        for (var k = 0; k < legPlus.count; ++k)
            if (has(legPlus.itemAt(k))) return true
        return stub.visible && has(stubPlus)
    }
    // A route point's number takes whichever of the light and dark inks stands out more on its
    // disc (by day white on the blue, dark on the amber): at dusk and night the discs are dimmed
    // and a dimmed white on them is too faint.
    function inkOn(fill) { return Theme.mostReadable(fill, [view.vivid("#ffffff"), view.keep("#1b1f24"), view.c("#1b1f24")]) }

    visible: wps.length > 0 && (view.overlaysShown || view.onChartsPage) && !window.bench && view.showRoute
    enabled: view.active && view.showRoute

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            // The casing stays light at night, so the route stands out on dark water.
            strokeColor: rl.view.vivid("#ffffff")
            strokeWidth: 9
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: rl.shownPts }
        }
        ShapePath {
            strokeColor: rl.view.keep(rl.window.routeColour || "#1d4ed8")
            strokeWidth: 5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: rl.shownPts }
        }
    }

    Repeater {
        id: legPlus
        model: rl.editable ? Math.max(0, rl.wps.length - 1) : 0
        delegate: PlusHandle {
            required property int index
            routeLayer: rl
            kind: "insert"
            slot: index + 1
            at: {
                var a = rl.ptOr(index, Qt.point(0, 0)), b = rl.ptOr(index + 1, Qt.point(0, 0))
                return Qt.point((a.x + b.x) / 2, (a.y + b.y) / 2)
            }
        }
    }

    Item {
        id: stub
        anchors.fill: parent
        readonly property int n: rl.wps.length
        readonly property bool atEnd: rl.editable && rl.selected === n - 1
        readonly property bool atStart: rl.editable && n > 1 && rl.selected === 0
        visible: (atEnd || atStart) && (rl.dragKind === "" || stubPlus.dragging)
        readonly property point from: atStart ? rl.ptOr(0, Qt.point(0, 0)) : rl.ptOr(n - 1, Qt.point(0, 0))
        readonly property point prev: n === 1 ? Qt.point(from.x, from.y + 1)
                                      : atStart ? rl.ptOr(1, from) : rl.ptOr(n - 2, from)
        readonly property point tip: Geo.stubTip(from, prev)
        DashedLine {
            visible: rl.dragKind === ""
            from: stub.from
            to: stub.tip
            lineWidth: 3
            dash: [2, 2]
            colour: rl.view.keep(rl.window.routeColour || "#1d4ed8")
        }
        PlusHandle {
            id: stubPlus
            routeLayer: rl
            at: stub.tip
            kind: stub.atStart ? "insert" : "add"
            slot: 0
        }
    }
    property alias stub: stub
    property alias stubPlus: stubPlus
    property alias legPlus: legPlus
    property alias waypoints: waypoints

    Repeater {
        id: waypoints
        model: rl.wps.length
        delegate: Item {
            id: wp
            required property int index
            readonly property point pt: rl.ptOr(index, Qt.point(-100, -100))
            readonly property point centre: rl.dragKind === "move" && rl.dragIndex === index ? rl.dragAt : pt
            readonly property bool isNext: index === rl.nextIndex
            property alias wpDrag: wpDrag
            property alias wpTap: wpTap
            width: 64
            height: 64
            x: centre.x - 32
            y: centre.y - 32
            containmentMask: QtObject {
                function contains(p: point): bool { return rl.handleHas(wp, p, wp.centre) }
            }
            Rectangle {
                id: disc
                anchors.centerIn: parent
                width: wp.isNext ? 34 : 28
                height: width
                radius: width / 2
                color: rl.view.keep(wp.isNext ? (rl.window.nextColour || "#f59e0b") : (rl.window.routeColour || "#1d4ed8"))
                border.width: wp.index === rl.selected ? 3.5 : 2.5
                border.color: rl.view.keep(wp.index === rl.selected ? "#1b1f24" : "#ffffff")
                Text {
                    anchors.centerIn: parent
                    text: String(wp.index + 1)
                    font.pixelSize: 14
                    font.bold: true
                    color: rl.inkOn(disc.color)
                    textFormat: Text.PlainText
                }
            }
            TapHandler {
                id: wpTap
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    if (rl.closesPanel()) return
                    var w = rl.window
                    w.selectedWp = wp.index
                    var arrivals = w.core && w.core.routePlan && w.core.routePlan.arrivals ? w.core.routePlan.arrivals : []
                    var at = arrivals[wp.index]
                    if (w.timeBarOpen && at !== null && at !== undefined && w.setTimeOffset)
                        w.setTimeOffset(at - rl.view.now() / 1000)
                    var ll = rl.wps[wp.index]
                    if (w.explainAtLatLon && ll && ll.length >= 2)
                        w.explainAtLatLon(ll[0], ll[1])
                }
            }
            RouteDrag {
                id: wpDrag
                routeLayer: rl
                kind: "move"
                index: wp.index
                origin: rl.ptOr(wp.index, Qt.point(0, 0))
                enabled: rl.editable
            }
        }
    }
}
