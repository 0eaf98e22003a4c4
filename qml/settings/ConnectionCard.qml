import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// One configured connection: what it is, where it connects, what it is doing now, its switch,
// and for a network entry the panel that changes or removes it. The grip at the left drags it.
Rectangle {
    id: card
    required property var modelData
    required property int index
    required property var page
    required property var conn
    readonly property var core: page.core
    readonly property var e: modelData
    readonly property var st: page.statusOf(e.id)
    readonly property bool network: Settings.isNetworkType(e.type)
    readonly property bool hasHost: Settings.hasHostType(e.type)
    readonly property bool open: conn.openId === e.id
    readonly property bool dragged: conn.dragFrom === index
    readonly property bool locked: !conn.unlocked && network
    readonly property bool shown: page.entryShown(e)
    readonly property string savedHost: e.host !== undefined && e.host !== null ? String(e.host) : ""
    readonly property string savedName: e.name !== undefined && e.name !== null ? String(e.name) : ""
    readonly property bool changed: (hasHost && conn.editHost.trim() !== savedHost) || Number(conn.editPort) !== e.port
                                    || conn.editName.trim() !== savedName
    readonly property bool valid: conn.editPort !== "" && Number(conn.editPort) > 0 && (!hasHost || conn.editHost.trim() !== "")
    readonly property string fingerprint: {
        var m = st && st.status === "cert_changed" && typeof st.detail === "string" ? /SHA-256 ([0-9A-Fa-f:]+)\s*$/.exec(st.detail) : null
        return m ? m[1] : ""
    }
    property bool detailsOpen: false
    property alias grip: grip

    function save() {
        if (!changed || !valid) return
        var changes = { port: Number(conn.editPort), name: conn.editName.trim() }
        if (hasHost) changes.host = conn.editHost.trim()
        core.connectionSet(e.id, changes)
        conn.closeCard()
    }

    visible: shown
    width: conn.width
    height: shown ? inner.implicitHeight + 20 : 0
    radius: 10
    color: Theme.c("#ffffff")
    border.width: dragged ? 2 : 1
    border.color: dragged ? Theme.keep("#ea580c") : Theme.c("#22000000")
    // Switched off, it still reads in full: its switch and grey light say it is off.
    opacity: locked ? 0.55 : 1
    enabled: !locked
    z: dragged ? 2 : 0
    transform: Translate {
        y: card.dragged ? card.conn.dragDy : card.conn.shiftOf(card.index)
        Behavior on y {
            enabled: !card.dragged
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }

    // The grip: six dots; a press takes the pointer at once, so the page doesn't scroll.
    Grid {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        columns: 2
        spacing: 4
        Repeater {
            model: 6
            Rectangle { width: 5; height: 5; radius: 2.5; color: Theme.c(card.conn.unlocked ? "#9aa5ae" : "#d5dbe0") }
        }
    }
    MouseArea {
        id: grip
        property real startY: 0
        width: 48
        height: card.height
        enabled: card.conn.unlocked
        preventStealing: true
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onPressed: (m) => {
            card.conn.dropTimer.stop()
            startY = mapToItem(card.conn, m.x, m.y).y
            card.conn.dragStep = card.height + card.conn.spacing
            card.conn.dragDy = 0
            card.conn.dragTo = card.index
            card.conn.dragFrom = card.index
        }
        onPositionChanged: (m) => {
            if (!pressed || card.conn.dragFrom !== card.index) return
            card.conn.dragDy = mapToItem(card.conn, m.x, m.y).y - startY
            card.conn.dragTo = card.conn.dropTarget()
        }
        onReleased: card.conn.drop()
        onCanceled: card.conn.endDrag()
    }

    Column {
        id: inner
        x: 44
        width: card.width - 44 - 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Row {
            id: top
            width: inner.width
            spacing: 12
            Rectangle {
                objectName: "light"
                width: 14; height: 14; radius: 7
                y: 4
                readonly property string status: card.st ? card.st.status : ""
                readonly property string s: status
                color: Theme.lightOn(s === "receiving" ? "#2f9e44" : s === "retrying" ? "#d92d20"
                                     : s === "" || s === "waiting" ? "#c3cbd2" : "#e0a100", card.color)
            }
            Column {
                width: top.width - 14 - 24 - 64
                spacing: 4
                Column {
                    id: heading
                    width: parent.width
                    spacing: 4
                    Text {
                        objectName: "title"
                        width: parent.width
                        text: card.page.entryTitle(card.e, card.st)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.c("#1b1f24")
                        // The title and note take the tap, in a target at least a finger high.
                        Item {
                            y: Math.min(0, (heading.height - height) / 2)
                            width: heading.width
                            height: Math.max(heading.height, 48)
                            TapHandler {
                                enabled: card.network
                                onTapped: card.conn.openCard(card.e)
                            }
                        }
                    }
                    Text {
                        objectName: "note"
                        width: parent.width
                        text: card.page.entryNote(card.e, card.st)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        color: Theme.c("#5b6670")
                    }
                }
                Text {
                    objectName: "details"
                    width: parent.width
                    visible: !!card.st && typeof card.st.detail === "string" && card.st.detail !== ""
                             && (card.st.status === "retrying" || card.st.status === "cert_changed")
                    text: card.detailsOpen && card.st ? "Details: " + card.st.detail : "Details"
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 13
                    color: card.page.link
                    // The words are small; the target around them takes a finger.
                    MouseArea {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(parent.width, 48)
                        height: Math.max(parent.height, 48)
                        onClicked: card.detailsOpen = !card.detailsOpen
                    }
                }
                SettingTextButton {
                    objectName: "askAgain"
                    visible: !!card.st && card.st.status === "refused"
                    text: "Ask again"
                    onClicked: card.core.connectionAskAgain(card.e.id)
                }
                SettingTextButton {
                    objectName: "trustIt"
                    visible: !!card.st && card.st.status === "cert_changed"
                    text: "Trust it"
                    // The fingerprint shown is the one trusted: a certificate that changed again
                    // since is not taken on this tap.
                    onClicked: card.core.connectionTrustServer(card.e.id, card.fingerprint)
                }
                SignalBars {
                    objectName: "signalBars"
                    // Only while fixes come: a link retrying or gone quiet has no signal to show.
                    visible: !!card.st && !!card.st.signal && card.st.status === "receiving"
                    level: card.st && card.st.signal && card.st.signal.level ? card.st.signal.level : "none"
                    satellites: card.st && card.st.signal ? card.st.signal.satellites : undefined
                    textSize: 14
                    textColour: Theme.c("#5b6670")
                }
            }
            SettingSwitch {
                objectName: "onSwitch"
                on: card.e.on === true
                opacity: card.e.type === "gpsd" ? 0 : 1
                enabled: card.e.type !== "gpsd"
                onToggled: card.core.connectionSet(card.e.id, { on: !(card.e.on === true) })
            }
        }
        Loader {
            id: editor
            active: card.open
            visible: active
            width: inner.width
            sourceComponent: Column {
                spacing: 10
                Row {
                    spacing: 12
                    SettingLabelledInput {
                        objectName: "address"
                        visible: card.hasHost
                        width: 230
                        label: "Address"
                        Component.onCompleted: text = card.conn.editHost
                        onTextChanged: card.conn.editHost = text
                        onDone: card.save()
                    }
                    SettingLabelledInput {
                        objectName: "port"
                        // Five digits beside the keyboard button at its end.
                        width: 140
                        label: "Port"
                        number: true
                        Component.onCompleted: text = card.conn.editPort
                        onTextChanged: card.conn.editPort = text
                        onDone: card.save()
                    }
                }
                SettingLabelledInput {
                    objectName: "name"
                    width: Math.min(382, inner.width)
                    label: "Name (optional)"
                    Component.onCompleted: text = card.conn.editName
                    onTextChanged: card.conn.editName = text
                    onDone: card.save()
                }
                Text {
                    visible: typeof card.e.device_code === "string" && card.e.device_code !== ""
                    width: inner.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.c("#5b6670")
                    text: "On the Signal K server's page, this connection's Identifier starts " + card.e.device_code + "."
                }
                Item {
                    width: inner.width
                    height: 44
                    Row {
                        spacing: 12
                        SettingTextButton { objectName: "save"; text: "Save"; enabled: card.changed && card.valid; onClicked: card.save() }
                        SettingTextButton { objectName: "cancel"; text: "Cancel"; light: true; onClicked: card.conn.closeCard() }
                    }
                    SettingTextButton {
                        objectName: "remove"
                        anchors.right: parent.right
                        text: "Remove"
                        light: true
                        onClicked: { var id = card.e.id; card.conn.closeCard(); card.core.connectionRemove(id) }
                    }
                }
            }
        }
    }
}
