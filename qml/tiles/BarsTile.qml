import QtQuick
import Navorin
import "../js/TileMath.js" as M

// Several percentages side by side as level bars (tanks, batteries), upright or lying, each
// marked at its own limit and red beyond it.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property var bars: []
    property string shape: "vertical"

    readonly property bool far: layout === "far"
    readonly property bool across: shape === "horizontal"
    readonly property real margin: 8 + border.width
    readonly property int count: Math.max(1, bars ? bars.length : 0)
    function c(day) { return Theme.at(day, palette, false) }

    function known(x) { return typeof x === "number" && !isNaN(x) }
    function beyond(bar) {
        if (!bar || !known(bar.fraction) || bar.fraction < 0 || !bar.side) return false
        return bar.side === "below" ? bar.fraction * 100 < bar.level : bar.fraction * 100 > bar.level
    }
    // The share of the track filled: never below empty or past full, so a reading beyond the
    // scale pins at its end (its number still says what it is).
    function filled(bar) { return bar && known(bar.fraction) ? Math.max(0, Math.min(1, bar.fraction)) : 0 }
    function fillColor(bar) { return bar.stale ? c("#9aa3ab") : beyond(bar) ? c("#d92d20") : c("#0b6fa4") }
    function textColor(bar) { return bar.stale ? c("#9aa3ab") : beyond(bar) ? c("#d92d20") : c("#1b1f24") }
    function nameColor(bar) { return beyond(bar) ? c("#d92d20") : far ? c("#1b1f24") : c("#5b6670") }
    function clamp(x, a, b) { return Math.max(a, Math.min(b, x)) }
    // Each bar's name in its shorter forms (see nameForms): the first that fits is shown.
    readonly property var nameForms: M.nameForms((bars || []).map(function (b) { return b ? b.label : "" }))
    function nameFor(i, fm, room) {
        var forms = nameForms[i] || [""]
        for (var k = 0; k < forms.length; k++)
            if (fm.advanceWidth(forms[k]) <= room) return forms[k]
        return forms[forms.length - 1]
    }

    property alias label: label
    property alias area: area
    // The bar items, in list order, for tests.
    function barAt(i) { return (across ? rows : columns).itemAt(i) }

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1
    radius: 0

    Text {
        id: label
        renderType: Text.NativeRendering
        readonly property string holds: "name"
        x: tile.margin
        y: tile.margin
        width: tile.width - 2 * tile.margin
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: Math.floor(tile.far ? tile.clamp(tile.height * 0.12, 16, 40) : tile.clamp(tile.height * 0.08, 13, 20))
        font.bold: tile.far
        color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
    }

    Item {
        id: area
        x: tile.margin
        y: label.y + label.height + 6
        width: Math.max(1, tile.width - 2 * tile.margin)
        height: Math.max(1, tile.height - y - tile.margin)

        Repeater {
            id: columns
            model: tile.across ? [] : tile.bars
            delegate: Item {
                id: col
                required property var modelData
                required property int index
                readonly property var bar: modelData
                readonly property real textSize: Math.max(11, Math.min(tile.far ? 34 : 26, width * 0.24, area.height * 0.12))
                readonly property alias track: track
                readonly property alias fill: fill
                readonly property alias mark: mark
                readonly property alias number: number
                readonly property alias barName: barName
                x: index * width
                width: area.width / tile.count
                height: area.height

                Text {
                    id: number
                    renderType: Text.NativeRendering
                    width: col.width
                    text: col.bar.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Math.floor(col.textSize)
                    font.bold: true
                    color: tile.textColor(col.bar)
                }
                Text {
                    id: barName
                    renderType: Text.NativeRendering
                    y: col.height - height
                    width: col.width
                    readonly property string holds: "name"
                    text: tile.nameFor(col.index, nameMetrics, width)
                    FontMetrics { id: nameMetrics; font: barName.font }
                    textFormat: Text.PlainText
                    // Cut at its end: the front says which tank or bank it is ("Battery 2 sta…").
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Math.floor(Math.max(10, col.textSize * 0.7))
                    font.bold: tile.far
                    color: tile.nameColor(col.bar)
                }
                Rectangle {
                    id: track
                    width: tile.clamp(col.width * 0.42, 6, 32)
                    x: (col.width - width) / 2
                    y: number.height + 4
                    height: Math.max(0, barName.y - 4 - y)
                    radius: Math.min(6, width / 2)
                    color: tile.c("#d5dbe0")
                    Rectangle {
                        id: fill
                        width: parent.width
                        height: tile.filled(col.bar) * parent.height
                        y: parent.height - height
                        radius: parent.radius
                        color: tile.fillColor(col.bar)
                    }
                    Rectangle {
                        id: mark
                        visible: !!col.bar.side
                        x: -4
                        width: parent.width + 8
                        height: 3
                        y: tile.clamp((1 - col.bar.level / 100) * parent.height - 1.5, 0, parent.height - 3)
                        color: tile.c("#1b1f24")
                    }
                }
            }
        }

        Repeater {
            id: rows
            model: tile.across ? tile.bars : []
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                readonly property var bar: modelData
                readonly property real textSize: Math.max(11, Math.min(tile.far ? 34 : 24, height * 0.5, area.width * 0.07))
                readonly property alias track: track
                readonly property alias fill: fill
                readonly property alias mark: mark
                readonly property alias number: number
                readonly property alias barName: barName
                y: index * height
                width: area.width
                height: area.height / tile.count

                Text {
                    id: barName
                    renderType: Text.NativeRendering
                    width: area.width * 0.32
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property string holds: "name"
                    text: tile.nameFor(row.index, nameMetrics, width)
                    FontMetrics { id: nameMetrics; font: barName.font }
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Math.floor(Math.max(10, row.textSize * 0.75))
                    font.bold: tile.far
                    color: tile.nameColor(row.bar)
                }
                Text {
                    id: number
                    renderType: Text.NativeRendering
                    width: area.width * 0.2
                    x: row.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.bar.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: Math.floor(row.textSize)
                    font.bold: true
                    color: tile.textColor(row.bar)
                }
                Rectangle {
                    id: track
                    x: barName.width + 6
                    // Never a negative length, however narrow the tile.
                    width: Math.max(0, number.x - 8 - x)
                    height: tile.clamp(row.height * 0.42, 6, 24)
                    anchors.verticalCenter: parent.verticalCenter
                    radius: Math.min(6, height / 2)
                    color: tile.c("#d5dbe0")
                    Rectangle {
                        id: fill
                        height: parent.height
                        width: tile.filled(row.bar) * parent.width
                        radius: parent.radius
                        color: tile.fillColor(row.bar)
                    }
                    Rectangle {
                        id: mark
                        visible: !!row.bar.side
                        y: -4
                        height: parent.height + 8
                        width: 3
                        x: tile.clamp(row.bar.level / 100 * parent.width - 1.5, 0, parent.width - 3)
                        color: tile.c("#1b1f24")
                    }
                }
            }
        }
    }
}
