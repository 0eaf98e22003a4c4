import QtQuick
import Navorin

// One row of a Storage list: a card picked by a tap (then showing the section's buttons), a
// tick-box row while the page exports, with the "On the chart" badge and, for dashboards, a
// grip to drag it by. What is declared inside goes into its content column.
Rectangle {
    id: row
    required property string key
    required property var page
    property bool onChart: false
    property alias swatch: badge.swatch
    property alias casing: badge.casing
    property alias badgeText: badge.label
    readonly property real badgeRoom: onChart ? badge.width + 8 : 0
    readonly property bool isPicked: page.picked === key && !page.exporting
    property bool draggable: false
    property bool dragged: false
    property real shift: 0
    readonly property bool gripShown: draggable && !page.exporting
    default property alias content: column.data
    signal showTapped()
    signal gripPressed(real y)
    signal gripMoved(real y)
    signal gripReleased()
    signal gripCanceled()

    width: parent ? parent.width : 0
    height: column.height + 24
    radius: 10
    color: isPicked ? Theme.c("#e3eaf0") : Theme.c("#ffffff")
    border.width: dragged ? 2 : 1
    border.color: dragged ? Theme.keep("#ea580c") : isPicked ? Theme.c("#8c96a0") : Theme.c("#dde3e8")
    z: dragged ? 2 : 0
    transform: Translate { id: moved; y: row.shift }
    Behavior on shift { enabled: !row.dragged; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            if (row.page.exporting) row.page.toggle(row.key)
            else row.page.picked = row.page.picked === row.key ? "" : row.key
        }
    }
    Column {
        id: column
        x: row.gripShown ? 44 : 12
        y: 12
        width: row.width - x - (row.page.exporting ? 52 : 12)
        spacing: 6
    }
    OnChart {
        id: badge
        visible: row.onChart
        enabled: !row.page.exporting
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: row.page.exporting ? 52 : 12
        onTapped: row.showTapped()
    }
    TickBox {
        visible: row.page.exporting
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 14
        ticked: row.page.isChosen(row.key)
    }
    Grid {
        visible: row.gripShown
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        columns: 2
        spacing: 4
        Repeater {
            model: 6
            Rectangle { width: 5; height: 5; radius: 2.5; color: Theme.c("#9aa5ae") }
        }
    }
    MouseArea {
        id: grip
        visible: row.gripShown
        enabled: row.gripShown
        width: 44
        height: row.height
        preventStealing: true
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        // In the list's coordinates, which the drawn shift does not move; the grip itself
        // moves with the row, so its own y would follow the finger at half speed.
        function listY(mouse) { return grip.mapToItem(row.parent, mouse.x, mouse.y).y }
        onPressed: (mouse) => row.gripPressed(listY(mouse))
        onPositionChanged: (mouse) => { if (pressed) row.gripMoved(listY(mouse)) }
        onReleased: row.gripReleased()
        onCanceled: row.gripCanceled()
    }
}
