import QtQuick
import Navorin

// The strength of a GPS fix: three bars coloured by level, and the satellites in words.
Row {
    id: sb
    property string level: "none"
    property var satellites: undefined
    property int textSize: 15
    property color textColour: Theme.c("#1b1f24")
    // What the bars stand on, so that the lit ones stand out 3:1 (with room for their edges)
    // when the palette dims them.
    property color ground: Theme.c("#ffffff")
    readonly property int lit: level === "good" ? 3 : level === "fair" ? 2 : level === "weak" ? 1 : 0
    readonly property color litColour: Theme.readableOn(Theme.keep(level === "good" ? "#2f9e44" : level === "fair" ? "#e0a100" : "#d92d20"),
                                                        ground, 3.3)
    readonly property string text: level === "none" ? "No GPS fix"
        : satellites === undefined || satellites === null ? (level === "weak" ? "Weak GPS signal" : "GPS fix")
        : satellites === 1 ? "1 satellite"
        : String(satellites) + " satellites"
    spacing: 8
    Item {
        // Bars, not words: the screen check judges them as a mark while one is lit.
        readonly property bool drawing: sb.lit > 0
        width: 3 * 6 + 2 * 3
        height: 17
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: index * 9
                width: 6
                height: 7 + 5 * index
                y: 17 - height
                radius: 1.5
                color: index < sb.lit ? sb.litColour : Theme.c("#c3cbd2")
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: sb.text
        textFormat: Text.PlainText
        font.pixelSize: sb.textSize
        color: sb.textColour
    }
}
