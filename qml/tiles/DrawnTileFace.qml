import QtQuick
import Navorin
import "../js/WindArt.js" as WindArt

// A tile's face with one drawing under its name (the direction and wind tiles): the drawing's
// area, kept clear of the resize mark, and its key. The tile gives the drawing's functions,
// the record the drawing reads, its colours and the values only its words show.
NamedTileFace {
    id: tile
    property bool stale: false
    property string shape: ""
    // The drawing: paintArt(ctx, w, h, shape, record, words, measure, parts, box),
    // boxArt(w, h, shape) and lookArt(w, h, shape).
    property var paintArt: null
    property var boxArt: null
    property var lookArt: null
    // The colours follow the palette only, so new values do not convert them again.
    property var colours: ({})
    property var record: ({})
    // What the picture depends on besides the common parts, and the values only the words and
    // parts show.
    property var keyFirst: []
    property var drawnValues: []

    // The resize mark over the bottom-right corner while editing (cornerCover): where the drawing's
    // words would reach it, the drawing keeps beside it or above it, whichever leaves the drawing
    // larger.
    readonly property real fullW: Math.max(1, width - 2 * margin)
    readonly property real fullH: Math.max(1, height - label.y - label.height - 2 - margin)
    readonly property bool besideMark: Math.min(fullW - coverPast, fullH) >= Math.min(fullW, fullH - coverPast)
    // Whether the drawing's words, at its whole size, would reach the mark.
    readonly property bool wordsReachMark: coverPast > 0 && paintArt !== null
        && WindArt.wordsReach(paintArt, boxArt, fullW, fullH, shape, record, width - cornerCover - margin, height - cornerCover - area.y)
    // The label's family, read once: reading fontInfo asks the font database again each time,
    // and the record is made again at every new value.
    readonly property string labelFamily: label.fontInfo.family
    // Counts the colours' changes, for the drawing's key: cheaper there than the colours' text.
    property int colourTurn: 0
    onColoursChanged: colourTurn += 1
    // The look drawn in the area just now.
    readonly property string look: lookArt ? lookArt(area.width, area.height, shape) : ""
    readonly property alias area: area

    TileCanvas {
        id: area
        x: tile.margin
        y: tile.label.y + tile.label.height + 2
        width: tile.wordsReachMark && tile.besideMark ? Math.max(1, tile.fullW - tile.coverPast) : tile.fullW
        height: tile.wordsReachMark && !tile.besideMark ? Math.max(1, tile.fullH - tile.coverPast) : tile.fullH
        // The picture's key holds no value: the values only set the words and move the parts
        // (see TileCanvas). The palette's name is in it, so a change of palette always repaints,
        // even before the converted colours differ; the colours as a count of their changes (the
        // record written out whole cost some sixty microseconds a new value).
        key: JSON.stringify(tile.keyFirst.concat([tile.labelFamily, tile.colourTurn, tile.shape, width, height, tile.palette]))
        values: JSON.stringify(tile.drawnValues)
        box: tile.boxArt ? tile.boxArt(width, height, tile.shape) : null
        draw: function (ctx, words, measure, parts) { tile.paintArt(ctx, width, height, tile.shape, tile.record, words, measure, parts, box) }
    }
}
