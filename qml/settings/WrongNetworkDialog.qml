import QtQuick
import Navorin

// "Wrong network?": forgets the boat network after the user says so.
Rectangle {
    id: dlg
    required property var page
    property bool opened: false
    readonly property string boat: page.core.network && page.core.network.boat_wifi ? String(page.core.network.boat_wifi) : ""
    visible: opened
    color: Theme.keep("#66000000")
    MouseArea { anchors.fill: parent; onWheel: (w) => w.accepted = true }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(520, dlg.width - 32)
        height: col.implicitHeight + 40
        radius: 12
        color: Theme.c("#ffffff")
        Column {
            id: col
            x: 20; y: 20
            width: parent.width - 40
            spacing: 14
            Text {
                width: col.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                color: Theme.c("#1b1f24")
                text: "Is “" + dlg.boat + "” the wrong network?"
            }
            Text {
                width: col.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 15
                lineHeight: 1.2
                color: Theme.c("#1b1f24")
                text: "The “" + dlg.boat + "” Wi-Fi is currently set as your boat network. If this is incorrect, then disconnect it."
            }
            Column {
                width: col.width
                spacing: 2
                Text { text: "Disconnect"; font.pixelSize: 15; font.bold: true; color: Theme.c("#1b1f24") }
                Text {
                    width: col.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Theme.c("#5b6670")
                    text: "Connections to devices on the network stop, and wait until you make a network your boat network again. Your connections are kept, and a GPS plugged in by USB keeps working."
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                SettingTextButton { objectName: "cancel"; text: "Cancel"; light: true; onClicked: dlg.opened = false }
                SettingTextButton {
                    objectName: "disconnect"
                    text: "Disconnect"
                    onClicked: { dlg.page.core.resetSetting("connections.boat_wifi"); dlg.opened = false }
                }
            }
        }
    }
}
