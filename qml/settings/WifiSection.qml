import QtQuick
import Navorin

// The device's own Wi-Fi: on or off, what it is on or joining, the networks nearby. Rows are
// updated in place so that the page stays still while the list refreshes every few seconds.
Column {
    id: wifiPage
    required property var page
    readonly property var core: page.core
    readonly property var w: core.wifi || ({})
    property alias networkModel: networkModel
    property alias details: wifiDetails
    visible: page.section === "wifi"
    spacing: 10

    ListModel { id: networkModel }
    function syncNetworks() {
        var list = w.enabled === true && Array.isArray(w.networks) ? w.networks : []
        for (var i = 0; i < list.length; i++) {
            var n = list[i]
            var r = { ssid: String(n.ssid), signal: Number(n.signal) || 0, security: n.security ? String(n.security) : "",
                      secure: n.secure === true, supported: n.supported === true, saved: n.saved === true, in_use: n.in_use === true }
            if (i < networkModel.count) networkModel.set(i, r)
            else networkModel.append(r)
        }
        if (networkModel.count > list.length) networkModel.remove(list.length, networkModel.count - list.length)
    }
    Component.onCompleted: syncNetworks()
    Connections { target: wifiPage.core; function onWifiChanged() { wifiPage.syncNetworks() } }

    Text {
        width: wifiPage.width
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.c("#5b6670")
        text: "Connect this plotter to a Wi-Fi network: your boat's router, a marina's, or your phone's hotspot. For downloading charts and receiving boat data over the network."
    }
    Row {
        spacing: 16
        Text { anchors.verticalCenter: parent.verticalCenter; text: "Wi-Fi"; font.pixelSize: 17; font.bold: true; color: Theme.c("#1b1f24") }
        SettingSwitch {
            objectName: "wifiSwitch"
            on: wifiPage.w.enabled === true
            onToggled: wifiPage.core.wifiEnable(!(wifiPage.w.enabled === true))
        }
    }
    Rectangle {
        objectName: "wifiStatus"
        readonly property bool failed: !!wifiPage.w.error
        visible: wifiPage.w.enabled === true
        width: wifiPage.width
        height: visible ? status.implicitHeight + 24 : 0
        radius: 10
        color: Theme.c(failed ? "#fdecea" : "#ffffff")
        border.width: 1
        border.color: Theme.c(failed ? "#d92d20" : "#22000000")
        Column {
            id: status
            x: 14
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "statusLine"
                width: status.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: Theme.c("#1b1f24")
                text: wifiPage.w.joining ? "Joining " + wifiPage.w.joining + "…"
                    : wifiPage.w.connected ? "Connected to " + wifiPage.w.connected : "Not connected"
            }
            Text {
                objectName: "errorLine"
                width: status.width
                visible: !!wifiPage.w.error
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.c("#1b1f24")
                text: wifiPage.w.error || ""
            }
            Text {
                id: wifiDetails
                property bool open: false
                width: status.width
                visible: !!wifiPage.w.detail
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: wifiPage.page.link
                text: open ? "Details: " + (wifiPage.w.detail || "") : "Details"
                // The words are small; the target around them takes a finger.
                MouseArea {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(parent.width, 48)
                    height: Math.max(parent.height, 48)
                    onClicked: wifiDetails.open = !wifiDetails.open
                }
            }
        }
    }
    Item {
        visible: wifiPage.w.enabled === true
        width: wifiPage.width
        height: visible ? 32 : 0
        Text { anchors.verticalCenter: parent.verticalCenter; text: "Networks nearby"; font.pixelSize: 17; font.bold: true; color: Theme.c("#1b1f24") }
        Text {
            objectName: "lookAgain"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 15
            text: wifiPage.w.scanning === true ? "Looking…" : "Look again"
            color: wifiPage.w.scanning === true ? Theme.c("#5b6670") : wifiPage.page.link
            // The words are small; the target around them takes a finger.
            MouseArea {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width, 48)
                height: Math.max(parent.height, 48)
                enabled: wifiPage.w.scanning !== true
                onClicked: wifiPage.core.wifiScan()
            }
        }
    }
    Text {
        visible: wifiPage.w.enabled === true && !(Array.isArray(wifiPage.w.networks) && wifiPage.w.networks.length > 0)
        text: "Looking for networks…"
        font.pixelSize: 15
        color: Theme.c("#5b6670")
    }
    Text {
        visible: wifiPage.w.enabled === false
        width: wifiPage.width
        wrapMode: Text.Wrap
        text: "Wi-Fi is off. Turn it on to see the networks nearby."
        font.pixelSize: 15
        color: Theme.c("#5b6670")
    }
    Repeater {
        id: rows
        model: networkModel
        Rectangle {
            id: row
            required property int index
            required property string ssid
            required property int signal
            required property string security
            required property bool secure
            required property bool supported
            required property bool saved
            required property bool in_use
            readonly property var n: ({ ssid: ssid, signal: signal, security: security, secure: secure,
                                        supported: supported, saved: saved, in_use: in_use })
            readonly property bool open: wifiPage.page.openSsid === ssid
            readonly property string note: { void wifiPage.w; return wifiPage.page.wifiNote(n) }
            objectName: "network-" + index
            width: wifiPage.width
            height: rowCol.implicitHeight + 20
            radius: 10
            color: Theme.c("#ffffff")
            border.width: in_use ? 2 : 1
            border.color: in_use ? Theme.keep("#ea580c") : Theme.c("#22000000")
            opacity: supported ? 1 : 0.55
            TapHandler { onTapped: wifiPage.page.chooseNetwork(row.n) }
            Column {
                id: rowCol
                x: 14
                width: row.width - 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Row {
                    spacing: 14
                    SettingWifiBars { anchors.verticalCenter: parent.verticalCenter; strength: row.signal }
                    Column {
                        width: rowCol.width - 33 - 14 - 14 - 16
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "name"
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            font.pixelSize: 17
                            font.bold: row.in_use
                            color: Theme.c("#1b1f24")
                            text: row.ssid
                        }
                        Text {
                            objectName: "note"
                            width: parent.width
                            visible: row.note !== ""
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Theme.c("#5b6670")
                            text: row.note
                        }
                    }
                    SettingLockIcon { visible: row.secure; anchors.verticalCenter: parent.verticalCenter }
                }
                Row {
                    visible: row.open
                    spacing: 12
                    SettingTextButton {
                        objectName: "join"
                        visible: !row.in_use
                        text: "Join"
                        onClicked: { wifiPage.page.openSsid = ""; wifiPage.core.wifiConnect(row.ssid, "") }
                    }
                    SettingTextButton {
                        objectName: "forget"
                        text: "Forget"
                        light: true
                        onClicked: { wifiPage.page.openSsid = ""; wifiPage.core.wifiForget(row.ssid) }
                    }
                }
            }
        }
    }
}
