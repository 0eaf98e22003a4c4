import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath
import "../js/SkyTiles.js" as Sky

// Today from midnight to midnight in the tile's zone as one bar shaded by the light of the sky,
// with the time now marked and the next sunrise or sunset above it.
SkyTileFace {
    id: tile
    property var stretches: []
    property real dayStart: NaN
    property real dayEnd: NaN
    property real now: NaN
    property var hourTexts: []
    property string nextText: ""

    // The resize mark over the bottom-right corner while editing (cornerCover): a line that reaches
    // it is narrower.
    readonly property bool ready: Sky.dayNightReady(note, stretches, dayStart, dayEnd)
    readonly property var lights: ({ day: Theme.keep("#8fd0f8"), civil: Theme.keep("#3f86c6"),
                                     nautical: Theme.keep("#1f4b85"), night: Theme.keep("#0f2140") })
    readonly property var texts: Sky.dayNightTexts(riseText, setText, zoneText)
    readonly property int fits: Sky.fitsOf(lines.height, texts.length)
    readonly property int lineSize: Sky.lineSizeOf(lines.height, fits, 16)
    readonly property alias bar: bar
    readonly property alias hours: hours
    readonly property alias next: next
    readonly property alias lines: lines

    function xAt(t) { return (t - dayStart) / (dayEnd - dayStart) * bar.width }

    // The next event's words whole at the smallest size, to tell whether they fit its line.
    TextMetrics { id: nextWhole; font.bold: true; font.pixelSize: next.minimumPixelSize; text: tile.nextText }
    Text {
        id: next
        renderType: Text.NativeRendering
        objectName: "next"
        readonly property bool shown: tile.ready && tile.nextText !== ""
        visible: shown
        x: tile.margin; y: tile.label.y + tile.label.height + 2
        width: tile.width - 2 * tile.margin - TileMath.cutAt(tile, y, height)
        height: shown ? Math.max(16, Math.min(34, 0.18 * tile.height)) : 0
        text: nextWhole.advanceWidth <= width ? tile.nextText : Sky.shortHours(tile.nextText)
        font.bold: true
        font.pixelSize: Math.max(1, Math.floor(0.8 * height))
        fontSizeMode: Text.Fit
        minimumPixelSize: 11
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tile.c("#1b1f24")
    }
    Item {
        id: bar
        objectName: "bar"
        visible: tile.ready
        x: tile.margin; y: next.y + next.height + 6
        width: tile.width - 2 * tile.margin
        height: Math.max(12, Math.min(44, 0.42 * (tile.height - y - tile.margin)))
        Rectangle {
            id: frame
            objectName: "frame"
            anchors.fill: parent
            radius: Math.min(6, bar.height / 3)
            color: tile.lights.night
            clip: true
            Repeater {
                model: tile.stretches
                Rectangle {
                    x: tile.xAt(modelData.from)
                    width: Math.max(0, tile.xAt(modelData.to) - x)
                    height: frame.height
                    color: tile.lights[modelData.light] !== undefined ? tile.lights[modelData.light] : tile.lights.night
                }
            }
        }
        Rectangle {
            objectName: "nowMark"
            visible: !isNaN(tile.now) && tile.dayStart <= tile.now && tile.now <= tile.dayEnd
            x: tile.xAt(tile.now) - 1.5
            y: -4
            width: 3
            height: bar.height + 8
            radius: 1.5
            color: Theme.keep("#f59e0b")
            border.width: 0.5
            border.color: tile.c("#1b1f24")
        }
    }
    Item {
        id: hours
        objectName: "hours"
        // Only where the tile has room for them under the bar: a short tile keeps the bar alone.
        readonly property bool room: y + height <= tile.height - tile.margin + 1
        visible: tile.ready && room
        x: bar.x; y: bar.y + bar.height + 2
        width: bar.width
        height: Math.max(12, Math.min(18, 0.09 * tile.height))
        readonly property bool narrow: width < 70 * tile.hourTexts.length
        Repeater {
            model: tile.hourTexts
            Text {
                renderType: Text.NativeRendering
                objectName: "hour" + index
                readonly property int last: tile.hourTexts.length - 1
                visible: !hours.narrow || (index > 0 && index < last)
                text: modelData
                font.pixelSize: Math.floor(0.85 * hours.height)
                color: tile.c("#5b6670")
                x: index === 0 ? 0 : index === last ? hours.width - width : index / 4 * hours.width - width / 2
            }
        }
    }
    Column {
        id: lines
        objectName: "lines"
        visible: tile.ready
        clip: true
        x: tile.margin; y: hours.y + hours.height + 2
        width: tile.width - 2 * tile.margin
        height: Math.max(0, tile.height - tile.margin - y)
        Repeater {
            model: tile.fits === 1 ? tile.texts.slice(0, 1) : Sky.linesShown(tile.texts, tile.fits, tile.zoneText)
            Text {
                renderType: Text.NativeRendering
                objectName: "line" + index
                width: lines.width - TileMath.cutAt(tile, lines.y + y, height)
                text: modelData
                font.pixelSize: tile.lineSize
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: Text.AlignHCenter
                color: tile.c(index === 0 ? "#3d4650" : "#5b6670")
            }
        }
    }
}
