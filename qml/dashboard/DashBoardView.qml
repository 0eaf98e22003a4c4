import QtQuick
import Navorin

// The Dashboard page's board, in view as far as the page reaches: a dashboard larger than the
// page (made on a larger screen) pans under a finger drawn over it (DashSwipe), starts at the
// part Move view chose, and steps towards an edge at the edges' arrows.
Flickable {
    id: boardView
    required property var page
    required property var board
    anchors.fill: parent
    // The finger is the page's own drag (DashSwipe), which leaves a tile's own drags, a
    // chart's and an edited tile's to them.
    interactive: false
    clip: contentWidth > width + 0.5 || contentHeight > height + 0.5
    contentWidth: boardView.board.width + 2 * boardView.board.pad
    contentHeight: boardView.board.boardTop + boardView.board.height + boardView.board.pad
    readonly property real maxX: Math.max(0, contentWidth - width)
    readonly property real maxY: Math.max(0, contentHeight - height)
    readonly property bool pansX: maxX > 0.5
    readonly property bool pansY: maxY > 0.5
    function panTo(x, y) {
        contentX = Math.max(0, Math.min(maxX, x))
        contentY = Math.max(0, Math.min(maxY, y))
    }
    // Where Move view put the view, whenever the dashboard, that choice or the page's size
    // changes (not at every new copy of the list a setting's write brings, nor when a tile
    // moved or made larger widens the board).
    readonly property string startKey: (boardView.page.dash ? boardView.page.dash.id : "") + "/" + boardView.board.offset + "/" + boardView.board.screenGrid.cols
                                       + "x" + boardView.board.screenGrid.rows + "/" + boardView.board.screenGrid.cellW + "x" + boardView.board.screenGrid.cellH
    onStartKeyChanged: Qt.callLater(toOffset)
    function toOffset() { panTo(boardView.board.offset[0] * boardView.board.grid.cellW, boardView.board.offset[1] * boardView.board.grid.cellH) }
    onMaxXChanged: panTo(contentX, contentY)
    onMaxYChanged: panTo(contentX, contentY)
    // A step of most of the page towards one edge (the edges' arrows).
    function step(dx, dy) {
        glideX.to = Math.max(0, Math.min(maxX, contentX + dx * width * 0.8))
        glideY.to = Math.max(0, Math.min(maxY, contentY + dy * height * 0.8))
        glide.restart()
    }
    // Which way a tile held at the page's edge pans the board, a step a frame.
    property point drive: Qt.point(0, 0)
    Timer {
        interval: 16
        repeat: true
        running: boardView.drive.x !== 0 || boardView.drive.y !== 0
        onTriggered: boardView.panTo(boardView.contentX + 8 * boardView.drive.x, boardView.contentY + 8 * boardView.drive.y)
    }
    ParallelAnimation {
        id: glide
        NumberAnimation { id: glideX; target: boardView; property: "contentX"; duration: 220; easing.type: Easing.OutQuad }
        NumberAnimation { id: glideY; target: boardView; property: "contentY"; duration: 220; easing.type: Easing.OutQuad }
    }
}
