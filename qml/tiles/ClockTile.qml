import QtQuick
import Navorin
import "../js/SkyTiles.js" as Sky

// The application's displayed time in the tile's zone, with the date and the zone under it;
// amber while the timeline is moved away from now.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property string valueAlign: "center"
    property real at: Date.now()
    property real timeShift: 0
    property string shiftText: ""
    property real zoneOffset: NaN
    property string zoneName: ""
    property bool clock12: false
    // The boat's longitude, for a clock labelled "Boat" whose zone the platform does not know:
    // it then keeps the boat's nautical zone (15° of longitude an hour) rather than this device's.
    property real boatLon: NaN

    readonly property bool far: layout === "far"
    readonly property bool shifted: timeShift !== 0
    readonly property real margin: 8 + border.width
    readonly property string align: Sky.alignOf(valueAlign)
    readonly property real shownOffset: Sky.clockOffset(zoneOffset, zoneName, boatLon)
    readonly property bool ownZone: isNaN(shownOffset)
    readonly property var texts: Sky.clockTexts(at, shownOffset, clock12)
    readonly property string timeText: texts.time
    readonly property string dateText: texts.date
    readonly property string offsetText: texts.offset
    readonly property string zoneLine: Sky.zonePart(texts, zoneName, shifted, shiftText)
    readonly property string dateLine: Sky.dateLine(texts, zoneName, shifted, shiftText)
    // The resize mark over the bottom-right corner while editing (cornerCover): the time and the
    // date line keep clear of it. Beside it they are narrower; where even the zone alone does not
    // fit beside it, the date line takes the name's place at the top (the name gives way) and the
    // time ends above it.
    readonly property real lineW: width - 2 * margin
    readonly property bool dateOnTop: coverPast > 0 && zoneFit.advanceWidth > lineW - coverPast
    readonly property real bodyW: coverPast > 0 && !dateOnTop ? lineW - coverPast : lineW
    TextMetrics { id: zoneFit; font.pixelSize: 8; text: tile.zoneLine }
    // Where the whole line does not fit even at its smallest, the date gives way: the zone stays,
    // so the time never reads as another zone's.
    readonly property string shownDate: dateFit.advanceWidth <= bodyW ? dateLine : zoneLine
    TextMetrics { id: dateFit; font.pixelSize: 10; text: tile.dateLine }

    function c(day) { return Theme.at(day, palette, false) }
    function hAlign(a) { return a === "left" ? Text.AlignLeft : a === "right" ? Text.AlignRight : Text.AlignHCenter }

    color: c("#ffffff")
    border.color: shifted ? Theme.keep("#b7791f") : c("#d5dbe0")
    border.width: 1

    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        visible: !tile.dateOnTop
        x: tile.margin; y: tile.margin
        width: tile.lineW
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.hAlign(Sky.alignOf(tile.labelAlign))
        font.pixelSize: Sky.nameSize(tile.height, tile.far, false)
        font.bold: tile.far
        color: tile.c(tile.far ? "#1b1f24" : "#5b6670")
    }
    Text {
        id: time
        renderType: Text.NativeRendering
        objectName: "time"
        x: tile.margin; y: tile.dateOnTop ? date.y + date.height : label.y + label.height
        width: tile.bodyW
        // The date line keeps room for one line of its smallest words under the time.
        height: tile.dateOnTop ? Math.max(1, tile.height - tile.cornerCover - y)
                               : Math.max(1, Math.min((tile.height - y - tile.margin) * 0.68, tile.height - y - tile.margin - 15))
        text: tile.timeText
        font.bold: true
        font.pixelSize: 120
        fontSizeMode: Text.Fit
        minimumPixelSize: 12
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: tile.hAlign(tile.align)
        color: tile.shifted ? Theme.keep("#b7791f") : tile.c("#1b1f24")
    }
    Text {
        renderType: Text.NativeRendering
        id: date
        objectName: "date"
        x: tile.margin; y: tile.dateOnTop ? Math.max(tile.margin, tile.topCover) : time.y + time.height
        width: tile.bodyW
        height: tile.dateOnTop ? Math.max(12, Math.min(22, (tile.height - 2 * tile.margin) * 0.25))
                               : Math.max(1, tile.height - y - tile.margin)
        text: tile.shownDate
        font.pixelSize: 22
        fontSizeMode: Text.Fit
        // The zone alone, on the smallest clocks, may go smaller still rather than be cut.
        minimumPixelSize: tile.shownDate === tile.dateLine ? 10 : 8
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
        horizontalAlignment: tile.hAlign(tile.align)
        color: tile.shifted ? Theme.keep("#b7791f") : tile.c("#5b6670")
    }
}
