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

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    Column {
        id: words
        objectName: "words"
        x: tile.margin
        y: tile.editing ? 52 : tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        spacing: tile.body * 0.5
        Text {
            objectName: "title"
            width: parent.width
            wrapMode: Text.WordWrap
            font.bold: true
            font.pixelSize: Math.trunc(tile.body * 1.3)
            color: tile.c("#1b1f24")
            text: tile.editing ? "Editing your dashboard" : "Make this dashboard yours"
        }
        Text {
            objectName: "body"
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
        y: words.y + words.height + tile.body
        width: Math.min(tile.width - 2 * tile.margin, editText.implicitWidth + 40)
        height: Math.max(44, tile.body * 2.4)
        radius: 8
        color: editTap.pressed ? Theme.keep("#c2410c") : Theme.keep("#ea580c")
        Text {
            id: editText
            anchors.centerIn: parent
            text: "Edit dashboard"
            font.bold: true
            font.pixelSize: Math.trunc(tile.body)
            color: Theme.keep("#ffffff")
        }
        TapHandler {
            id: editTap
            enabled: button.visible
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: tile.editTapped()
        }
    }
}
