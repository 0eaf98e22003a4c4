import QtQuick
import Navorin

// Every button of the chart manager: outlined in its tone, or filled when primary; grey and
// deaf to taps when disabled. A long label shrinks to fit.
Rectangle {
    id: button
    property string text: ""
    property bool primary: false
    property bool danger: false
    readonly property color tone: danger ? Theme.c("#b42318") : Theme.keep("#ea580c")
    // Filled, a deeper shade of the tone, kept as the palette dims it: white words read on it by
    // day, light red ones at night.
    readonly property color fill: danger ? Theme.keep("#b42318") : Theme.keep("#c2410c")
    // The outline's orange is too light for words of 16 px: they take a darker one by day, and
    // at dusk and night one lightened until it reads on the dark ground.
    readonly property color ink: danger ? tone : Theme.at("#b93a0a", Theme.palette, true)
    signal clicked()
    implicitWidth: label.implicitWidth + 32
    implicitHeight: 48
    radius: 8
    border.width: 2
    color: !enabled ? Theme.c("#e4e8eb") : primary ? fill : "transparent"
    border.color: !enabled || primary ? "transparent" : tone
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 16)
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 16
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 11
        elide: Text.ElideRight  // past the smallest size: a chart's long title
        color: !button.enabled ? Theme.c("#5b6670") : button.primary ? Theme.onFill(button.fill) : button.ink
        textFormat: Text.PlainText
    }
    readonly property alias label: label
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: button.clicked() }
}
