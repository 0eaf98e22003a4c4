import QtQuick
import Navorin

// The trip on the timeline: route points at their arrivals, the grip that moves the leave
// time, and the close passes of other ships.
Item {
    id: route

    required property Item strip
    readonly property var app: strip.app
    readonly property color routeColour: app ? app.routeColour : "transparent"
    readonly property int selectedWp: app ? app.selectedWp : -1
    readonly property real mid: strip.markMid
    readonly property real firstX: strip.firstPoint >= 0
                                   ? strip.xOf(strip.arrivals[strip.firstPoint] + strip.tripShift) : 0
    readonly property bool gripShown: strip.firstPoint >= 0 && strip.plan.movable === true
    property alias points: points
    property alias passMarks: passMarks
    property alias grip: grip
    property alias gripDrag: gripDrag

    // The bar from the grip to the first point.
    Rectangle {
        visible: route.gripShown
        x: route.firstX - 14
        y: route.mid - 2
        width: 14
        height: 4
        color: route.routeColour
    }

    Repeater {
        id: points
        model: route.strip.arrivals.length
        delegate: Item {
            id: point
            required property int index
            readonly property var arrival: route.strip.arrivals[index]
            readonly property bool selected: route.selectedWp === index
            objectName: "point" + index
            visible: !!route.strip.drawn[index]
            width: 44
            height: 44
            x: (visible ? route.strip.xOf(arrival + route.strip.tripShift) : 0) - 22
            y: route.mid - 22
            Rectangle {
                anchors.centerIn: parent
                width: 28; height: 28; radius: 14
                color: route.routeColour
                border.width: point.selected ? 3 : 2.5
                border.color: point.selected ? route.strip.keep("#1b1f24") : route.strip.keep("#ffffff")
                Text {
                    anchors.centerIn: parent
                    text: String(point.index + 1)
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.readableOn(route.strip.keep("#ffffff"), parent.color, 5)
                    textFormat: Text.PlainText
                }
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onClicked: route.app.timelinePick(point.index)
            }
        }
    }

    Repeater {
        id: passMarks
        model: route.strip.passes
        delegate: Item {
            id: pass
            required property var modelData
            readonly property color ink: modelData.alarm ? route.strip.keep("#d92d20") : route.strip.keep("#138a3d")
            objectName: "pass" + modelData.mmsi
            x: route.strip.xOf(modelData.at) - 22
            width: 44
            height: route.height
            Rectangle { x: 21; width: 2; height: parent.height; opacity: 0.6; color: pass.ink }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 2
                text: "▲"
                font.pixelSize: 16
                color: pass.ink
                style: Text.Outline
                styleColor: route.strip.c("#ffffff")
                textFormat: Text.PlainText
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onClicked: {
                    // Read before the time moves: moving it rebuilds the marks.
                    var mmsi = pass.modelData.mmsi, at = pass.modelData.at
                    route.strip.stopFling()
                    route.app.showShip(mmsi)
                    route.app.setTimeOffset(Math.max(0, at - route.app.clockNow / 1000))
                }
            }
        }
    }

    // Generous: a touch may land away from where the finger aims.
    Item {
        id: grip
        visible: route.gripShown
        width: 52
        height: 60
        x: route.firstX - 14 - width
        y: route.mid - height / 2
        Rectangle {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 28
            radius: 5
            color: route.routeColour
            border.width: 2
            border.color: route.strip.keep("#ffffff")
            Row {
                anchors.centerIn: parent
                spacing: 2
                Rectangle { width: 1.5; height: 12; color: route.strip.keep("#ffffff") }
                Rectangle { width: 1.5; height: 12; color: route.strip.keep("#ffffff") }
            }
        }
        DragHandler {
            id: gripDrag
            target: null
            yAxis.enabled: false
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            // Worked out at each event: a binding might not have caught up yet.
            function trackX() { return route.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y).x }
            onActiveChanged: {
                if (active) route.strip.gripStart(trackX())
                else route.strip.gripRelease()
            }
            onCentroidChanged: if (active) route.strip.gripMove(trackX())
        }
    }
}
