import QtQuick
import QtQuick.Shapes
import Navorin

// The look-ahead corridor from the boat along its course, and a ring on each hazard in it.
Item {
    id: da
    required property var view
    readonly property var window: view.window
    readonly property var core: window.core
    readonly property var ahead: window.ahead || ({})
    readonly property bool shown: !!window.aheadShown && !view.backdrop
    readonly property bool alert: !!window.aheadAlert
    readonly property var hazards: shown && ahead.hazards ? ahead.hazards : []
    anchors.fill: parent
    clip: true
    visible: shown

    Item {
        id: corridor
        // Hidden (no look-ahead, mostly), the corridor does not follow the boat and the map.
        readonly property real mpp: !da.shown ? 1 : da.core && da.core.hasPosition ? da.view.metresPerPixel(da.core.latitude) : da.view.metresPerPixel(0)
        readonly property real lengthPx: (da.ahead.length_m || 0) / mpp
        readonly property real widthPx: 2 * (da.ahead.half_width_m || 0) / mpp
        readonly property point boat: da.shown ? da.view.boatScreenPoint : Qt.point(0, 0)
        readonly property bool onScreen: da.window.shipOnScreen !== undefined ? !!da.window.shipOnScreen : false
        readonly property real angle: {
            if (onScreen)
                return da.view.shipOverlay.course
            var a = da.core.cogDeg - da.view.mapBearing
            return isNaN(a) ? 0 : a
        }
        visible: da.core && !isNaN(da.core.cogDeg)
        x: boat.x - widthPx / 2
        y: boat.y - lengthPx
        width: widthPx
        height: lengthPx
        transform: Rotation { origin.x: corridor.widthPx / 2; origin.y: corridor.lengthPx; angle: corridor.angle }
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: da.alert ? da.view.keep("#ccd92d20") : da.view.c("#998a9aa8")
                fillColor: da.alert ? da.view.keep("#26d92d20") : da.view.c("#148a9aa8")
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                dashPattern: [4, 4]
                startX: 0; startY: corridor.lengthPx
                PathLine { x: 0; y: 0 }
                PathLine { x: corridor.widthPx; y: 0 }
                PathLine { x: corridor.widthPx; y: corridor.lengthPx }
                PathLine { x: 0; y: corridor.lengthPx }
            }
        }
    }
    property alias corridor: corridor
    property alias rings: rings

    Repeater {
        id: rings
        model: da.hazards
        delegate: Item {
            id: ring
            required property var modelData
            required property int index
            readonly property point at: {
                da.view.map.coordinate; da.view.map.zoomLevel; da.view.mapBearing
                return da.view.latLonToScreen(modelData.lat, modelData.lon)
            }
            readonly property bool acked: !!modelData.acked
            readonly property real size: acked ? 30 : 38
            x: at.x - size / 2
            y: at.y - size / 2
            width: size
            height: size
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: ring.acked ? 2 : 4
                border.color: da.view.keep("#d92d20")
            }
            Rectangle {
                visible: ring.index === 0
                width: countText.implicitWidth + 12
                height: countText.implicitHeight + 4
                radius: 4
                x: (ring.width - width) / 2
                y: -3 - height
                color: da.view.keep("#d92d20")
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: da.window.countdown ? da.window.countdown(ring.modelData.seconds || 0) : ""
                    font.pixelSize: 15
                    font.bold: true
                    color: Theme.readableOn(da.view.keep("#ffffff"), parent.color, 5)
                    textFormat: Text.PlainText
                }
            }
        }
    }

    // Out of sight this leaves the window; its shapes come back whole.
    ShapeRenewal {}
}
