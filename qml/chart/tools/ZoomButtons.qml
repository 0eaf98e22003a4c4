import QtQuick
import Navorin
import "../../js/MapTools.js" as MT

// "+" above "−" on the chart's right edge, for gloves and spray where pinching fails.
Column {
    id: zoom

    required property Item view
    readonly property var window: view.window
    property real chartHeight: 0
    property alias plus: plus
    property alias minus: minus

    spacing: 12
    visible: !!view.overlaysShown && chartHeight >= 340 && view.showZoomButtons !== false
             && !(window && window.bench)

    // Set at once, not animated, so the map's coordinate and zoom are true at every moment.
    function step(by) {
        var m = view.map
        if (!m) return
        m.zoomLevel = MT.zoomStep(m.zoomLevel, by, MT.num(view.minZoom, 1))
    }

    MapButton {
        id: plus
        onTapped: zoom.step(1)
        Rectangle { anchors.centerIn: parent; width: 22; height: 3; radius: 1.5; color: plus.ink }
        Rectangle { anchors.centerIn: parent; width: 3; height: 22; radius: 1.5; color: plus.ink }
    }
    MapButton {
        id: minus
        onTapped: zoom.step(-1)
        Rectangle { anchors.centerIn: parent; width: 22; height: 3; radius: 1.5; color: minus.ink }
    }
}
