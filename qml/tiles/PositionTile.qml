import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath

// The boat's position: the latitude above the longitude, each as large as its half allows.
NamedTileFace {
    id: tile
    property string valueAlign: "center"

    property string latText: "--"
    property string lonText: "--"
    property bool stale: false

    // The resize mark over the bottom-right corner while editing (cornerCover): a line that reaches
    // it is that much narrower.

    readonly property int align: valueAlign === "left" ? Text.AlignLeft : valueAlign === "right" ? Text.AlignRight : Text.AlignHCenter
    property alias latLine: latLine
    property alias lonLine: lonLine

    Item {
        id: column
        x: tile.margin
        y: tile.label.y + tile.label.height + 2
        width: Math.max(1, tile.width - 2 * tile.margin)
        height: Math.max(1, tile.height - y - tile.margin)

        // Each line finds its own largest whole size from 72 down to 10 that fits its half.
        Text {
            id: latLine
            objectName: "latLine"
            renderType: Text.NativeRendering
            width: column.width - TileMath.cutAt(tile, column.y + latLine.y, latLine.height)
            height: column.height / 2
            text: tile.latText
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            horizontalAlignment: tile.align
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            font.pixelSize: 72
            font.bold: true
            color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
        }
        Text {
            id: lonLine
            objectName: "lonLine"
            renderType: Text.NativeRendering
            y: column.height / 2
            width: column.width - TileMath.cutAt(tile, column.y + lonLine.y, lonLine.height)
            height: column.height / 2
            text: tile.lonText
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            horizontalAlignment: tile.align
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            font.pixelSize: 72
            font.bold: true
            color: tile.stale ? tile.c("#9aa3ab") : tile.c("#1b1f24")
        }
    }
}
