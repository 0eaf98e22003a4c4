import QtQuick
import Navorin

// The Storage page's notes and hints.
Text {
    width: parent ? parent.width : 0
    wrapMode: Text.WordWrap
    font.pixelSize: 15
    color: Theme.c("#5b6670")
    textFormat: Text.PlainText
}
