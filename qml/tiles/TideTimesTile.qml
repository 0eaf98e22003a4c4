import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The coming high and low waters at the station nearest the boat, the next one in bold, as
// many as the tile's height allows. The page predicts and formats; the tile lays them out.
NamedTileFace {
    id: tile
    smallName: true

    property bool has: false
    property string note: ""
    property var turns: []
    property string stationText: ""

    // The resize mark over the bottom-right corner while editing (cornerCover): the note ends
    // before it.

    Text {
        renderType: Text.NativeRendering
        objectName: "note"
        visible: !tile.has
        x: tile.margin
        y: tile.label.y + tile.label.height + tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin - tile.coverPast)
        height: Math.max(0, tile.height - tile.margin - y)
        text: tile.note
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Narrower beside the resize mark, the note takes a smaller size rather than run past the tile.
        fontSizeMode: tile.coverPast > 0 ? Text.Fit : Text.FixedSize
        minimumPixelSize: 9
        font.pixelSize: BT.fontPx(0.1, tile.height, 13, 20)
        color: tile.c("#5b6670")
    }

    Text {
        id: station
        renderType: Text.NativeRendering
        objectName: "station"
        visible: tile.has
        x: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        y: tile.height - tile.margin - height
        text: tile.stationText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: BT.fontPx(0.07, tile.height, 11, 15)
        color: tile.c("#5b6670")
    }

    Item {
        id: area
        objectName: "area"
        visible: tile.has
        x: tile.margin
        y: tile.label.y + tile.label.height + 4
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: Math.max(0, station.y - tile.margin - y)
        readonly property int count: tile.turns ? tile.turns.length : 0
        readonly property real rowH: Math.max(22, Math.min(tile.far ? 64 : 46, height / Math.max(1, Math.min(count, 6))))
        readonly property int shown: Math.max(1, Math.floor(height / rowH))

        Repeater {
            model: (tile.turns || []).slice(0, area.shown)
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "turn" + index
                readonly property real size: Math.max(12, 0.5 * area.rowH)
                readonly property color ink: index === 0 ? tile.c("#1b1f24") : tile.c("#3d4650")
                readonly property bool high: !!modelData && modelData.high === true
                y: index * area.rowH
                width: area.width
                height: area.rowH
                Text {
                    id: kind
                    renderType: Text.NativeRendering
                    objectName: "kind"
                    width: 0.22 * row.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.high ? "▲ High" : "▼ Low"
                    elide: Text.ElideRight
                    font.pixelSize: Math.trunc(0.8 * row.size)
                    font.bold: row.index === 0
                    color: row.high ? Theme.at("#1d4ed8", tile.palette, true) : tile.c("#5b6670")
                }
                Text {
                    renderType: Text.NativeRendering
                    objectName: "when"
                    x: kind.width
                    width: Math.max(0, heightText.x - 6 - x)
                    anchors.verticalCenter: parent.verticalCenter
                    text: (row.modelData.dayText || "") + "  " + (row.modelData.timeText || "")
                    elide: Text.ElideRight
                    font.pixelSize: Math.trunc(row.size)
                    font.bold: row.index === 0
                    color: row.ink
                }
                Text {
                    id: heightText
                    renderType: Text.NativeRendering
                    objectName: "heightText"
                    x: row.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.heightText || ""
                    font.pixelSize: Math.trunc(row.size)
                    font.bold: row.index === 0
                    color: row.ink
                }
            }
        }
    }
}
