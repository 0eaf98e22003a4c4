import QtQuick

// The one drag handler type of every route handle, so that no route handle takes a finger
// from another; it yields only to handlers of another type (the map's pinch).
DragHandler {
    id: rd
    required property var routeLayer
    property string kind: "move"
    property int index: -1
    property point origin
    // Where the finger was pressed, on the layer: the drag counts from there, the stretch
    // before the drag threshold included, so the handle stays under the finger.
    property point pressedAt
    property point startAt
    property var token: ({ cancelled: true })
    target: null
    grabPermissions: PointerHandler.CanTakeOverFromAnything | PointerHandler.ApprovesTakeOverByHandlersOfDifferentType

    readonly property var view: routeLayer.view
    readonly property var window: view.window
    function log(text) { if (window.routeLog) window.routeLog(text) }
    function fingerOnLayer() {
        if (window.onRouteLayer)
            return window.onRouteLayer(rd)
        var s = centroid.scenePosition
        return routeLayer.mapFromItem(null, s.x, s.y)
    }

    onActiveChanged: {
        if (active) {
            routeLayer.holders += 1
            var pinching = view.pinch.active || view.now() - view.lastPinchEnd < view.pinchSettleMs
            if (pinching) {
                token = { cancelled: true }
            } else {
                token = { cancelled: false }
                startAt = origin
                routeLayer.dragKind = kind
                routeLayer.dragIndex = index
                routeLayer.dragAt = origin
            }
        } else {
            routeLayer.holders = Math.max(0, routeLayer.holders - 1)
            var ours = routeLayer.dragKind === kind && routeLayer.dragIndex === index
            if (ours && !token.cancelled && !view.pinch.active) {
                var kept = token, k = kind, i = index, at = routeLayer.dragAt
                Qt.callLater(function () {
                    if (!kept.cancelled && rd.window.routeCommit) {
                        rd.log("COMMIT " + k + " " + i)
                        rd.window.routeCommit(k, i, at)
                    }
                })
            }
            if (ours || routeLayer.holders === 0) {
                routeLayer.dragKind = ""
                routeLayer.dragIndex = -1
            }
        }
        log(kind + " " + index + " active=" + active + " cancelled=" + token.cancelled)
    }
    onCentroidChanged: {
        if (!active || token.cancelled)
            return
        var p = fingerOnLayer()
        routeLayer.dragAt = Qt.point(startAt.x + p.x - pressedAt.x, startAt.y + p.y - pressedAt.y)
    }
    // Qt 6.4 follows a plain release's ungrab with a cancel as well; only a cancel that ends a
    // grab still held (a take-over) cancels the drag.
    property bool ungrabbed: false
    onGrabChanged: (transition, point) => {
        if (transition === PointerDevice.GrabPassive)
            pressedAt = routeLayer.mapFromItem(null, point.scenePosition.x, point.scenePosition.y)
        else if (transition === PointerDevice.GrabExclusive)
            ungrabbed = false
        else if (transition === PointerDevice.UngrabExclusive)
            ungrabbed = true
    }
    onCanceled: {
        if (ungrabbed)
            return
        token.cancelled = true
        log(kind + " " + index + " canceled")
    }
    Component.onDestruction: {
        if (!active)
            return
        routeLayer.holders = Math.max(0, routeLayer.holders - 1)
        if (routeLayer.holders === 0) {
            routeLayer.dragKind = ""
            routeLayer.dragIndex = -1
        }
    }
}
