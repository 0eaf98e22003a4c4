import QtQuick
import "../js/Cards.js" as Cards

// The own boat drawn on the screen: its arrow (or a circle before any direction is known),
// the course line to beyond the chart's edge, and the 6-minute dot.
Item {
    id: ship
    required property var view
    readonly property var window: view.window
    readonly property var core: window.core
    clip: true
    readonly property bool onScreen: window.shipOnScreen !== undefined ? !!window.shipOnScreen : !!(core && core.hasPosition && !window.bench)
    visible: onScreen && view.overlaysShown

    function angleOrZero(a) { return window.angleOrZero ? window.angleOrZero(a) : (isNaN(a) ? 0 : a) }
    // Hidden, it does not follow the boat and the map.
    readonly property real cx: visible ? view.boatScreenPoint.x : 0
    readonly property real cy: visible ? view.boatScreenPoint.y : 0
    readonly property bool smoothed: view.courseUp && !isNaN(view.shownCourse)
    readonly property real course: angleOrZero((smoothed ? view.shownCourse : core.cogDeg) - view.mapBearing)
    readonly property real arrow: angleOrZero((core.orientationSource !== "heading" && smoothed ? view.shownCourse : core.orientationDeg) - view.mapBearing)
    readonly property real lineLength: Math.hypot(Math.max(cx, width - cx), Math.max(cy, height - cy)) + 10
    function fileUrl(p) { return Cards.fileUrl(p) }

    Rectangle {
        id: courseLine
        visible: ship.core && !isNaN(ship.core.cogDeg)
        x: ship.cx - 1.5
        y: ship.cy - height
        width: 3
        height: ship.lineLength
        color: ship.view.keep("#e0201b")
        antialiasing: true
        transform: Rotation { origin.x: 1.5; origin.y: courseLine.height; angle: ship.course }
        Rectangle {
            id: markDot
            visible: ship.view.markPixels > 16
            width: 11
            height: 11
            radius: 5.5
            x: 1.5 - 5.5
            y: courseLine.height - ship.view.markPixels - 5.5
            color: ship.view.keep("#e0201b")
        }
    }
    property alias courseLine: courseLine
    property alias markDot: markDot
    property alias boatArrow: boatArrow
    property alias boatCircle: boatCircle

    Image {
        id: boatArrow
        visible: ship.core && ship.core.orientationSource !== ""
        source: ship.fileUrl(ship.core && ship.core.positionStale ? ship.window.boatIconStale : ship.window.boatIcon)
        x: ship.cx - 16
        y: ship.cy - 16
        width: 32
        height: 32
        sourceSize: Qt.size(64, 64)
        rotation: ship.arrow
        opacity: ship.core && ship.core.orientationUncertain ? 0.55 : 1
        smooth: true
    }
    Rectangle {
        id: boatCircle
        visible: ship.core && ship.core.orientationSource === ""
        x: ship.cx - 12
        y: ship.cy - 12
        width: 24
        height: 24
        radius: 12
        color: ship.view.keep(ship.core && ship.core.positionStale ? "#8a8f98" : "#e0201b")
        border.width: 3
        border.color: ship.view.c("#ffffff")
    }
}
