import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath
import "../js/BoatTiles.js" as BT

// One engine: a row per chosen part with its label, a bar with the normal and danger zones and
// the level over them, and the value. A part in danger is marked red: a mark, never an alarm.
TileFace {
    id: tile

    property var rows: []
    property bool stopped: false
    property bool stale: false
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    readonly property int count: Math.max(1, rows ? rows.length : 0)
    // The resize mark over the bottom-right corner while editing (cornerCover): a row that reaches
    // it ends its value that much further left, and its bar is shorter.

    function c(day) { return Theme.at(day, palette, false) }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    // The name and "stopped": the name gives way, the engine's state never.
    // Rows need some 16 px each: where the name line would leave them less, the name gives way.
    readonly property bool nameShown: (height - 2 * margin - nameText.implicitHeight - 4) / count >= 16
    Item {
        id: label
        visible: tile.nameShown
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: nameText.height
        readonly property real used: nameText.width + (stoppedText.visible ? stoppedText.implicitWidth : 0)
        readonly property real startX: tile.labelAlign === "left" ? 0
                                       : tile.labelAlign === "right" ? width - used : (width - used) / 2
        Text {
            id: nameText
            renderType: Text.NativeRendering
            objectName: "label"
            readonly property string holds: "name"
            x: label.startX
            width: Math.max(0, Math.min(implicitWidth, label.width - (stoppedText.visible ? stoppedText.implicitWidth : 0)))
            text: tile.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: tile.far ? BT.fontPx(0.12, tile.height, 16, 40) : BT.fontPx(0.09, tile.height, 13, 20)
            font.bold: tile.far
            color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
        }
        Text {
            id: stoppedText
            renderType: Text.NativeRendering
            objectName: "stopped"
            visible: tile.stopped
            x: nameText.x + nameText.width
            text: " · stopped"
            textFormat: Text.PlainText
            font: nameText.font
            color: nameText.color
        }
    }

    Item {
        id: area
        x: tile.margin
        y: tile.nameShown ? tile.margin + label.height + 4 : tile.margin
        width: Math.max(1, tile.width - 2 * tile.margin)
        // A narrow tile has no room for the bars beside the words: the values take it.
        readonly property bool roomy: width >= 180
        height: Math.max(1, tile.height - y - tile.margin)
        readonly property real h: height / tile.count
        readonly property real textPx: Math.max(11, Math.min(tile.far ? 34 : 24, 0.5 * h, 0.065 * width))

        Repeater {
            model: tile.rows || []
            delegate: Item {
                id: rowItem
                objectName: "row" + index
                required property var modelData
                required property int index
                readonly property bool hasLevel: BT.isNum(modelData.fraction) && modelData.fraction >= 0
                readonly property bool danger: modelData.danger === true
                readonly property real cut: TileMath.cutAt(tile, area.y + y, height)
                y: index * area.h
                width: area.width
                height: area.h

                Text {
                    id: rowLabel
                    renderType: Text.NativeRendering
                    readonly property string holds: "name"
                    width: 0.24 * area.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.label !== undefined ? rowItem.modelData.label : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Math.max(11, Math.round(0.72 * area.textPx))
                    font.bold: tile.far
                    // Darker than the tile's grey: these are small words.
                    color: rowItem.danger ? tile.c("#d92d20") : tile.far ? tile.c("#1b1f24") : tile.c("#3d4650")
                }
                Text {
                    id: rowValue
                    renderType: Text.NativeRendering
                    objectName: "value"
                    width: rowItem.hasLevel && area.roomy ? 0.3 * area.width : Math.max(0, area.width - rowLabel.width - 6 - rowItem.cut)
                    x: area.width - rowItem.cut - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.text !== undefined ? rowItem.modelData.text : "--"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    // A value is never cut: it takes a smaller size instead.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.pixelSize: Math.round(area.textPx)
                    font.bold: true
                    color: tile.stale ? tile.c("#9aa3ab") : rowItem.danger ? tile.c("#d92d20") : tile.c("#1b1f24")
                }
                Item {
                    id: bar
                    objectName: "bar"
                    x: rowLabel.width + 6
                    // A narrow tile leaves the bar no room: it shrinks to nothing, never below.
                    width: Math.max(0, rowValue.x - 10 - x)
                    height: Math.max(6, Math.min(16, 0.32 * area.h))
                    anchors.verticalCenter: parent.verticalCenter
                    visible: area.roomy && (rowItem.hasLevel || (rowItem.modelData.zones || []).length > 0)
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: tile.c("#d5dbe0")
                    }
                    Repeater {
                        model: rowItem.modelData.zones || []
                        delegate: Rectangle {
                            required property var modelData
                            x: modelData.from * bar.width
                            width: Math.max(0, (modelData.to - modelData.from) * bar.width)
                            height: bar.height
                            radius: 3
                            opacity: 0.45
                            color: modelData.kind === "danger" ? tile.c("#d92d20") : tile.c("#16a34a")
                        }
                    }
                    Rectangle {
                        objectName: "level"
                        visible: rowItem.hasLevel
                        width: Math.max(bar.height, Math.max(0, rowItem.modelData.fraction) * bar.width)
                        height: bar.height
                        radius: height / 2
                        color: tile.stale || tile.stopped ? tile.c("#9aa3ab")
                               : rowItem.danger ? tile.c("#d92d20") : tile.c("#1b1f24")
                    }
                }
            }
        }
    }
}
