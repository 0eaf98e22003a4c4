import QtQuick
import Navorin

// GPS signal bars: four bars lit by the level.
Row {
    property string level: "none"
    property var satellites: undefined
    readonly property int lit: ({ none: 0, weak: 1, fair: 2, good: 4 })[level] || 0
    spacing: 3
    Repeater {
        model: 4
        Rectangle {
            required property int index
            width: 6; height: 6 + 4 * index
            anchors.bottom: parent ? parent.bottom : undefined
            radius: 1
            color: index < parent.lit ? Theme.keep("#2f9e44") : Theme.c("#c3cbd2")
        }
    }
    Text {
        text: parent.satellites !== undefined && parent.satellites !== null ? "  " + parent.satellites + " satellites" : ""
        font.pixelSize: 13
        color: Theme.c("#5b6670")
    }
}
