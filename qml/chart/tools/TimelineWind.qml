import QtQuick
import QtQuick.Shapes
import "../../js/TimeBarRules.js" as TL

// The wind on the timeline: the forecast's own times, and a band of the wind map's colours
// along the trip with arrows for how the wind blows across the boat.
Item {
    id: wind

    required property Item strip
    readonly property real mid: strip.markMid
    property alias pieces: pieces
    property alias arrows: arrows
    property alias times: times

    Repeater {
        id: times
        model: wind.strip.windTimes
        delegate: Item {
            required property var modelData
            readonly property real at: wind.strip.xOf(modelData)
            x: at
            height: wind.height
            visible: at > -6 && at < wind.width + 6
            Rectangle { x: -0.5; width: 1; height: parent.height; opacity: 0.25; color: wind.strip.keep("#1d4f91") }
            Rectangle { x: -4; y: 22; width: 8; height: 8; radius: 4; color: wind.strip.keep("#1d4f91") }
        }
    }

    Repeater {
        id: pieces
        model: wind.strip.windPieces
        delegate: Rectangle {
            required property var modelData
            x: wind.strip.xOf(modelData.t0 + wind.strip.tripShift)
            y: wind.mid - 6
            width: (modelData.t1 - modelData.t0) / 3600 * wind.strip.pixelsPerHour + 0.5
            height: 12
            visible: x < wind.width && x + width > 0
            color: modelData.c
        }
    }

    Repeater {
        id: arrows
        model: wind.strip.windArrows
        delegate: Shape {
            required property var modelData
            readonly property var heading: modelData.w ? modelData.w.heading : null
            x: wind.strip.xOf(modelData.t + wind.strip.tripShift) - 8
            y: wind.mid - 6 - 2
            width: 16
            height: 16
            visible: heading !== null && heading !== undefined && x + 16 > 0 && x < wind.width
            rotation: visible ? TL.arrowTurn(modelData.w.from, heading) : 0
            layer.enabled: visible
            layer.samples: 4
            ShapePath {
                strokeWidth: 4
                strokeColor: wind.strip.c("#ffffff")
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 8; startY: 14
                PathLine { x: 8; y: 5 }
            }
            ShapePath {
                strokeWidth: 1.8
                strokeColor: wind.strip.c("#1b1f24")
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 8; startY: 14
                PathLine { x: 8; y: 5 }
            }
            ShapePath {
                strokeWidth: 1
                strokeColor: wind.strip.c("#ffffff")
                fillColor: wind.strip.c("#1b1f24")
                startX: 8; startY: 1
                PathLine { x: 12; y: 7 }
                PathLine { x: 4; y: 7 }
                PathLine { x: 8; y: 1 }
            }
        }
    }
}
