import QtQuick
import Navorin

// A page of the window that is not built yet: it fills its place and says so. It takes what
// the real page will be given (the window, or the core and the window), so that the page drops
// in where it stands.
Rectangle {
    id: page
    property string name: ""
    property var window: null
    property var core: null
    property var app: null
    signal openCharts()
    color: Theme.c("#eef2f5")
    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.name + ": this page is not built yet."
        color: Theme.c("#5b6670")
        font.pixelSize: 20
        textFormat: Text.PlainText
    }
    // Taps and the wheel stay on the page.
    TapHandler {}
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
}
