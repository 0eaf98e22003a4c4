import QtQuick
import MapLibre 4.0

// One chart on the screen: the map item and what the user interface draws over it.
Item {
    id: root

    required property var window
    property string viewName: "home"
    readonly property bool isHome: viewName === "home"
    property alias map: map

    MapLibre {
        id: map
        anchors.fill: parent
        visible: root.window.shownStyle !== ""
        style: root.window.shownStyle
        coordinate: [root.window.startCamera.lat, root.window.startCamera.lon]
        zoomLevel: root.window.startCamera.zoom
        focus: true

        property double styleSetAt: Date.now()
        onStyleChanged: styleSetAt = Date.now()
        onFirstCompleteFrame: if (root.window.bench) console.info("map: first complete frame " + (Date.now() - styleSetAt) + " ms after the style was set")

        // The map follows the finger; the wheel and a pinch zoom about their point.
        MouseArea {
            anchors.fill: parent
            property point last
            onPressed: (mouse) => last = Qt.point(mouse.x, mouse.y)
            onPositionChanged: (mouse) => {
                map.pan(Qt.point(mouse.x - last.x, mouse.y - last.y))
                last = Qt.point(mouse.x, mouse.y)
            }
            onWheel: (wheel) => map.scale(Math.pow(2, wheel.angleDelta.y / 480), Qt.point(wheel.x, wheel.y))
        }
        PinchHandler {
            target: null
            property real lastScale: 1
            onActiveChanged: lastScale = 1
            onActiveScaleChanged: {
                map.scale(activeScale / lastScale, centroid.position)
                lastScale = activeScale
            }
        }

        // --bench: the map moves every frame. "pan" glides at one zoom; "panzoom" also zooms in
        // and out; "pinch" zooms fast about a point off the middle, as two fingers do.
        FrameAnimation {
            running: root.window.bench && root.window.benchMode !== "drag" && map.styleLoaded
            property real t: 0
            onTriggered: {
                t += frameTime
                if (root.window.benchMode === "pinch") {
                    // Two zoom levels in and out at about three levels a second.
                    var zoom = root.window.startCamera.zoom + 2 * Math.asin(Math.sin(t * 2.25)) / (Math.PI / 2)
                    map.scale(Math.pow(2, zoom - map.zoomLevel), Qt.point(map.width * 0.4, map.height * 0.6))
                    return
                }
                var speed = 240 * frameTime
                map.pan(Qt.point(-speed * Math.cos(t * 0.3), -speed * Math.sin(t * 0.3)))
                if (root.window.benchMode !== "pan")
                    map.scale(Math.pow(2, 0.5 * frameTime * Math.cos(t * 0.8)), Qt.point(map.width / 2, map.height / 2))
            }
        }
    }


    ChartTools {
        view: root
        anchors.fill: parent
    }
    TimelineStrip {
        view: root
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
