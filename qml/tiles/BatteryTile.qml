import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// One battery bank: the voltage large, the charge as a ring about it or as a bar, the current
// and, in rows, the temperature. The page composes every text; the tile lays them out.
TileFace {
    id: tile

    property string voltText: "--"
    property real charge: -1
    property bool low: false
    property string chargeText: ""
    property string currentText: ""
    property string tempText: ""
    property bool stale: false
    property string shape: "ring"
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property real labelSize: 0

    readonly property bool far: layout === "far"
    readonly property bool ring: shape === "ring"
    readonly property real margin: 8 + border.width
    readonly property color levelColor: stale ? c("#9aa3ab") : low ? c("#d92d20") : c("#16a34a")
    readonly property bool hasCharge: BT.isNum(charge) && charge >= 0

    function c(day) { return Theme.at(day, palette, false) }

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
        font.bold: true
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft
                             : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: tile.labelSize > 0 ? Math.trunc(tile.labelSize)
                        : tile.far ? BT.fontPx(0.12, tile.height, 16, 40) : BT.fontPx(0.09, tile.height, 13, 20)
        color: tile.c("#1b1f24")
    }

    Item {
        id: area
        objectName: "area"
        x: tile.margin
        y: label.y + label.height + 2
        width: Math.max(1, tile.width - 2 * tile.margin)
        height: Math.max(1, tile.height - y - tile.margin)
        readonly property int small: Math.trunc(Math.max(11, Math.min(tile.far ? 24 : 17, 0.09 * height, 0.07 * width)))

        // The ring shape.
        Item {
            anchors.fill: parent
            visible: tile.ring
            Text {
                id: bottomLine
                renderType: Text.NativeRendering
                objectName: "bottomLine"
                width: area.width
                y: area.height - height
                text: tile.currentText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                // The current and time left are values: a smaller size, never an ellipsis.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                maximumLineCount: 1
                font.pixelSize: area.small
                color: tile.c("#5b6670")
            }
            Canvas {
                id: ringArt
                objectName: "ringArt"
                readonly property real d: Math.max(10, Math.min(area.width, area.height - bottomLine.height - 4))
                width: d
                height: d
                x: (area.width - d) / 2
                y: Math.max(0, (area.height - bottomLine.height - 4 - d) / 2)
                property string paintKey: [tile.charge, String(tile.levelColor), tile.palette, width, Theme.palette, Theme.styles !== null].join("|")
                property int paints: 0
                onPaintKeyChanged: requestPaint()
                onPaint: {
                    paints += 1
                    var g = getContext("2d")
                    g.reset()
                    if (tile.charge < 0) return
                    var r = d / 2 - Math.max(4, 0.04 * d)
                    g.lineWidth = Math.max(5, 0.07 * d)
                    g.lineCap = "round"
                    g.strokeStyle = String(tile.c("#d5dbe0"))
                    g.beginPath(); g.arc(d / 2, d / 2, r, 0, 2 * Math.PI); g.stroke()
                    if (tile.hasCharge) {
                        g.strokeStyle = String(tile.levelColor)
                        g.beginPath()
                        g.arc(d / 2, d / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.min(0.999, tile.charge), false)
                        g.stroke()
                    }
                }
            }
            Column {
                anchors.centerIn: ringArt
                width: 0.7 * ringArt.d
                Text {
                    renderType: Text.NativeRendering
                    objectName: "ringVolt"
                    width: parent.width
                    height: 0.3 * ringArt.d
                    text: tile.voltText
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.Fit
                    font.pixelSize: 80
                    minimumPixelSize: 10
                    color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
                }
                Text {
                    renderType: Text.NativeRendering
                    objectName: "ringCharge"
                    visible: tile.chargeText !== ""
                    width: parent.width
                    height: 0.16 * ringArt.d
                    text: tile.chargeText
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.Fit
                    font.pixelSize: 60
                    minimumPixelSize: 9
                    color: tile.low ? tile.c("#d92d20") : tile.c("#1b1f24")
                }
            }
        }

        // The rows shape.
        Column {
            anchors.fill: parent
            visible: !tile.ring
            spacing: 2
            Text {
                renderType: Text.NativeRendering
                width: area.width
                height: 0.42 * area.height
                text: tile.voltText
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                font.pixelSize: 80
                minimumPixelSize: 10
                color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
            }
            Item {
                objectName: "chargeRow"
                visible: tile.hasCharge
                width: area.width
                height: 1.6 * area.small
                Text {
                    id: chargeFigure
                    renderType: Text.NativeRendering
                    objectName: "chargeFigure"
                    x: parent.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.chargeText
                    font.bold: true
                    font.pixelSize: Math.trunc(1.1 * area.small)
                    color: tile.low ? tile.c("#d92d20") : tile.c("#1b1f24")
                }
                Rectangle {
                    id: track
                    objectName: "track"
                    // Never a negative width, also when the figure is wider than the row.
                    width: Math.max(0, (chargeFigure.text === "" ? parent.width - 8 : chargeFigure.x - 8))
                    height: Math.max(6, 0.7 * area.small)
                    radius: height / 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: tile.c("#d5dbe0")
                    Rectangle {
                        objectName: "fill"
                        height: track.height
                        radius: height / 2
                        width: Math.max(track.height, Math.max(0, Math.min(1, tile.charge)) * track.width)
                        color: tile.levelColor
                    }
                }
            }
            Text {
                renderType: Text.NativeRendering
                objectName: "currentLine"
                width: area.width
                text: tile.currentText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                // The current and time left are values: a smaller size, never an ellipsis.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                maximumLineCount: 1
                font.pixelSize: area.small
                color: tile.c("#1b1f24")
            }
            Text {
                renderType: Text.NativeRendering
                objectName: "tempLine"
                visible: tile.tempText !== ""
                width: area.width
                text: tile.tempText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Math.trunc(0.9 * area.small)
                color: tile.c("#5b6670")
            }
        }
    }
}
