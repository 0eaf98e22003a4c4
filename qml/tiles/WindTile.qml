import QtQuick
import Navorin
import "../js/WindArt.js" as WindArt

// The wind off the bow in one of the wind drawings' looks, one wind or both at once.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    property real angle: NaN
    property string speedText: "--"
    property real otherAngle: NaN
    property string otherText: ""
    property bool stale: false
    property bool both: false
    property real trueAngle: NaN
    property string trueSpeedText: "--"
    property string shape: "dial"

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    // The resize mark over the bottom-right corner while editing (cornerCover): where the drawing's
    // words would reach it, the drawing keeps beside it or above it, whichever leaves the drawing
    // larger.
    readonly property real fullW: Math.max(1, width - 2 * margin)
    readonly property real fullH: Math.max(1, height - label.y - label.height - 2 - margin)
    readonly property bool besideMark: Math.min(fullW - coverPast, fullH) >= Math.min(fullW, fullH - coverPast)
    // Whether the drawing's words, at its whole size, would reach the mark.
    readonly property bool wordsReachMark: coverPast > 0
        && WindArt.wordsReach(WindArt.paint, WindArt.boxFor, fullW, fullH, shape, record, width - cornerCover - margin, height - cornerCover - area.y)
    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }

    // The colours follow the palette only, so new values do not convert them again.
    readonly property var colours: ({
        ink: String(c("#1b1f24")), muted: String(c("#5b6670")), stale: String(c("#9aa3ab")), line: String(c("#d5dbe0")), ring: String(c("#8c96a0")),
        track: String(c("#d5dbe0")), accent: String(k("#ea580c")), accentWords: String(k("#c2410c")), port: String(c("#d92d20")),
        stbd: String(c("#16a34a")), water: String(c("#0b6fa4")), tile: String(c("#ffffff"))
    })
    // The label's family, read once: reading fontInfo asks the font database again each time,
    // and the record below is made again at every new value.
    readonly property string labelFamily: label.fontInfo.family
    // Counts the colours' changes, for the drawing's key: cheaper there than the colours' text.
    property int colourTurn: 0
    onColoursChanged: colourTurn += 1
    readonly property var record: ({
        a: angle, speed: speedText, both: both, t: trueAngle, tspeed: trueSpeedText,
        oa: otherAngle, other: otherText, stale: stale, family: labelFamily, col: colours
    })
    // The look drawn in the area just now (the dial turns into the mini when small).
    readonly property string look: WindArt.lookFor(area.width, area.height, shape)
    property alias area: area

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1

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
        font.pixelSize: Math.floor(tile.far ? Math.max(16, Math.min(40, 0.14 * tile.height)) : Math.max(13, Math.min(20, 0.1 * tile.height)))
        font.bold: tile.far
        color: tile.far ? tile.c("#1b1f24") : tile.c("#5b6670")
    }

    TileCanvas {
        id: area
        x: tile.margin
        y: label.y + label.height + 2
        width: tile.wordsReachMark && tile.besideMark ? Math.max(1, tile.fullW - tile.coverPast) : tile.fullW
        height: tile.wordsReachMark && !tile.besideMark ? Math.max(1, tile.fullH - tile.coverPast) : tile.fullH
        // The picture's key holds no value: the values only set the words and move the parts
        // (see TileCanvas). The palette's name is in it, so a change of palette always
        // repaints, even before the converted colours differ; the colours as a count of their
        // changes (the record written out whole cost some sixty microseconds a new value).
        key: JSON.stringify([tile.both, tile.labelFamily, tile.colourTurn, tile.shape, width, height, tile.palette])
        values: JSON.stringify([tile.angle, tile.speedText, tile.trueAngle, tile.trueSpeedText, tile.otherAngle,
                                tile.otherText, tile.stale])
        box: WindArt.boxFor(width, height, tile.shape)
        draw: function (ctx, words, measure, parts) { WindArt.paint(ctx, width, height, tile.shape, tile.record, words, measure, parts, box) }
    }
}
