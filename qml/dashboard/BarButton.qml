import QtQuick
import Navorin

// A word button of the dashboard page's bars and dialogs: outlined, or filled dark. Inactive it
// is greyed, its words still readable, and a tap does nothing.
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
    // Inactive: a pale face or border and grey words, not a faded button.
    color: !filled ? "transparent" : active ? Theme.c("#1e2a33") : Theme.c("#e9edf0")
    border.width: filled && active ? 0 : 1.5
    border.color: active ? ink : Theme.c("#b7c0c8")
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: 17
        color: !button.active ? Theme.c("#4b555e") : button.filled ? Theme.c("#ffffff") : button.ink
    }
    // The press is taken even while inactive; only a release inside counts.
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: if (button.active) button.clicked() }
}
