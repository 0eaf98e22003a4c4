import QtQuick
import Navorin

// A button of the cards over the chart: a tap counts when the finger lifts inside.
Rectangle {
    id: button
    property alias text: label.text
    property alias ink: label.color
    property bool strong: false
    property int textSize: 16
    property int padding: 32
    signal clicked()
    width: label.implicitWidth + padding
    // A finger's width even on the boat's small screen.
    height: 48
    radius: 8
    Text { id: label; anchors.centerIn: parent; font.pixelSize: button.textSize; font.bold: button.strong; textFormat: Text.PlainText }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
