import QtQuick
import Navorin

// "Add by address": a gateway or Signal K server whose address and port the user knows.
Rectangle {
    id: panel
    required property var page
    required property var conn
    readonly property var usualPorts: ({ "nmea0183": "10110", "nmea2000": "1457", "signalk": "3000" })
    readonly property var broadcastEntry: {
        var l = page.core.connectionList || []
        for (var i = 0; i < l.length; i++) if (typeof l[i].type === "string" && /_udp$/.test(l[i].type)) return l[i]
        return null
    }
    readonly property string broadcastFrom: {
        if (!broadcastEntry) return ""
        var s = page.statusOf(broadcastEntry.id)
        return s && s.address ? String(s.address).replace(/^udp from /, "") : ""
    }
    property alias addKind: addKind
    property alias addHost: addHost
    property alias addPort: addPort
    property alias addName: addName
    readonly property bool canAdd: addHost.text.trim() !== "" && addPort.text !== "" && Number(addPort.text) > 0
    visible: conn.unlocked && conn.adding
    height: visible ? col.implicitHeight + 28 : 0
    radius: 10
    color: Theme.c("#e9edf0")

    function open() {
        conn.adding = true
        addHost.text = broadcastFrom
        addName.text = ""
        addPort.text = "10110"
        addKind.kind = "nmea0183"
    }
    function add() {
        if (!canAdd) return
        var k = addKind.kind
        page.core.connectionAdd(addHost.text.trim(), Number(addPort.text), addName.text.trim(), k === "nmea0183" ? "" : k)
        conn.adding = false
    }

    Column {
        id: col
        x: 14; y: 14
        width: panel.width - 28
        spacing: 12
        Text { text: "Add by address"; font.pixelSize: 17; font.bold: true; color: Theme.c("#1b1f24") }
        Flow {
            id: addKind
            property string kind: "nmea0183"
            function choose(k) {
                if (addPort.text === "" || addPort.text === panel.usualPorts[kind]) addPort.text = panel.usualPorts[k]
                kind = k
            }
            width: col.width
            spacing: 8
            Repeater {
                model: [["nmea0183", "NMEA 0183 gateway"], ["nmea2000", "NMEA 2000 gateway"], ["signalk", "Signal K server"]]
                SettingChoiceButton {
                    required property var modelData
                    objectName: "kind-" + modelData[0]
                    text: modelData[1]
                    chosen: addKind.kind === modelData[0]
                    onClicked: addKind.choose(modelData[0])
                }
            }
        }
        Text {
            objectName: "addHelp"
            width: col.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.c("#5b6670")
            text: addKind.kind === "signalk"
                ? "A Signal K server on the boat, often a Raspberry Pi running OpenPlotter. Its address is the Pi's, such as 192.168.1.20 on the boat's own network, or a name like openplotter.local. The port is usually 3000. If the server asks, approve Tidelark on its own page, under Security, then Access Requests."
                : addKind.kind === "nmea2000"
                ? "A gateway on the boat's NMEA 2000 network, such as a Yacht Devices YDWG-02 or YDEN-02, sending over Wi-Fi or Ethernet. In the gateway's settings, set one of its servers to the RAW protocol; then type the gateway's address here, such as 192.168.4.1, and that server's port (1457 in its manual)."
                : panel.broadcastFrom !== "" && addHost.text.trim() === panel.broadcastFrom
                ? "Your broadcast connection hears " + panel.broadcastFrom + ", so its address is filled in: most gateways that broadcast also take a direct connection. The port is usually 10110; if nothing answers, check the gateway's manual."
                : "A multiplexer, Wi-Fi gateway or AIS transponder sending NMEA 0183 over Wi-Fi or Ethernet. Its address is in its manual or on its settings page, such as 192.168.1.100, and the port is usually 10110."
        }
        Row {
            spacing: 12
            SettingLabelledInput { id: addHost; objectName: "addHost"; width: 230; label: "Address" }
            // Five digits beside the keyboard button at its end.
            SettingLabelledInput { id: addPort; objectName: "addPort"; width: 140; label: "Port"; number: true }
        }
        SettingLabelledInput { id: addName; objectName: "addName"; width: Math.min(382, col.width); label: "Name (optional)" }
        Row {
            spacing: 12
            SettingTextButton { objectName: "addConfirm"; text: "Add"; enabled: panel.canAdd; onClicked: panel.add() }
            SettingTextButton { objectName: "addCancel"; text: "Cancel"; light: true; onClicked: panel.conn.adding = false }
        }
    }
}
