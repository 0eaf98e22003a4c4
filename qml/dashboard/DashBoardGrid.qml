import QtQuick
import QtQuick.Window
import Navorin
import "../js/DashLayout.js" as L

// The board of the Dashboard page: this screen's grid of cells about 1 cm across, the grid the
// shown dashboard is on (the screen's, as far as its tiles reach, or stretched to the edges),
// the part of a larger dashboard in view, and the layers over it, bottom to top: the board's
// taps, the cell lines of editing, the empty dashboard's words, the tiles, the reset marks, the
// edit overlays, the remove and resize handles and the drop target.
Item {
    id: board
    required property var page
    property real pixelDensity: Screen.pixelDensity
    readonly property real pxPerMm: pixelDensity > 2 && pixelDensity < 20 ? pixelDensity : 96 / 25.4
    readonly property real pad: page.tileGap / 2
    readonly property var screenGrid: L.grid(Math.max(1, page.width - 2 * pad), Math.max(1, page.height - 2 * pad), pxPerMm)
    readonly property bool stretched: !page.editing && page.style.size === "fill" && L.stretches(screenGrid, page.layout)
    readonly property var grid: stretched ? L.stretchedGrid(screenGrid, page.layout) : L.fullGrid(screenGrid, page.layout)
    readonly property bool oversized: grid.cols > screenGrid.cols || grid.rows > screenGrid.rows
    readonly property var offsets: {
        var t = page.setting("dashboards.offsets")
        if (!t) return {}
        try { var o = JSON.parse(String(t)); return o && typeof o === "object" ? o : {} } catch (e) { return {} }
    }
    readonly property var offset: L.clampOffset(page.dash ? offsets[page.dash.id] : null, grid, screenGrid)
    readonly property real editBarHeight: 64
    // While editing the board keeps its size (a shrunk board thinned its small words) and lies
    // below the edit bar; what runs past the page is panned into view (the page's boardView).
    readonly property real boardTop: page.editing ? editBarHeight + 8 : pad
    function setOffset(x, y) {
        if (!page.dash) return
        var c = L.clampOffset([x, y], grid, screenGrid)
        var o = JSON.parse(JSON.stringify(offsets))
        if (c[0] === 0 && c[1] === 0) delete o[page.dash.id]
        else o[page.dash.id] = c
        page.writeSetting("dashboards.offsets", JSON.stringify(o))
    }
    // The remove and resize handles: drawn small at the tile's corners, clear of its name, each
    // with a finger-sized target that stays within the tile and half the gap around it (so no
    // two tiles' targets meet).
    readonly property real handleSize: 26
    readonly property real handleTarget: 48
    readonly property real handleInset: page.tileGap / 2
    readonly property real handleReach: handleInset
    function handleCorner(w, h) { return Math.min(handleTarget - handleInset, w / 2, h / 2) }
    // The resize mark, a little in from the tile's bottom-right corner, and how far in from that
    // corner it reaches with a little room around it: a tile keeps its words and drawings clear
    // of that.
    readonly property real resizeMark: 24
    readonly property real resizeIn: 6
    readonly property real handleCover: resizeIn + resizeMark + 2
    // How far down from the tile's top the ✕ on its top-left corner reaches, with a pixel to spare.
    readonly property real removeCover: handleSize / 2 + 1
    // A tile drawn or stretched to the page's edge pans the board that way while the finger
    // stays there, so that it can go where the view does not reach; the finger's way counts the
    // board's pan since it came down.
    function panAt() { return Qt.point(page.boardView.contentX, page.boardView.contentY) }
    function movedBy(p, start, startPan) {
        return Qt.point(p.x - start.x + page.boardView.contentX - startPan.x, p.y - start.y + page.boardView.contentY - startPan.y)
    }
    readonly property real driveEdge: 40
    function driveTo(p) {
        var v = page.boardView
        if (!p) { v.drive = Qt.point(0, 0); return }
        v.drive = Qt.point(p.x < driveEdge ? -1 : p.x > page.width - driveEdge ? 1 : 0,
                           p.y < (page.editing ? editBarHeight : 0) + driveEdge ? -1 : p.y > page.height - driveEdge ? 1 : 0)
    }
    width: board.grid.cols * board.grid.cellW
    height: board.grid.rows * board.grid.cellH
    x: board.pad + page.swipe
    y: board.boardTop
    // 1: the board's own taps
    TapHandler { id: boardTap; enabled: !page.dialogOpen; onTapped: (point) => page.boardTapped(point.position) }
    // 2: the cell lines while editing
    Canvas {
        id: cellLines
        anchors.fill: parent
        visible: page.editing
        property color ink: Theme.c("#b8c1c9")
        property var g: board.grid
        onGChanged: requestPaint()
        onInkChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            var c = getContext("2d")
            c.reset()
            if (!visible) return
            c.strokeStyle = ink
            c.lineWidth = 1
            c.setLineDash([3, 4])
            for (var i = 1; i < g.cols; i++) {
                var x = Math.round(i * g.cellW) + 0.5
                c.beginPath(); c.moveTo(x, 0); c.lineTo(x, height); c.stroke()
            }
            for (var j = 1; j < g.rows; j++) {
                var y = Math.round(j * g.cellH) + 0.5
                c.beginPath(); c.moveTo(0, y); c.lineTo(width, y); c.stroke()
            }
        }
    }
    // 3: an empty dashboard says what to do
    Text {
        visible: page.tiles.length === 0 && !page.editing
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "This dashboard is empty. Tap, then the padlock, to add tiles."
        font.pixelSize: 18
        color: Theme.c("#5b6670")
    }
    // 4: the tiles
    Item {
        id: tileLayer
        anchors.fill: parent
        clip: true
        // Not turned off while editing, where a turned-off tile greys its buttons: the edit
        // overlays and handles over the tiles take every touch then.
        enabled: !page.dialogOpen
        // The tiles' faces, all drawn before any tile's contents (it must stay first here).
        TileFaceBoard {
            id: faceBoard
            anchors.fill: parent
            backdrop: page.facesOnClear ? page.backgroundColor : "transparent"
        }
        Repeater {
            id: tileRepeater
            model: page.tileModel
            delegate: TileBox {
                id: box
                host: page
                // The value and navigation tiles draw only inside themselves; a clip of
                // their own would keep the scene graph from batching their drawing with
                // every other tile's.
                clip: !(type in page.drawsInside)
                Loader {
                    id: loader
                    anchors.fill: parent
                    sourceComponent: page.componentFor(box.type, box.tshape)
                    onLoaded: item.tile = box
                }
                // Every tile keeps its words and drawings clear of the editing marks: told here
                // once rather than by each tile's delegate.
                Binding {
                    target: loader.item
                    when: loader.item instanceof TileFace
                    property: "cornerCover"
                    value: page.editing ? page.handleCover : 0
                }
                Binding {
                    target: loader.item
                    when: loader.item instanceof TileFace
                    property: "topCover"
                    value: page.editing ? page.removeCover : 0
                }
                property alias item: loader.item
            }
        }
    }
    // 5: the reset marks
    Item {
        anchors.fill: parent
        clip: true
        visible: page.resetting && !page.editing
        Repeater {
            model: page.resetting && !page.editing ? page.tileModel : 0
            delegate: TileBox {
                id: mark
                host: page
                visible: tminmax !== "" && (type === "number" || type === "percent")
                Rectangle {
                    anchors.fill: parent
                    radius: page.tileRadius
                    color: Theme.keep("#26ea580c")
                    border.width: 4
                    border.color: Theme.keep("#ea580c")
                    Rectangle {
                        anchors.centerIn: parent
                        height: 40; radius: 20
                        width: tapText.implicitWidth + 28
                        color: Theme.keep("#c2410c")
                        Text { id: tapText; anchors.centerIn: parent; text: "Tap to reset"; font.pixelSize: 17; font.bold: true; color: Theme.onFill(parent.color) }
                    }
                }
                TapHandler {
                    enabled: mark.visible
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                    onTapped: page.askReset(mark.tid)
                }
            }
        }
    }
    // 6: the edit overlays
    Item {
        id: overlayLayer
        anchors.fill: parent
        clip: true
        visible: page.editing
        enabled: page.editing && !page.dialogOpen
        Repeater {
            id: overlays
            model: page.editing ? page.tileModel : 0
            delegate: TileBox {
                id: ov
                host: page
                objectName: "overlay_" + tid
                readonly property real corner: board.handleCorner(width, height)
                containmentMask: QtObject {
                    function contains(p: point): bool {
                        if (p.x < 0 || p.y < 0 || p.x > ov.width || p.y > ov.height) return false
                        if (p.x < ov.corner && p.y < ov.corner) return false
                        if (p.x > ov.width - ov.corner && p.y > ov.height - ov.corner) return false
                        return true
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: page.tileRadius
                    // Only a frame: a tint over the faces would dim the tiles' words.
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.keep("#1e2a33")
                }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: page.openTile(ov.tid)
                }
                DragHandler {
                    id: mover
                    target: null
                    property point start
                    property point startPan
                    property int fromX
                    property int fromY
                    grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
                                     | PointerHandler.ApprovesTakeOverByAnything
                    onActiveChanged: {
                        if (active) { fromX = ov.cx; fromY = ov.cy; start = page.fingerFrom(mover); startPan = board.panAt() }
                        else { board.driveTo(null); page.dropWanted(ov.tid, "move") }
                    }
                    function follow() {
                        var p = page.fingerAt(mover), d = board.movedBy(p, start, startPan)
                        var x = fromX + Math.round(d.x / board.grid.cellW)
                        var y = fromY + Math.round(d.y / board.grid.cellH)
                        x = Math.max(0, Math.min(x, board.grid.cols - ov.cw))
                        y = Math.max(0, Math.min(y, board.grid.rows - ov.ch))
                        page.want(ov.tid, "move", x, y, ov.cw, ov.ch)
                    }
                    onCentroidChanged: if (active) { board.driveTo(page.fingerAt(mover)); follow() }
                    readonly property real panX: page.boardView.contentX
                    readonly property real panY: page.boardView.contentY
                    onPanXChanged: if (active) follow()
                    onPanYChanged: if (active) follow()
                }
            }
        }
    }
    // 7: the remove and resize handles
    Item {
        anchors.fill: parent
        visible: page.editing
        enabled: page.editing && !page.dialogOpen
        Repeater {
            id: handles
            model: page.editing ? page.tileModel : 0
            delegate: TileBox {
                id: hb
                host: page
                Item {
                    id: removeArea
                    objectName: "remove_" + hb.tid
                    x: -board.handleInset; y: x
                    width: board.handleTarget; height: width
                    // Centred on the tile's corner, clear of its name; the ✕ is drawn, not a
                    // glyph, so that it is only a mark.
                    Rectangle {
                        objectName: "removeMark"
                        x: board.handleInset - width / 2; y: x
                        width: board.handleSize; height: width; radius: width / 2
                        color: Theme.keep("#b91c1c")
                        // The white of the ✕ dimmed with the palette, and kept as readable on the red as words.
                        readonly property color ink: Theme.readableOn(Theme.keep("#ffffff"), color)
                        border.width: 2; border.color: ink
                        Canvas {
                            anchors.fill: parent
                            readonly property string ink: String(parent.ink)
                            onWidthChanged: requestPaint()
                            onInkChanged: requestPaint()
                            onPaint: {
                                var c = getContext("2d"), k = width / 26
                                c.reset()
                                c.strokeStyle = ink; c.lineWidth = 2.5 * k; c.lineCap = "round"
                                c.beginPath(); c.moveTo(9 * k, 9 * k); c.lineTo(17 * k, 17 * k); c.stroke()
                                c.beginPath(); c.moveTo(17 * k, 9 * k); c.lineTo(9 * k, 17 * k); c.stroke()
                            }
                        }
                    }
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: page.removeTile(hb.tid)
                    }
                }
                Item {
                    id: resizeArea
                    objectName: "resize_" + hb.tid
                    x: hb.width + board.handleInset - board.handleTarget
                    y: hb.height + board.handleInset - board.handleTarget
                    width: board.handleTarget; height: width
                    // Inside the tile's corner, a little in, so that it never meets the ✕ of the
                    // tile diagonally below.
                    Rectangle {
                        objectName: "resizeMark"
                        x: board.handleTarget - board.handleInset - board.resizeIn - width
                        y: x
                        width: board.resizeMark; height: width; radius: 6
                        color: Theme.keep("#1e2a33")
                        readonly property color ink: Theme.readableOn(Theme.keep("#ffffff"), color)
                        border.width: 2; border.color: ink
                        Canvas {
                            anchors.fill: parent
                            readonly property string ink: String(parent.ink)
                            onWidthChanged: requestPaint()
                            onInkChanged: requestPaint()
                            onPaint: {
                                var c = getContext("2d"), k = width / 36
                                c.reset()
                                c.strokeStyle = ink; c.lineWidth = 2.5 * k; c.lineCap = "round"
                                c.beginPath(); c.moveTo(10 * k, 26 * k); c.lineTo(26 * k, 10 * k); c.stroke()
                                c.beginPath(); c.moveTo(18 * k, 26 * k); c.lineTo(26 * k, 18 * k); c.stroke()
                            }
                        }
                    }
                    DragHandler {
                        id: resizer
                        target: null
                        property point start
                        property point startPan
                        property int fromW
                        property int fromH
                        grabPermissions: PointerHandler.CanTakeOverFromAnything
                        onActiveChanged: {
                            if (active) { fromW = hb.cw; fromH = hb.ch; start = page.fingerFrom(resizer); startPan = board.panAt() }
                            else { board.driveTo(null); page.dropWanted(hb.tid, "resize") }
                        }
                        function follow() {
                            var p = page.fingerAt(resizer), d = board.movedBy(p, start, startPan), k = L.kind(hb.type)
                            var w = Math.max(k.min[0], Math.min(fromW + Math.round(d.x / board.grid.cellW), board.grid.cols - hb.cx))
                            var h = Math.max(k.min[1], Math.min(fromH + Math.round(d.y / board.grid.cellH), board.grid.rows - hb.cy))
                            page.want(hb.tid, "resize", hb.cx, hb.cy, w, h)
                        }
                        onCentroidChanged: if (active) { board.driveTo(page.fingerAt(resizer)); follow() }
                        readonly property real panX: page.boardView.contentX
                        readonly property real panY: page.boardView.contentY
                        onPanXChanged: if (active) follow()
                        onPanYChanged: if (active) follow()
                    }
                }
            }
        }
    }
    // 8: the drop target
    Rectangle {
        id: dropTarget
        visible: page.wanted !== null
        readonly property real g: page.tileGap / 2
        x: page.wanted ? page.wanted.x * board.grid.cellW + g : 0
        y: page.wanted ? page.wanted.y * board.grid.cellH + g : 0
        width: page.wanted ? page.wanted.w * board.grid.cellW - 2 * g : 0
        height: page.wanted ? page.wanted.h * board.grid.cellH - 2 * g : 0
        radius: page.tileRadius
        border.width: 3
        color: page.wantedFree ? Theme.keep("#3316a34a") : Theme.keep("#33dc2626")
        border.color: page.wantedFree ? Theme.keep("#16a34a") : Theme.keep("#dc2626")
    }
    property alias faceBoard: faceBoard
    property alias tileRepeater: tileRepeater
    property alias overlays: overlays
    property alias handles: handles
    property alias dropTarget: dropTarget
}
