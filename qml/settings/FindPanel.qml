import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// "Find connections": what answered on the network, each with its own Add.
Rectangle {
    id: panel
    required property var page
    required property var conn
    readonly property var find: page.core.finding || ({})
    readonly property var found: Array.isArray(find.found) ? find.found : []
    visible: conn.unlocked && conn.finding
    height: visible ? col.implicitHeight + 28 : 0
    radius: 10
    color: Theme.c("#e9edf0")

    function kindName(r) {
        if (r.kind === "signalk") return "Signal K server"
        if (r.kind === "nmea2000" || r.nmea2000 === true) return "NMEA 2000 gateway"
        return "NMEA 0183 gateway"
    }
    function placeText(r) {
        var t
        if (r.host === "localhost")
            t = "On this computer" + (find.computer !== undefined && find.computer !== null ? " (" + find.computer + ")" : "")
        else if (r.name) t = "On " + r.name + " (" + r.host + ")"
        else t = "At " + r.host
        t += ", port " + r.port
        if (Array.isArray(r.data) && r.data.length > 0) t += ": " + Settings.listWords(r.data)
        return t
    }
    function add(r) {
        if (r.kind === "signalk") page.core.connectionAdd(r.host, r.port, r.name || "", "signalk")
        else page.core.connectionAdd(r.host, r.port, "", r.kind === "nmea2000" || r.nmea2000 === true ? "nmea2000" : "")
    }

    Column {
        id: col
        x: 14; y: 14
        width: panel.width - 28
        spacing: 12
        Text { text: "Find connections"; font.pixelSize: 17; font.bold: true; color: Theme.c("#1b1f24") }
        Text {
            objectName: "findStatus"
            width: col.width
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            visible: text !== ""
            text: panel.find.active === true ? "Looking for boat data on this network…"
                : panel.found.length === 0 ? "Nothing found. Check that the device is on and on this network, then look again, or add it by its address."
                : ""
        }
        Repeater {
            model: panel.found
            Rectangle {
                required property var modelData
                width: Math.min(560, col.width)
                height: Math.max(textCol.implicitHeight, addOne.height) + 20
                radius: 8
                color: Theme.c("#ffffff")
                border.width: 1
                border.color: Theme.c("#22000000")
                Column {
                    id: textCol
                    x: 12
                    width: parent.width - 36 - addOne.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.c("#1b1f24")
                        text: panel.kindName(modelData)
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: Theme.c("#5b6670")
                        text: panel.placeText(modelData)
                    }
                }
                SettingTextButton {
                    id: addOne
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add"
                    onClicked: panel.add(modelData)
                }
            }
        }
        Row {
            spacing: 12
            SettingTextButton {
                objectName: "lookAgain"
                text: "Look again"
                enabled: panel.find.active !== true
                onClicked: panel.page.core.connectionsFind()
            }
            SettingTextButton { objectName: "findDone"; text: "Done"; light: true; onClicked: panel.conn.finding = false }
        }
    }
}
