import QtQuick
import Navorin

// The explanation panel's button: outlined, or filled with the route's blue when primary, with
// the add-route-point sign before the label when marked.
Rectangle {
    id: button
    property alias text: label.text
    property bool primary: false
    property bool mark: false
    readonly property string ink: Theme.keep("#1d4ed8")
    // The fill is dimmed at dusk and night, and the kept white with it: the words take whichever
    // of the palette's light and dark inks stands out most against the fill.
    readonly property color onFill: {
        if (Theme.palette === "day") return "#ffffff"
        return Theme.mostReadable(ink, [Theme.keep("#ffffff"), Theme.c("#1b1f24"), Theme.c("#ffffff")])
    }
    signal clicked()

    width: label.implicitWidth + 28 + (mark ? 34 : 0)
    height: 48
    radius: 8
    color: primary ? ink : "transparent"
    border.width: primary ? 0 : 1.5
    border.color: Theme.c("#8c96a0")

    AddMark {
        visible: button.mark
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 26
        ink: button.ink
    }
    Text {
        id: label
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 15
        font.bold: true
        color: button.primary ? button.onFill : Theme.c("#1b1f24")
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
