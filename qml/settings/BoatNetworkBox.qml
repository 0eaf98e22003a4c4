import QtQuick
import Navorin

// Which Wi-Fi the plotter is on and whether it is the boat's; network data is taken only there.
Rectangle {
    id: box
    required property var page
    required property var conn
    readonly property string boat: conn.net.boat_wifi ? String(conn.net.boat_wifi) : ""
    visible: conn.here !== ""
    height: visible ? lines.implicitHeight + 24 : 0
    radius: 10
    color: Theme.c(conn.unlocked ? "#ffffff" : "#fff6dd")
    border.width: 1
    border.color: Theme.c(conn.unlocked ? "#22000000" : "#e0a100")
    Column {
        id: lines
        x: 14
        width: box.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            objectName: "boxTitle"
            width: lines.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            color: Theme.c("#1b1f24")
            text: box.conn.unlocked ? "On your boat network, “" + box.conn.here + "”"
                : box.boat !== "" ? "“" + box.conn.here + "” isn't your boat network"
                : "No boat network yet"
        }
        Text {
            objectName: "boxNote"
            width: lines.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            text: box.conn.unlocked ? "Boat data from the network is received here, and only on this network."
                : (box.boat !== "" ? "Your boat network is “" + box.boat + "”. " : "")
                  + "Connections can only be set up and used on your boat network, so other networks, like a marina's, can't send this plotter data."
        }
        SettingTextButton {
            objectName: "makeBoatNetwork"
            visible: !box.conn.unlocked
            text: "Make “" + box.conn.here + "” my boat network"
            onClicked: box.page.core.boatWifiTrust()
        }
        Text {
            objectName: "wrongNetwork"
            visible: box.conn.net.trusted === true
            text: "Wrong network?"
            font.pixelSize: 14
            color: box.page.link
            // The words are small; the target around them takes a finger.
            MouseArea {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width, 48)
                height: Math.max(parent.height, 48)
                onClicked: box.page.wrongNetwork.opened = true
            }
        }
    }
}
