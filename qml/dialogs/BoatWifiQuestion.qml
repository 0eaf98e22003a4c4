import QtQuick
import Navorin

// Asked once per boat, after the first-run notice: is the Wi-Fi the device is on the boat's own
// network? Network data is only taken there. It goes when the answer comes back from the core.
BlockingVeil {
    id: ask
    required property var app
    readonly property var core: app.core
    readonly property var net: core && core.network ? core.network : ({})
    readonly property string here: net.wifi && net.wifi.length > 0 ? String(net.wifi[0]) : ""
    readonly property var settings: core && core.settings ? core.settings : ({})
    objectName: "boatWifiAsk"
    parent: app.contentItem
    readonly property bool noticeAccepted: app.setting("app.notice_accepted") === true
    readonly property bool asked: app.setting("connections.boat_wifi_asked") === true
    visible: !!core && core.settingsReady && noticeAccepted && !asked && here !== "" && !net.boat_wifi
             && !app.bench && !app.scripted
    column.objectName: "boatWifiColumn"

    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Are you on your boat network now?"
        font.pixelSize: 24
        font.bold: true
        color: Theme.c("#1b1f24")
    }
    Text {
        objectName: "boatWifiBody"
        width: parent.width
        wrapMode: Text.WordWrap
        lineHeight: 1.25
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        // The network's name comes from outside: never markup.
        textFormat: Text.PlainText
        text: "This plotter is on \u201c" + ask.here + "\u201d.\n\n"
              + "Boat data from the network, such as from your boat's instruments, is only received on your boat network, "
              + "so other networks, like a marina's, can't send this plotter data. You can change this later in Settings \u2192 Connections."
    }
    Row {
        anchors.right: parent.right
        spacing: 12
        VeilButton {
            objectName: "boatWifiNoButton"
            filled: false
            text: "No"
            label.objectName: "boatWifiNo"
            onClicked: ask.core.setSetting("connections.boat_wifi_asked", true)
        }
        VeilButton {
            objectName: "boatWifiYesButton"
            text: "Yes, this is my boat network"
            label.objectName: "boatWifiYes"
            onClicked: ask.core.boatWifiTrust()
        }
    }
}
