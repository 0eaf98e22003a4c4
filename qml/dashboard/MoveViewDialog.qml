import QtQuick
import Navorin
import "../js/DashLayout.js" as L

// Which part of a dashboard bigger than the screen shows: the whole dashboard drawn small,
// with a box the size of the screen to drag over it. Each release saves the part chosen.
DashDialog {
    id: dialog
    required property var page
    objectName: "moveViewDialog"
    visible: page.viewPicking
    title: "Move view"
    closeX: true
    maxWidth: 720
    onDismissed: page.viewPicking = false

    readonly property var g: page.grid
    readonly property var sg: page.screenGrid
    readonly property real fullW: g.cols * g.cellW
    readonly property real fullH: g.rows * g.cellH
    readonly property real s: Math.min((card.width - 40) / Math.max(1, fullW), Math.max(120, page.height - 300) / Math.max(1, fullH))
    property real cellsX: page.offset[0]
    property real cellsY: page.offset[1]
    readonly property real cw: g.cellW * s
    readonly property real ch: g.cellH * s
    function follow() { cellsX = page.offset[0]; cellsY = page.offset[1] }
    Connections { target: dialog.page; function onOffsetChanged() { dialog.follow() } function onViewPickingChanged() { dialog.follow() } }

    Column {
        width: parent.width
        spacing: 14
        Text {
            width: parent.width; wrapMode: Text.WordWrap
            text: "This dashboard is bigger than this screen. Drag the box over the part to show."
            font.pixelSize: 15; color: Theme.c("#5b6670")
        }
        Item {
            id: picture
            objectName: "moveViewPicture"
            width: dialog.fullW * dialog.s
            height: dialog.fullH * dialog.s
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle { anchors.fill: parent; radius: 4; color: Theme.c("#e6eaee") }
            Repeater {
                id: tileRects
                model: dialog.page.viewPicking ? dialog.page.tiles : []
                Rectangle {
                    required property var modelData
                    x: modelData.x * dialog.cw + 1
                    y: modelData.y * dialog.ch + 1
                    width: modelData.w * dialog.cw - 2
                    height: modelData.h * dialog.ch - 2
                    radius: 3
                    color: modelData.type === "chart" ? Theme.c("#cfe0ee") : Theme.c("#ffffff")
                    border.color: Theme.c("#b8c1c9")
                }
            }
            Rectangle {
                id: box
                objectName: "moveViewBox"
                x: dialog.cellsX * dialog.cw
                y: dialog.cellsY * dialog.ch
                width: dialog.sg.cols * dialog.cw
                height: dialog.sg.rows * dialog.ch
                radius: 4
                color: Theme.keep("#22ea580c")
                border.width: 3; border.color: Theme.keep("#ea580c")
                DragHandler {
                    id: drag
                    target: null
                    property point from
                    property point start
                    onActiveChanged: {
                        if (active) {
                            from = Qt.point(dialog.cellsX, dialog.cellsY)
                            // From where the finger came down, so the box keeps up with it.
                            start = dialog.page.fingerFrom(drag)
                        } else dialog.page.setOffset(dialog.cellsX, dialog.cellsY)
                    }
                    onCentroidChanged: {
                        if (!active) return
                        var p = dialog.page.fingerAt(drag)
                        var c = L.clampOffset([from.x + Math.floor((p.x - start.x) / dialog.cw + 0.5),
                                               from.y + Math.floor((p.y - start.y) / dialog.ch + 0.5)], dialog.g, dialog.sg)
                        dialog.cellsX = c[0]; dialog.cellsY = c[1]
                    }
                }
            }
            // The names above the box, so that its tint does not dim them.
            Repeater {
                id: tileNames
                model: tileRects.model
                Text {
                    required property var modelData
                    // A tile's name in the small picture gives way first; where not even its
                    // first letter fits, the tile shows none rather than run into the next.
                    readonly property string holds: "name"
                    x: modelData.x * dialog.cw + 4
                    y: modelData.y * dialog.ch + 4
                    width: modelData.w * dialog.cw - 8
                    height: modelData.h * dialog.ch - 8
                    visible: width >= roomFor.width && height >= roomFor.height - 4
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap; elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: dialog.page.tileTitle(modelData)
                    font: roomFor.font
                    color: Theme.on("#1b1f24", modelData.type === "chart" ? "#cfe0ee" : "#ffffff")
                }
            }
            TextMetrics { id: roomFor; text: "W…"; font.pixelSize: 11; font.bold: true }
        }
        BarButton { text: "Done"; filled: true; onClicked: dialog.page.viewPicking = false }
    }
    property alias tileRects: tileRects
    property alias box: box
}
