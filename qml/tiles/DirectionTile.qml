import QtQuick
import Navorin
import "../js/DirArt.js" as DirArt
import "../js/WindArt.js" as WindArt

// A direction (heading, course, the wind's or the current's direction) as a card, a rose, one
// big number or a tape, with a second direction marked on it.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    property real direction: NaN
    property bool magnetic: false
    property real also: NaN
    property bool alsoMagnetic: false
    property string alsoLabel: ""
    property bool stale: false
    property string shape: "rose"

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
        && WindArt.wordsReach(DirArt.paint, DirArt.boxFor, fullW, fullH, shape, record, width - cornerCover - margin, height - cornerCover - area.y)
    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }

    // The colours follow the palette only, so new values do not convert them again.
    readonly property var colours: ({
        ink: String(c("#1b1f24")), muted: String(c("#5b6670")), stale: String(c("#9aa3ab")), line: String(c("#d5dbe0")),
        accent: String(k("#ea580c")), water: String(c("#0b6fa4")), tile: String(c("#ffffff"))
    })
    // The label's family, read once: reading fontInfo asks the font database again each time,
    // and the record below is made again at every new value.
    readonly property string labelFamily: label.fontInfo.family
    // Counts the colours' changes, for the drawing's key: cheaper there than the colours' text.
    property int colourTurn: 0
    onColoursChanged: colourTurn += 1
    readonly property var record: ({
        dir: direction, mag: magnetic, also: also, alsoMag: alsoMagnetic, alsoLabel: alsoLabel,
        stale: stale, family: labelFamily, col: colours
    })
    readonly property string look: DirArt.lookFor(area.width, area.height, shape)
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
        // (see TileCanvas). The colours as a count of their changes (the record written out
        // whole cost some sixty microseconds a new value).
        key: JSON.stringify([tile.labelFamily, tile.colourTurn, tile.shape, width, height, tile.palette])
        values: JSON.stringify([tile.direction, tile.magnetic, tile.also, tile.alsoMagnetic, tile.alsoLabel, tile.stale])
        box: DirArt.boxFor(width, height, tile.shape)
        draw: function (ctx, words, measure, parts) { DirArt.paint(ctx, width, height, tile.shape, tile.record, words, measure, parts, box) }
    }
}
