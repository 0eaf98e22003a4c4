import QtQuick
import Navorin

// The Storage page's outlined text button.
Rectangle {
    id: button
    property alias text: label.text
    property color ink: Theme.c("#1b1f24")
    signal clicked()

    width: label.implicitWidth + 36
    height: 44
    radius: 8
    color: tap.pressed ? Theme.c("#1a000000") : "transparent"
    border.width: 1.5
    border.color: ink
    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 16
        color: button.ink
        textFormat: Text.PlainText
    }
    TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
