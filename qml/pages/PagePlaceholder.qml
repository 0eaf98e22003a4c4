import QtQuick
import Navorin

// A page of the window that is not built yet: it fills the stage and says so.
Rectangle {
    property string name: ""
    color: Theme.c("#eef2f5")
    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: parent.name + ": this page is not built yet."
        color: Theme.c("#5b6670")
        font.pixelSize: 20
        textFormat: Text.PlainText
    }
    // Taps and the wheel stay on the page.
    TapHandler {}
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
}
