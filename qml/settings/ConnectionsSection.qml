import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// The Connections section: the boat network box, the cards of the configured connections in
// their order of use (dragged by their grip to reorder), and the two ways to add one.
Column {
    id: connPage
    required property var page
    readonly property var core: page.core
    visible: page.section === "connections"
    spacing: 12

    readonly property var net: core.network || ({})
    readonly property string here: Array.isArray(net.wifi) && net.wifi.length > 0 ? String(net.wifi[0]) : ""
    readonly property bool unlocked: net.trusted === true
    property string openId: ""
    property bool adding: false
    property bool finding: false
    // What is typed in the open card, kept here so that a new list from the core (which
    // makes every card anew) doesn't lose it.
    property string editHost: ""
    property string editPort: ""
    property string editName: ""
    readonly property bool shownNow: visible && page.visible

    function openCard(e) {
        if (openId === e.id) { closeCard(); return }
        editHost = e.host !== undefined && e.host !== null ? String(e.host) : ""
        editPort = e.port !== undefined && e.port !== null ? String(e.port) : ""
        editName = e.name !== undefined && e.name !== null ? String(e.name) : ""
        openId = e.id
    }
    function closeCard() { openId = ""; editHost = ""; editPort = ""; editName = "" }
    function rest() { closeCard(); adding = false; finding = false }
    onShownNowChanged: if (!shownNow) rest()
    onUnlockedChanged: if (!unlocked) rest()
    onFindingChanged: finding ? core.connectionsFind() : core.connectionsFindStop()

    // ---- dragging a card by its grip
    property int dragFrom: -1
    property int dragTo: -1
    property real dragDy: 0
    property real dragStep: 0
    property alias dropTimer: dropTimer
    property alias cards: cards
    Timer { id: dropTimer; interval: 1500; onTriggered: connPage.endDrag() }
    Connections {
        target: connPage.core
        function onConnectionListChanged() { connPage.endDrag() }
    }
    function dropTarget() {
        var c = cards.itemAt(dragFrom)
        if (!c) return dragFrom
        var middle = c.y + c.height / 2 + dragDy
        var to = dragFrom
        for (var j = 0; j < cards.count; j++) {
            var o = cards.itemAt(j)
            if (!o || !o.shown || j === dragFrom) continue
            var mid = o.y + o.height / 2
            if (j > dragFrom && middle > mid) to = j
            if (j < dragFrom && middle < mid && to === dragFrom) to = j
        }
        return to
    }
    function shiftOf(j) {
        if (dragFrom < 0 || j === dragFrom) return 0
        if (dragFrom < dragTo && j > dragFrom && j <= dragTo) return -dragStep
        if (dragTo < dragFrom && j >= dragTo && j < dragFrom) return dragStep
        return 0
    }
    function drop() {
        var list = core.connectionList || []
        if (dragTo >= 0 && dragTo !== dragFrom && list[dragFrom]) {
            core.connectionMove(list[dragFrom].id, dragTo - dragFrom)
            dropTimer.restart()
        } else {
            endDrag()
        }
    }
    function endDrag() { dragFrom = -1; dragTo = -1; dragDy = 0 }

    // ---- the boat network
    BoatNetworkBox { page: connPage.page; conn: connPage; width: connPage.width }

    // ---- "Your connections"
    Column {
        width: connPage.width
        spacing: 4
        Item { width: 1; height: 8 }
        Text {
            text: "Your connections"
            font.pixelSize: 18
            font.bold: true
            color: Theme.c("#1b1f24")
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.c("#5b6670")
            text: connPage.unlocked
                  ? "Used from the top: when two send the same kind of data, such as the position, the higher one is used. Drag one by the dots on its left to change the order."
                  : "Network connections and the order can be changed on your boat network. A USB GPS or AIS receiver works anywhere."
        }
    }
    Repeater {
        id: cards
        model: connPage.core.connectionList || []
        ConnectionCard { page: connPage.page; conn: connPage; width: connPage.width }
    }

    // ---- the two ways to add
    Row {
        objectName: "addButtons"
        visible: connPage.unlocked && !connPage.adding && !connPage.finding
        spacing: 12
        SettingTextButton { objectName: "findButton"; text: "Find connections"; onClicked: connPage.finding = true }
        SettingTextButton { objectName: "addButton"; text: "Add by address"; light: true; onClicked: addPanel.open() }
    }
    FindPanel { id: findPanel; page: connPage.page; conn: connPage; width: connPage.width }
    AddPanel { id: addPanel; page: connPage.page; conn: connPage; width: connPage.width }
    property alias findPanel: findPanel
    property alias addPanel: addPanel

    // ---- the connection given on the command line
    Repeater {
        // A new list at every poll makes the line anew: hidden, that would be a frame drawn
        // for nothing on the screen.
        model: connPage.shownNow ? (connPage.core.connections || []).filter(function (c) { return c.id === "manual" }) : []
        Text {
            required property var modelData
            width: connPage.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            text: "Also used first, until the app is closed: " + modelData.label + ". " + Settings.statusWords(modelData)
        }
    }
}
