import QtQuick
import Navorin
import "../js/ChartWords.js" as Words

// The bar at the bottom of the chart manager's map: what the area holds, the job's progress,
// the list button and the one action (Get, Update or Stop).
Rectangle {
    id: bar
    required property var manager
    readonly property var m: manager
    readonly property var cs: m.cs

    readonly property real room: roomFor(m.listOpen)
    readonly property bool stacked: width < 520
    function roomFor(listShown) { return m.width - (listShown && m.sideList ? m.panel.width : 0) }
    // The height the bar takes with the list shown or not, known before the grid is laid out
    // again: the words and the buttons keep their heights, only their arrangement changes.
    function heightFor(listShown) {
        var wh = words.implicitHeight, bh = buttons.implicitHeight
        return (Math.min(680, roomFor(listShown) - 24) < 520 ? wh + grid.rowSpacing + bh : Math.max(wh, bh)) + 20
    }
    readonly property bool actionShown: m.busy || (Number(cs.get_count) || 0) > 0

    visible: m.opened
    width: Math.min(680, room - 24)
    x: (room - width) / 2
    y: m.height - height - 12 - (m.listOpen && !m.sideList ? m.panel.height : 0)
    height: grid.implicitHeight + 20
    radius: 12
    color: m.panelColour
    border.width: 1
    border.color: m.lineColour

    // Nothing done on the bar reaches the map.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (w) => w.accepted = true
    }

    Grid {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        columns: bar.stacked ? 1 : 2
        columnSpacing: 12
        rowSpacing: 8
        verticalItemAlignment: Grid.AlignVCenter

        Column {
            id: words
            width: bar.stacked ? grid.width : grid.width - buttons.width - 12
            spacing: 4
            Text {
                id: mainLine
                width: parent.width
                text: bar.m.hereText()
                font.pixelSize: 16
                font.bold: true
                color: bar.m.textColour
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Rectangle {
                id: track
                visible: bar.m.busy
                width: parent.width
                height: 6
                radius: 3
                color: Theme.c("#e4e8eb")
                Rectangle {
                    id: progressBar
                    height: parent.height
                    radius: 3
                    color: bar.m.accentColour
                    width: parent.width * (bar.cs.job && bar.cs.job.bytes_total > 0 ? Math.min(1, bar.m.progress) : 0.05)
                }
            }
            Text {
                id: secondLine
                visible: !bar.m.busy
                width: parent.width
                text: bar.cs.last_error ? String(bar.cs.last_error)
                                        : bar.m.areaText() + (bar.m.boxed ? ". Move the map to move the box; zoom in for less." : ". Zoom out for more.")
                font.pixelSize: 13
                color: bar.cs.last_error ? Theme.c("#d92d20") : bar.m.dimTextColour
                // A message is said in full, over as many lines as it takes: the bar grows.
                readonly property bool warning: !!bar.cs.last_error
                elide: warning ? Text.ElideNone : Text.ElideRight
                wrapMode: warning ? Text.Wrap : Text.NoWrap
                maximumLineCount: warning ? 100 : 1
                textFormat: Text.PlainText
            }
        }
        Row {
            id: buttons
            spacing: 8
            PanelButton {
                id: listButton
                text: bar.m.listOpen ? "Hide list" : "List"
                onClicked: bar.m.listOpen = !bar.m.listOpen
            }
            PanelButton {
                id: removeBadButton
                visible: bar.m.badCell !== "" && !bar.m.busy
                width: Math.min(implicitWidth, Math.max(160, bar.width * 0.4))
                danger: true
                enabled: !bar.m.readOnly
                // Named as the lists name it; a long title shrinks rather than push the words off.
                text: "Remove " + Words.unreadableTitle(bar.cs)
                onClicked: bar.m.removeBadCell()
            }
            PanelButton {
                id: actionButton
                visible: bar.actionShown
                // Stop always works; Get and Update can't on a folder that can't be written.
                enabled: bar.m.busy || !bar.m.readOnly
                primary: true
                text: bar.m.busy ? "Stop" : ((Number(bar.cs.updates) || 0) > 0 && bar.cs.updates === bar.cs.get_count ? "Update" : "Get")
                onClicked: bar.press()
            }
        }
    }
    function press() {
        if (m.busy) {
            m.core.chartsCancel()
        } else {
            m.sendArea()
            m.core.chartsGet()
        }
    }
    property alias mainLine: mainLine
    property alias secondLine: secondLine
    property alias track: track
    property alias progressBar: progressBar
    property alias listButton: listButton
    property alias actionButton: actionButton
    property alias removeBadButton: removeBadButton
}
