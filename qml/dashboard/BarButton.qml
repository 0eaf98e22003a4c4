import QtQuick
import Navorin

// A word button of the dashboard page's bars and dialogs: outlined, or filled dark.
Rectangle {
    id: button
    property string text: ""
    property color ink: Theme.c("#1b1f24")
    property bool filled: false
    property bool active: true
    signal clicked()
    implicitWidth: label.implicitWidth + 36
    implicitHeight: 48
    width: implicitWidth
    height: implicitHeight
    radius: 8
    color: filled ? Theme.c("#1e2a33") : "transparent"
    border.width: filled ? 0 : 1.5
    border.color: ink
    opacity: active ? 1 : 0.4
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: 17
        color: button.filled ? Theme.c("#ffffff") : button.ink
    }
    // The press is taken even while inactive; only a release inside counts.
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: if (button.active) button.clicked() }
}
