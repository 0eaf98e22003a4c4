import QtQuick
import Navorin
import QtQuick.Shapes
import "../js/TileMath.js" as TileMath

// One value as a line over its last samples, newest at the right, with the highest and lowest
// marked and the value now above it, large in front of it, or left out.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property string valueAlign: "center"
    property real labelSize: 0
    property var shown: ({ text: "--", unit: "" })
    property var points: []
    property var scale: ({ f: 1, o: 0 })
    property int shownPoints: 0
    property real shiftS: 0
    property int every: 10
    property bool stale: false
    property string numberAt: "above"

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    // The resize mark over the bottom-right corner while editing (cornerCover): what reaches it
    // ends that much further left.
    readonly property bool over: numberAt === "over"
    readonly property int capacity: TileMath.graphCapacity(shownPoints, plot.width)
    readonly property int endIndex: TileMath.graphEnd(points ? points.length : 0, shiftS, Math.max(1, every))
    readonly property int startIndex: Math.max(0, endIndex - capacity + 1)
    readonly property var drawn: TileMath.graphDrawn(points || [], endIndex, capacity, scale)
    readonly property var range: TileMath.graphRange(drawn)
    readonly property real step: plot.width / Math.max(1, capacity - 1)
    readonly property var runs: TileMath.graphRuns(drawn, range, endIndex, step, plot.width, plot.height)
    readonly property real nameSize: labelSize > 0 ? labelSize : TileMath.clamp(height * 0.14, 13, 40)
    readonly property real smallSize: TileMath.clamp(nameSize * 0.6, 11, 16)
    readonly property color lineColor: stale ? c("#9aa3ab") : k("#0b6fa4")
    readonly property string side: shown && shown.side ? shown.side : ""

    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }
    function unitColor() {
        return side === "port" ? k("#c81e1e") : side === "starboard" ? k("#15803d") : c("#5b6670")
    }
    function yOf(v) { return range ? plot.height * (1 - (v - range.lo) / (range.hi - range.lo)) : 0 }

    property alias plot: plot
    property alias nameText: nameText
    property alias number: number
    property alias bigNumber: bigNumber
    property alias agoLabel: agoLabel
    property alias nowLabel: nowLabel
    property alias waiting: waiting

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1

    Text {
        id: nameText
        renderType: Text.NativeRendering
        x: tile.margin
        y: tile.margin
        width: tile.width - 2 * tile.margin
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: Math.floor(tile.nameSize)
        font.bold: true
        color: tile.c("#1b1f24")
    }

    Row {
        id: numberRow
        visible: tile.numberAt === "above"
        readonly property real size: TileMath.clamp((tile.height - nameText.y - nameText.height) * 0.3 / 1.2, 14, tile.far ? 120 : 90)
        y: nameText.y + nameText.height
        readonly property real roomW: tile.width - 2 * tile.margin - TileMath.cutAt(tile, y, height)
        x: tile.margin + (tile.valueAlign === "left" ? 0 : tile.valueAlign === "right" ? roomW - width : (roomW - width) / 2)
        spacing: 6
        // The row's texts are empty while it is hidden: a text laid out again at every value
        // costs the same shown or not.
        Text {
            id: number
            renderType: Text.NativeRendering
            text: tile.numberAt !== "above" ? "" : tile.shown ? tile.shown.text : "--"
            textFormat: Text.PlainText
            font.pixelSize: Math.floor(numberRow.size)
            font.bold: true
            color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
        }
        Text {
            renderType: Text.NativeRendering
            visible: text !== ""
            text: tile.numberAt === "above" && tile.shown && tile.shown.unit ? tile.shown.unit : ""
            textFormat: Text.PlainText
            anchors.baseline: number.baseline
            font.pixelSize: Math.floor(Math.max(11, number.font.pixelSize * (tile.side ? 0.45 : 0.38)))
            font.bold: tile.side !== ""
            color: tile.unitColor()
        }
    }

    Text { id: timeMetrics; renderType: Text.NativeRendering; visible: false; text: "now"; font.pixelSize: Math.floor(tile.smallSize) }

    Item {
        id: plot
        x: tile.margin
        width: tile.width - 2 * tile.margin - TileMath.cutAt(tile, y, height)
        y: (tile.numberAt === "above" ? numberRow.y + numberRow.height : nameText.y + nameText.height) + 4
        height: Math.max(20, tile.height - tile.margin - y - timeMetrics.height - 2)

        // Each new sample makes the line (and the fill) anew: the shapes are cut into triangles
        // on a worker thread rather than in the frame, and show the sample a frame later.
        Shape {
            id: fillShape
            visible: tile.over
            anchors.fill: parent
            antialiasing: true
            asynchronous: true
            ShapePath {
                strokeColor: "transparent"
                fillColor: Qt.rgba(tile.lineColor.r, tile.lineColor.g, tile.lineColor.b, 0.16)
                PathMultiline {
                    paths: tile.over ? tile.runs.map(function (run) {
                        return run.concat([Qt.point(run[run.length - 1].x, plot.height), Qt.point(run[0].x, plot.height), run[0]])
                    }) : []
                }
            }
        }

        Repeater {
            id: marks
            // A count, not a list of the two values: a new list at every sample made both marks
            // again for every graph.
            model: tile.range ? 2 : 0
            delegate: Item {
                required property int index
                readonly property real modelData: tile.range ? (index === 0 ? tile.range.max : tile.range.min) : 0
                y: tile.yOf(modelData)
                width: plot.width
                Rectangle { width: plot.width; height: 1; color: tile.c("#e3e8ec") }
                property alias value: valueMark
                Text {
                    id: valueMark
                    renderType: Text.NativeRendering
                    y: -1 - height
                    text: TileMath.graphFmt(modelData, tile.range.max - tile.range.min)
                    font.pixelSize: Math.floor(tile.smallSize)
                    color: tile.c("#5b6670")
                }
            }
        }

        Shape {
            id: lineShape
            anchors.fill: parent
            antialiasing: true
            asynchronous: true
            opacity: tile.over ? 0.45 : 1
            ShapePath {
                fillColor: "transparent"
                strokeColor: tile.lineColor
                strokeWidth: TileMath.clamp(plot.height / 60, 2, 4)
                joinStyle: ShapePath.RoundJoin
                capStyle: ShapePath.RoundCap
                PathMultiline { paths: tile.runs }
            }
        }

        Row {
            id: bigRow
            visible: tile.over
            anchors.centerIn: parent
            spacing: 6
            readonly property string unitS: tile.over && tile.shown && tile.shown.unit ? tile.shown.unit : ""
            readonly property real size: Math.max(14, Math.min(plot.height * 0.62, tile.far ? 260 : 180,
                (plot.width - 12) / Math.max(1, 0.62 * bigNumber.text.length + 0.25 * unitS.length)))
            Text {
                id: bigNumber
                renderType: Text.NativeRendering
                text: !tile.over ? "" : tile.shown ? tile.shown.text : "--"
                textFormat: Text.PlainText
                font.pixelSize: Math.floor(bigRow.size)
                font.bold: true
                color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
            }
            Text {
                renderType: Text.NativeRendering
                visible: text !== ""
                text: bigRow.unitS
                textFormat: Text.PlainText
                anchors.baseline: bigNumber.baseline
                font.pixelSize: Math.floor(Math.max(11, bigNumber.font.pixelSize * (tile.side ? 0.45 : 0.38)))
                font.bold: tile.side !== ""
                color: tile.unitColor()
            }
        }

        Text {
            id: waiting
            renderType: Text.NativeRendering
            visible: !tile.range && !tile.over && tile.shiftS <= 0
            anchors.centerIn: parent
            // Beside the resize mark the words take a smaller size rather than run under it.
            width: tile.coverPast > 0 ? plot.width : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            text: "Waiting for values"
            font.pixelSize: Math.floor(tile.smallSize)
            color: tile.c("#5b6670")
        }
    }

    // The marks' value texts, found by the tests.
    function markText(i) { return marks.count > i && marks.itemAt(i) ? marks.itemAt(i).value.text : "" }

    Text {
        id: agoLabel
        renderType: Text.NativeRendering
        // Left out where it would run into "now".
        visible: implicitWidth + nowLabel.implicitWidth + 8 <= tile.width - 2 * tile.margin - tile.coverPast
        x: tile.margin
        y: tile.height - tile.margin - height
        text: TileMath.whenText((tile.capacity - 1) * tile.every - tile.shiftS, tile.every)
        font.pixelSize: Math.floor(tile.smallSize)
        color: tile.c("#5b6670")
    }
    Text {
        id: nowLabel
        renderType: Text.NativeRendering
        // Beside the resize mark there is no room for it and the waiting words at once: with no
        // line drawn yet, "now" gives way.
        visible: !(tile.coverPast > 0 && waiting.visible && !tile.stale)
        x: tile.width - tile.margin - tile.coverPast - width
        y: tile.height - tile.margin - height
        text: tile.stale ? "Not updating" : TileMath.whenText(-tile.shiftS, tile.every)
        font.pixelSize: Math.floor(tile.smallSize)
        color: tile.stale ? tile.c("#9a3412") : tile.c("#5b6670")
    }
}
