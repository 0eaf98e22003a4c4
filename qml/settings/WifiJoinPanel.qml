import QtQuick
import Navorin

// The password of a network to join, at the top of the page above the on-screen keyboard.
// The password lives only in its input, which is emptied whenever the panel opens or closes
// and as soon as it has been sent.
Rectangle {
    id: joinPanel
    required property var page
    readonly property bool shown: page.joinSsid !== ""
    property alias password: password
    property alias showPassword: showPassword
    visible: shown
    color: Theme.keep("#66000000")
    onShownChanged: {
        password.text = ""
        showPassword.on = false
        if (shown) password.forceActiveFocus()
    }
    function join() {
        if (password.text.length < 8) return
        var ssid = page.joinSsid
        var typed = password.text
        password.text = ""
        page.core.wifiConnect(ssid, typed)
        page.joinSsid = ""
    }
    MouseArea { anchors.fill: parent; onWheel: (w) => w.accepted = true }
    Rectangle {
        y: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(520, joinPanel.width - 32)
        height: col.implicitHeight + 40
        radius: 12
        color: Theme.c("#ffffff")
        Column {
            id: col
            x: 20; y: 20
            width: parent.width - 40
            spacing: 14
            Text {
                objectName: "joinTitle"
                width: col.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                color: Theme.c("#1b1f24")
                text: "Join “" + joinPanel.page.joinSsid + "”"
            }
            Text {
                width: col.width
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.c("#5b6670")
                text: "Type the network's password. It's kept on this plotter, so you only type it once."
            }
            Rectangle {
                width: col.width
                height: 50
                radius: 8
                color: Theme.c("#ffffff")
                border.width: password.activeFocus ? 2 : 1
                border.color: Theme.keep(password.activeFocus ? "#ea580c" : "#1e2a33")
                TextInput {
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.selectedText
                    id: password
                    property string doneText: "Join"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    font.pixelSize: 19
                    color: Theme.c("#1b1f24")
                    echoMode: showPassword.on ? TextInput.Normal : TextInput.Password
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    onAccepted: joinPanel.join()
                }
            }
            Row {
                spacing: 12
                SettingSwitch { id: showPassword; onToggled: on = !on }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Show password"; font.pixelSize: 15; color: Theme.c("#1b1f24") }
            }
            Text {
                objectName: "hint"
                visible: password.text.length > 0 && password.text.length < 8
                text: "A Wi-Fi password has at least 8 characters."
                font.pixelSize: 13
                color: Theme.c("#5b6670")
            }
            Row {
                spacing: 12
                SettingTextButton { objectName: "joinButton"; text: "Join"; enabled: password.text.length >= 8; onClicked: joinPanel.join() }
                SettingTextButton { objectName: "joinCancel"; text: "Cancel"; light: true; onClicked: joinPanel.page.joinSsid = "" }
            }
        }
    }
}
