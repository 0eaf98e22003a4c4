import QtQuick
import Navorin

// A number set by a slider in whole steps or typed in a box, between `low` and `high`.
Item {
    id: level
    property real value: 0
    property real low: 0
    property real high: 100
    property real step: 1
    property string unit: ""
    signal edited(real value)
    width: parent ? parent.width : 300
    height: 48
    function snapped(v) {
        var n = Math.round((v - low) / step) * step + low
        return Math.max(low, Math.min(high, n))
    }
    function offer(v) { if (v !== value) edited(v) }
    readonly property real shownValue: Math.max(low, Math.min(high, value))
    Item {
        id: track
        x: 14
        width: level.width - box.width - unitText.width - 48
        height: parent.height
        Rectangle { width: parent.width; height: 6; radius: 3; anchors.verticalCenter: parent.verticalCenter; color: Theme.c("#d5dbe0") }
        Rectangle {
            width: (level.shownValue - level.low) / Math.max(1e-9, level.high - level.low) * parent.width
            height: 6; radius: 3; anchors.verticalCenter: parent.verticalCenter; color: Theme.keep("#ea580c")
        }
        Rectangle {
            width: 28; height: 28; radius: 14
            anchors.verticalCenter: parent.verticalCenter
            x: (level.shownValue - level.low) / Math.max(1e-9, level.high - level.low) * parent.width - 14
            color: Theme.keep("#ffffff"); border.color: Theme.c("#8c96a0")
        }
        function at(x) { return level.snapped(level.low + Math.max(0, Math.min(1, x / width)) * (level.high - level.low)) }
        DragHandler {
            target: null
            xAxis.enabled: true; yAxis.enabled: false
            onCentroidChanged: if (active) level.offer(track.at(centroid.position.x))
        }
        TapHandler { onTapped: (p) => level.offer(track.at(p.position.x)) }
    }
    NumberField {
        id: box
        objectName: "levelBox"
        anchors.right: unitText.left; anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        low: level.low; high: level.high
        value: level.shownValue
        onCommitted: (v) => level.offer(v)
    }
    Text {
        id: unitText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(24, implicitWidth)
        text: level.unit
        font.pixelSize: 16; color: Theme.c("#5b6670")
    }
    property alias box: box
}
