import QtQuick
import Navorin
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

    function c(day) { return Theme.at(day, palette, false) }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    Text {
        id: label
        objectName: "label"
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name + (tile.stopped ? " · stopped" : "")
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
                y: index * area.h
                width: area.width
                height: area.h

                Text {
                    id: rowLabel
                    width: 0.24 * area.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.label !== undefined ? rowItem.modelData.label : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(0.72 * area.textPx)
                    font.bold: tile.far
                    color: rowItem.danger ? tile.c("#d92d20") : tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
                }
                Text {
                    id: rowValue
                    objectName: "value"
                    width: rowItem.hasLevel ? 0.3 * area.width : area.width - 0.24 * area.width
                    x: area.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.text !== undefined ? rowItem.modelData.text : "--"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideLeft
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
                    visible: rowItem.hasLevel || (rowItem.modelData.zones || []).length > 0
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
