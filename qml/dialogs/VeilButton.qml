import QtQuick
import Navorin

// A button of the blocking layers: filled blue, or white with a blue border. A tap counts only
// when released inside it.
Rectangle {
    id: button
    property alias text: label.text
    property alias label: label
    property bool filled: true
    readonly property string blue: Theme.keep("#1d4ed8")
    signal clicked()

    width: label.implicitWidth + 40
    height: 52
    radius: 10
    color: filled ? blue : Theme.c("#ffffff")
    border.width: filled ? 0 : 2
    border.color: blue
    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 18
        font.bold: true
        color: button.readableOn(button.filled ? Theme.keep("#ffffff") : button.blue, button.color)
    }
    // The palettes dim the fill and the words each their own way (at night the kept white comes
    // out too dark on the kept blue): the words are moved, hue kept, lighter or else darker,
    // until they stand 5.5:1 against the fill (4.5:1 with room for the glyphs' edges).
    function readableOn(words, ground) {
        var col = Qt.color(words), g = Qt.color(ground)
        if (Theme.contrast(col, g) >= 5.5) return col
        var h = Math.max(0, col.hslHue), s = col.hslSaturation
        var first = Theme.luminance(col) >= Theme.luminance(g) ? 1 : -1
        for (var turn = 0; turn < 2; ++turn) {
            var dir = turn === 0 ? first : -first
            for (var l = col.hslLightness; l >= 0 && l <= 1; l += 0.03 * dir) {
                var moved = Qt.hsla(h, s, l, 1)
                if (Theme.contrast(moved, g) >= 5.5) return moved
            }
        }
        return Theme.luminance(g) > 0.18 ? Qt.color("#000000") : Qt.color("#ffffff")
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
