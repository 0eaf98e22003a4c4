import QtQuick
import QtQuick.Shapes
import Navorin

// A still picture of a dashboard chart tile on which each of its parts can be hidden or shown
// again. It only draws and reports the tap; its owner hands the new state back through `parts`.
Item {
    id: mock
    property var parts: ({})
    property string timelineBlocked: ""
    property bool layersShown: true
    property color routeInk: "#c026d3"
    property string arrowIcon: ""
    property string boatIcon: ""
    signal toggled(string key)

    function isOn(key) { return !(parts && parts[key] === false) }

    readonly property real pictureW: width
    readonly property real pictureH: Math.round(Math.max(330, Math.min(380, 0.72 * width)))
    implicitHeight: pictureH + 8
    height: implicitHeight

    readonly property color ink: Theme.c("#1b1f24")
    readonly property color buttonFill: Theme.c("#f2ffffff")
    readonly property color buttonEdge: Theme.c("#33000000")
    // The route's points, where the boat is first.
    readonly property var routePoints: [[0.3 * pictureW, 0.72 * pictureH], [0.42 * pictureW, 0.5 * pictureH],
                                        [0.47 * pictureW, 0.32 * pictureH], [0.34 * pictureW, 0.2 * pictureH]]
    readonly property rect routeBox: {
        var xs = routePoints.map(function (p) { return p[0] }), ys = routePoints.map(function (p) { return p[1] })
        var x0 = Math.min.apply(null, xs) - 20, y0 = Math.min.apply(null, ys) - 20
        return Qt.rect(x0, y0, Math.max.apply(null, xs) + 20 - x0, Math.max.apply(null, ys) + 20 - y0)
    }

    component HideBadge: Item {
        id: badge
        property string key: ""
        readonly property bool hidden: !mock.isOn(key)
        width: 28; height: 28
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: badge.hidden ? Theme.keep("#d92d20") : mock.buttonFill
            border.width: 2
            border.color: badge.hidden ? Theme.keep("#d92d20") : Theme.c("#9aa3ab")
        }
        Rectangle {
            anchors.centerIn: parent
            width: 2.5; height: 18; radius: 1.25
            rotation: -45
            color: badge.hidden ? Theme.keep("#ffffff") : Theme.c("#9aa3ab")
        }
        Item {
            anchors.centerIn: parent
            width: 40; height: 40
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: mock.toggled(badge.key) }
        }
    }
    component Part: Item {
        id: part
        property string key: ""
        property bool round: false
        property bool plain: false
        property bool blocked: false
        property real radius: round ? 20 : 9
        readonly property bool on: mock.isOn(key)
        default property alias content: face.data
        width: 40; height: 40
        Rectangle {
            id: face
            anchors.fill: parent
            radius: part.radius
            color: part.plain ? "transparent" : mock.buttonFill
            border.width: 1
            border.color: part.plain ? "transparent" : mock.buttonEdge
            opacity: part.on && !part.blocked ? 1 : 0.25
        }
        TapHandler { enabled: !part.blocked; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: mock.toggled(part.key) }
        HideBadge {
            objectName: "badge_" + part.key
            visible: !part.blocked
            key: part.key
            x: -6 - width
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    component RoundButton: Rectangle {
        width: 40; height: 40; radius: 20
        color: mock.buttonFill
        border.width: 1; border.color: mock.buttonEdge
    }

    Rectangle {
        id: picture
        objectName: "mockPicture"
        width: mock.pictureW
        height: mock.pictureH
        radius: 10
        clip: true
        color: Theme.c("#d4e9f5")
        border.color: Theme.c("#b9c6d0")

        // Taps that no part or badge takes (no drag): near the route they toggle it.
        TapHandler {
            onTapped: (p) => {
                var b = mock.routeBox, x = p.position.x, y = p.position.y
                if (x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height) mock.toggled("route")
            }
        }
        Shape {
            anchors.fill: parent
            readonly property real w: width
            readonly property real h: height
            ShapePath {
                fillColor: Theme.c("#eaf4fa"); strokeColor: Theme.c("#b8a77c"); strokeWidth: 1
                startX: 0; startY: 0.52 * picture.height
                PathLine { x: 0.2 * picture.width; y: 0.62 * picture.height }
                PathLine { x: 0.3 * picture.width; y: picture.height }
                PathLine { x: 0; y: picture.height }
                PathLine { x: 0; y: 0.52 * picture.height }
            }
            ShapePath {
                fillColor: Theme.c("#f1e6c3"); strokeColor: Theme.c("#b8a77c"); strokeWidth: 1
                startX: 0; startY: 0.64 * picture.height
                PathLine { x: 0.13 * picture.width; y: 0.7 * picture.height }
                PathLine { x: 0.2 * picture.width; y: picture.height }
                PathLine { x: 0; y: picture.height }
                PathLine { x: 0; y: 0.64 * picture.height }
            }
            ShapePath {
                fillColor: Theme.c("#f1e6c3"); strokeColor: Theme.c("#b8a77c"); strokeWidth: 1
                startX: 0.55 * picture.width; startY: 0.3 * picture.height
                PathLine { x: 0.62 * picture.width; y: 0.27 * picture.height }
                PathLine { x: 0.66 * picture.width; y: 0.36 * picture.height }
                PathLine { x: 0.58 * picture.width; y: 0.4 * picture.height }
                PathLine { x: 0.55 * picture.width; y: 0.3 * picture.height }
            }
        }

        // ---- the route: its line and points, grayed when hidden; the boat stays
        Item {
            id: route
            objectName: "mockRoute"
            anchors.fill: parent
            opacity: mock.isOn("route") ? 1 : 0.25
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.keep("#ffffff"); strokeWidth: 5; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: mock.routePoints[0][0]; startY: mock.routePoints[0][1]
                    PathPolyline { path: mock.routePoints.map(function (p) { return Qt.point(p[0], p[1]) }) }
                }
                ShapePath {
                    strokeColor: mock.routeInk; strokeWidth: 3; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: mock.routePoints[0][0]; startY: mock.routePoints[0][1]
                    PathPolyline { path: mock.routePoints.map(function (p) { return Qt.point(p[0], p[1]) }) }
                }
            }
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property var p: mock.routePoints[index + 1]
                    x: p[0] - 8; y: p[1] - 8
                    width: 16; height: 16; radius: 8
                    color: Theme.keep("#ffffff")
                    border.width: 3; border.color: mock.routeInk
                }
            }
        }
        HideBadge {
            objectName: "badge_route"
            key: "route"
            x: mock.routePoints[1][0] - 22 - width
            y: mock.routePoints[1][1] - height / 2
        }
        Image {
            objectName: "mockBoat"
            visible: mock.boatIcon !== ""
            source: mock.boatIcon
            width: 26; height: 26
            sourceSize: Qt.size(52, 52)
            x: mock.routePoints[0][0] - 13; y: mock.routePoints[0][1] - 13
            rotation: 30
        }

        // ---- the route details bar
        Part {
            id: routeBar
            objectName: "part_route_bar"
            key: "route_bar"
            height: 34
            y: 10
            width: Math.min(mock.pictureW - 170, barText.implicitWidth + 28)
            x: Math.max(44, (mock.pictureW - width) / 2 - 20)
            Text {
                id: barText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, routeBar.width - 16)
                elide: Text.ElideRight
                text: "3 route points · 4.2 nm · 1 h 10 min"
                font.pixelSize: 13
                color: mock.ink
            }
        }
        // ---- the speed
        Part {
            objectName: "part_speed"
            key: "speed"
            height: 40
            width: speedRow.width + 20
            y: 10
            x: mock.pictureW - 10 - width
            Row {
                id: speedRow
                anchors.centerIn: parent
                spacing: 4
                Text { id: speedValue; text: "5.2"; font.pixelSize: 22; font.bold: true; color: mock.ink }
                Text { anchors.baseline: speedValue.baseline; text: "kn"; font.pixelSize: 12; color: Theme.c("#5b6670") }
            }
        }
        // ---- the Layers button
        Part {
            id: layersPart
            objectName: "part_layers_button"
            key: "layers_button"
            visible: mock.layersShown
            round: true
            x: mock.pictureW - 10 - width
            y: 60
            Shape {
                x: 10; y: 11
                width: 20; height: 18
                ShapePath {
                    strokeColor: mock.ink; strokeWidth: 2; fillColor: Theme.c("#ffffff"); joinStyle: ShapePath.RoundJoin
                    startX: 10; startY: 6
                    PathLine { x: 20; y: 12 } PathLine { x: 10; y: 18 } PathLine { x: 0; y: 12 } PathLine { x: 10; y: 6 }
                }
                ShapePath {
                    strokeColor: mock.ink; strokeWidth: 2; fillColor: Theme.c("#ffffff"); joinStyle: ShapePath.RoundJoin
                    startX: 10; startY: 0
                    PathLine { x: 20; y: 6 } PathLine { x: 10; y: 12 } PathLine { x: 0; y: 6 } PathLine { x: 10; y: 0 }
                }
            }
        }
        // ---- the timeline button: left of the Layers button's badge, or at the edge
        Part {
            objectName: "part_timeline_button"
            key: "timeline_button"
            round: true
            blocked: mock.timelineBlocked !== ""
            x: mock.layersShown ? layersPart.x - 40 - width : mock.pictureW - 10 - width
            y: 60
            Rectangle { anchors.centerIn: parent; width: 20; height: 20; radius: 10; color: "transparent"; border.width: 2; border.color: mock.ink }
            Rectangle { x: 19; y: 13; width: 2; height: 8; radius: 1; color: mock.ink }
            Rectangle { x: 19.25; y: 19.25; width: 7; height: 2; radius: 1; color: mock.ink }
        }
        // ---- the zoom buttons
        Part {
            objectName: "part_zoom_buttons"
            key: "zoom_buttons"
            plain: true
            width: 40; height: 90
            x: mock.pictureW - 10 - width
            y: mock.pictureH / 2 + 6 - height / 2
            Column {
                spacing: 10
                RoundButton {
                    Rectangle { anchors.centerIn: parent; width: 16; height: 2.5; radius: 1; color: mock.ink }
                    Rectangle { anchors.centerIn: parent; width: 2.5; height: 16; radius: 1; color: mock.ink }
                }
                RoundButton {
                    Rectangle { anchors.centerIn: parent; width: 16; height: 2.5; radius: 1; color: mock.ink }
                }
            }
        }
        // ---- the follow buttons: course up, then north up (the one in use)
        Part {
            objectName: "part_follow_buttons"
            key: "follow_buttons"
            plain: true
            width: 40; height: 90
            x: mock.pictureW - 10 - width
            y: mock.pictureH - 10 - height
            Column {
                spacing: 10
                RoundButton {
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 6
                        spacing: 1.5
                        Repeater { model: 3; Rectangle { width: 1.5; height: 2; color: mock.ink } }
                    }
                    Image {
                        visible: mock.arrowIcon !== ""
                        source: mock.arrowIcon
                        width: 18; height: 18
                        sourceSize: Qt.size(36, 36)
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 15
                    }
                }
                Rectangle {
                    width: 40; height: 40; radius: 20
                    color: Theme.c("#1e2a33")
                    Shape {
                        x: 15.5; y: 6; width: 9; height: 8
                        ShapePath {
                            fillColor: Theme.c("#ffffff"); strokeColor: "transparent"; strokeWidth: 0
                            startX: 4.5; startY: 0
                            PathLine { x: 9; y: 7.8 } PathLine { x: 0; y: 7.8 } PathLine { x: 4.5; y: 0 }
                        }
                    }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; y: 13; text: "N"; font.pixelSize: 16; font.bold: true; color: Theme.c("#ffffff") }
                }
            }
        }
    }
    property alias picture: picture
}
