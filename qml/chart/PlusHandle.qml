import QtQuick

// A "+" on the route: tapped, it adds or inserts a waypoint where it stands; dragged, where it
// is dropped. The target is 64 px: touches land well above where the finger aims.
Item {
    id: ph
    required property var routeLayer
    required property point at
    required property string kind
    required property int slot
    readonly property int commitIndex: kind === "add" ? routeLayer.wps.length : slot
    readonly property bool dragging: plusDrag.active
    readonly property point shownAt: dragging ? routeLayer.dragAt : at
    property alias plusDrag: plusDrag
    property alias plusTap: plusTap
    width: 64
    height: 64
    x: shownAt.x - 32
    y: shownAt.y - 32
    visible: routeLayer.dragKind === "" || dragging
    containmentMask: QtObject {
        function contains(p: point): bool { return ph.routeLayer.handleHas(ph, p, ph.shownAt) }
    }

    // The add sign: a route-blue disc with a white "+" and a white rim.
    Rectangle {
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: ph.routeLayer.view.keep("#1d4ed8")
        border.width: 2
        border.color: ph.routeLayer.view.keep("#ffffff")
        Rectangle { anchors.centerIn: parent; width: 12; height: 2.5; color: ph.routeLayer.view.keep("#ffffff") }
        Rectangle { anchors.centerIn: parent; width: 2.5; height: 12; color: ph.routeLayer.view.keep("#ffffff") }
    }
    TapHandler {
        id: plusTap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            if (ph.routeLayer.closesPanel()) return
            if (ph.routeLayer.view.window.routeCommit) ph.routeLayer.view.window.routeCommit(ph.kind, ph.commitIndex, ph.at)
        }
    }
    RouteDrag {
        id: plusDrag
        routeLayer: ph.routeLayer
        kind: ph.kind
        index: ph.commitIndex
        origin: ph.at
    }
}
