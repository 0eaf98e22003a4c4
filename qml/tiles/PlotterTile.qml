import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The plotter computer's own health: processor, memory and storage use as rings, and a line
// with the processor's temperature and the board's power supply.
TileFace {
    id: tile

    property real cpu: -1
    property real memory: -1
    property real storage: -1
    property string tempText: ""
    property int heat: 0
    property string power: ""
    property bool stale: false
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    readonly property string bottomText: BT.plotterLine(tempText, heat, power, c)

    function c(day) { return Theme.at(day, palette, false) }
    function levelColor(v) { return c(BT.plotterLevelDay(v, stale)) }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        readonly property string holds: "name"
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft
                             : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: tile.far ? BT.fontPx(0.12, tile.height, 16, 40) : BT.fontPx(0.09, tile.height, 13, 20)
        font.bold: tile.far
        color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
    }

    Item {
        id: area
        x: tile.margin
        y: tile.margin + label.height + 4
        width: Math.max(1, tile.width - 2 * tile.margin)
        height: Math.max(1, tile.height - y - tile.margin)
        readonly property real small: Math.max(11, Math.min(tile.far ? 24 : 17, 0.1 * height, 0.06 * width))
        readonly property real gap: 0.05 * width
        readonly property bool lineShown: tile.bottomText !== ""
        readonly property real d: Math.max(10, Math.min((width - 2 * gap) / 3,
                                                        height - 1.4 * small - (lineShown ? bottom.height + 8 : 4)))
        readonly property real contentHeight: rings.height + (lineShown ? 6 + bottom.height : 0)

        Row {
            id: rings
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (area.height - area.contentHeight) / 2)
            spacing: area.gap
            Repeater {
                model: [["CPU", tile.cpu], ["Memory", tile.memory], ["Storage", tile.storage]]
                delegate: Column {
                    id: col
                    required property var modelData
                    required property int index
                    readonly property real v: BT.isNum(modelData[1]) ? modelData[1] : -1
                    objectName: "ring" + index
                    spacing: 2
                    Item {
                        width: area.d
                        height: area.d
                        Canvas {
                            id: art
                            objectName: "art"
                            anchors.fill: parent
                            property string paintKey: [col.v, String(tile.levelColor(col.v)), tile.palette, width, Theme.palette, Theme.styles !== null].join("|")
                            property int paints: 0
                            onPaintKeyChanged: requestPaint()
                            onPaint: {
                                paints += 1
                                var d = width
                                var g = getContext("2d")
                                g.reset()
                                var w = Math.max(4, 0.09 * d)
                                var r = d / 2 - w / 2 - 1
                                g.lineWidth = w
                                g.lineCap = "round"
                                g.strokeStyle = String(tile.c("#d5dbe0"))
                                g.beginPath(); g.arc(d / 2, d / 2, r, 0, 2 * Math.PI); g.stroke()
                                if (col.v > 0) {
                                    g.strokeStyle = String(tile.levelColor(col.v))
                                    g.beginPath()
                                    g.arc(d / 2, d / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.min(0.999, col.v), false)
                                    g.stroke()
                                }
                            }
                        }
                        Text {
                            renderType: Text.NativeRendering
                            objectName: "percent"
                            anchors.centerIn: parent
                            width: 0.62 * area.d
                            height: 0.4 * area.d
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.bold: true
                            fontSizeMode: Text.Fit
                            font.pixelSize: 60
                            minimumPixelSize: 9
                            text: col.v >= 0 ? Math.round(col.v * 100) + "%" : "--"
                            color: tile.stale ? tile.c("#9aa3ab") : col.v >= 0.9 ? tile.c("#d92d20") : tile.c("#1b1f24")
                        }
                    }
                    Text {
                        renderType: Text.NativeRendering
                        readonly property string holds: "name"
                        width: area.d
                        text: col.modelData[0]
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pixelSize: Math.round(area.small)
                        color: tile.c("#5b6670")
                    }
                }
            }
        }
        Text {
            id: bottom
            renderType: Text.NativeRendering
            objectName: "bottomLine"
            visible: area.lineShown
            y: rings.y + rings.height + 6
            width: area.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.StyledText
            text: tile.bottomText
            font.pixelSize: Math.trunc(1.1 * area.small)
            color: tile.c("#5b6670")
        }
    }
}
