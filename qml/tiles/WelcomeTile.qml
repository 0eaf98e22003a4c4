import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// A short guide to making a dashboard one's own; removed with its ✕ once read.
TileFace {
    id: tile

    property bool editing: false
    property string palette: "day"
    property string layout: "standard"

    signal editTapped()

    readonly property real margin: 10 + border.width
    readonly property real body: Math.max(13, Math.min(22, Math.min(height * 0.075, width * 0.05)))

    function c(day) { return Theme.at(day, palette, false) }
    // Words on a filled button: white by day; where the palette dims the fill, whichever of
    // white, the tile's ink and its face stands out most against it.
    function wordsOn(fill) {
        return BT.strongest(fill, [Theme.keep("#ffffff"), c("#1b1f24"), c("#ffffff")], function (a, b) {
            return Theme.contrast(Qt.color(a), Qt.color(b))
        })
    }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    // The room the words have above the button: on a small tile the guide's sentences give way
    // first, then the heading's last words; the button is always whole inside the tile.
    readonly property real buttonH: Math.max(48, body * 2.4)
    readonly property real room: editing ? height - words.y - margin
                                         : height - margin - buttonH - Math.min(body, margin) - words.y
    readonly property bool bodyFits: title.implicitHeight + words.spacing + bodyText.implicitHeight <= room

    Column {
        id: words
        objectName: "words"
        x: tile.margin
        y: tile.editing ? 52 : tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        spacing: tile.body * 0.5
        Text {
            id: title
            renderType: Text.NativeRendering
            objectName: "title"
            readonly property string holds: "name"
            width: parent.width
            height: Math.max(0, Math.min(implicitHeight, tile.room))
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: Math.trunc(tile.body * 1.3)
            color: tile.c("#1b1f24")
            text: tile.editing ? "Editing your dashboard" : "Make this dashboard yours"
        }
        Text {
            id: bodyText
            renderType: Text.NativeRendering
            objectName: "body"
            visible: tile.bodyFits
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.15
            font.pixelSize: Math.trunc(tile.body)
            color: tile.c("#3d4650")
            text: tile.editing
                  ? ["• Drag a tile to move it.", "• Drag its bottom-right corner to resize it.",
                     "• Tap a tile to change what it shows.", "• Tap an empty space to add a tile.",
                     "• Tap ✕ to remove a tile, this one too.", "",
                     "Tap Done at the top when you've finished."].join("\n")
                  : "Show the numbers you care about, the tide, the wind, and more. Swipe left or right for your other dashboards."
        }
    }

    Rectangle {
        id: button
        objectName: "editButton"
        visible: !tile.editing
        x: tile.margin
        y: Math.min(words.y + words.height + tile.body, tile.height - tile.margin - height)
        width: Math.min(tile.width - 2 * tile.margin, editText.implicitWidth + 40)
        height: tile.buttonH
        radius: 8
        // Lightened at dusk and night until it stands out from the face; its words then dark.
        color: Theme.at(editTap.pressed ? "#9a3412" : "#c2410c", tile.palette, true)
        Text {
            id: editText
            renderType: Text.NativeRendering
            anchors.centerIn: parent
            text: "Edit dashboard"
            font.bold: true
            font.pixelSize: Math.trunc(tile.body)
            color: tile.wordsOn(button.color)
        }
        TapHandler {
            id: editTap
            enabled: button.visible
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: tile.editTapped()
        }
    }
}
