import QtQuick
import Navorin

// A soft amber tint with hazy edges while another time is shown, so that the chart then is
// never taken for the chart now. Nothing in it moves.
Item {
    id: haze

    required property Item view
    readonly property var window: view.window
    readonly property color thick: Theme.keep("#b3c9a227")
    readonly property color clear: Theme.keep("#00c9a227")

    visible: !!window && !!window.timeShifted && !!view.overlaysShown

    Rectangle { anchors.fill: parent; color: Theme.keep("#14c9a227") }
    HazeEdge {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56; down: true; from: haze.thick; to: haze.clear
    }
    HazeEdge {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56; down: true; from: haze.clear; to: haze.thick
    }
    HazeEdge {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 56; down: false; from: haze.thick; to: haze.clear
    }
    HazeEdge {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 56; down: false; from: haze.clear; to: haze.thick
    }
}
