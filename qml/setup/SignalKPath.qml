import QtQuick
import Navorin

// The exact Signal K paths a tile reads, for whoever wires up the boat's instruments.
Text {
    property var paths: []
    text: (paths || []).filter(function (p) { return p !== undefined && p !== null && String(p) !== "" }).join("\n")
    textFormat: Text.PlainText
    wrapMode: Text.WrapAnywhere
    font.pixelSize: 13
    font.family: Qt.platform.os === "windows" ? "Consolas" : "DejaVu Sans Mono"
    color: Theme.c("#5b6670")
}
