import QtQuick

// A round-ended button of the timeline strip; a tap counts when released on it.
Item {
    id: button

    required property Item strip
    property string glyph
    property bool filled: false
    signal tapped()

    readonly property real glyphWidth: label.implicitWidth
    width: Math.max(48, glyphWidth + 28)
    height: 48

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(32, button.glyphWidth + 20)
        height: 32
        radius: 16
        color: button.filled ? button.strip.c("#1e2a33") : area.pressed ? button.strip.c("#e3e8ec") : button.strip.c("#ffffff")
        border.width: button.filled ? 0 : 1.5
        border.color: button.strip.c("#5b6670")
        Text {
            id: label
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: button.glyph === "▶" ? 1 : 0
            text: button.glyph
            font.pixelSize: button.glyph === "■" ? 13 : button.glyph.length > 2 ? 14 : 16
            font.bold: button.glyph.length > 2
            font.letterSpacing: button.glyph === "▶▶" ? -3 : 0
            color: button.filled ? button.strip.c("#ffffff") : button.strip.c("#1b1f24")
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        onClicked: button.tapped()
    }
}
