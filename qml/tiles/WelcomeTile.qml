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

    // Where the words start while editing: below the remove mark that the page draws over the
    // tile's top-left corner (the host says how far it reaches in).
    property real editTop: 52

    // What the host draws over the tile besides its corners' marks (the page's arrows towards
    // more of the board), as rectangles in the tile: the guide's lines end short of them, or
    // start past them.
    property var covers: []
    // Laid out again only when what lies over the tile changes, not at every step of a pan
    // that moves nothing over it.
    readonly property string coverKey: JSON.stringify(covers.filter(function (c) {
        return c.x < width && c.x + c.width > 0 && c.y < height && c.y + c.height > 0
    }).map(function (c) { return [Math.round(c.x), Math.round(c.y), Math.round(c.width), Math.round(c.height)] }))
    onCoverKeyChanged: { bodyText.forceLayout(); for (var i = 0; i < probes.count; i++) probes.itemAt(i).forceLayout() }
    function flow(line, top) {
        for (var i = 0; i < covers.length; i++) {
            var c = covers[i], y = top + line.y
            if (y + line.height <= c.y - 2 || y >= c.y + c.height + 2) continue
            var left = c.x - 6 - words.x, right = c.x + c.width + 6 - words.x
            if (right <= line.x || left >= line.x + line.width) continue
            if (c.x + c.width / 2 > words.x + words.width / 2) {
                line.width = Math.max(0, left - line.x)
            } else {
                line.width = Math.max(0, line.x + line.width - right)
                line.x = right
            }
        }
    }

    // The room the words have above the button: on a small tile the guide's sentences give way
    // first, then the heading's last words; the button is always whole inside the tile. While
    // editing the steps matter most: they go smaller first, then the heading gives way to them
    // (the edit bar says as much).
    readonly property real buttonH: Math.max(48, body * 2.4)
    readonly property real room: editing ? height - words.y - margin
                                         : height - margin - buttonH - Math.min(body, margin) - words.y
    readonly property string bodyWords: editing
        ? ["• Drag a tile to move it.", "• Drag its bottom-right corner to resize it.",
           "• Tap a tile to change what it shows.", "• Tap an empty space to add a tile.",
           "• Tap ✕ to remove a tile, this one too.", "",
           "Tap Done at the top when you've finished."].join("\n")
        : "Show the numbers you care about, the tide, the wind, and more. Swipe left or right for your other dashboards."
    readonly property int bodySize: Math.trunc(body)
    // The body's height at its own size and at each smaller one that editing may take.
    readonly property var probeSizes: editing ? [bodySize, 12, 11, 10].filter(function (z, i) { return i === 0 || z < bodySize }) : [bodySize]
    Repeater {
        id: probes
        model: tile.probeSizes
        Text {
            visible: false
            renderType: Text.NativeRendering
            width: words.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.15
            font.pixelSize: modelData
            text: tile.bodyWords
            // As the body stands under the heading.
            onLineLaidOut: (line) => tile.flow(line, words.y + title.implicitHeight + words.spacing)
        }
    }
    function probeHeight(i) { var p = probes.count > i ? probes.itemAt(i) : null; return p ? p.implicitHeight : Infinity }
    // The body's size and whether the heading stays: locked, the usual size with the heading or
    // no body; editing, the largest size down to 11 px under the heading, else the steps alone
    // down to 10 px, else the heading alone.
    readonly property var fit: {
        var withTitle = title.implicitHeight + words.spacing
        if (!editing) return { size: withTitle + probeHeight(0) <= room ? bodySize : 0, title: true }
        for (var i = 0; i < probes.count; i++)
            if (probeSizes[i] >= 11 && withTitle + probeHeight(i) <= room) return { size: probeSizes[i], title: true }
        for (i = 0; i < probes.count; i++) if (probeHeight(i) <= room) return { size: probeSizes[i], title: false }
        return { size: 0, title: true }
    }
    readonly property bool bodyFits: fit.size > 0

    Column {
        id: words
        objectName: "words"
        x: tile.margin
        y: tile.editing ? Math.max(tile.margin, tile.editTop) : tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        spacing: tile.body * 0.5
        Text {
            id: title
            renderType: Text.NativeRendering
            objectName: "title"
            readonly property string holds: "name"
            visible: tile.fit.title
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
            font.pixelSize: tile.bodyFits ? tile.fit.size : tile.bodySize
            color: tile.c("#3d4650")
            text: tile.bodyWords
            onLineLaidOut: (line) => tile.flow(line, words.y + y)
            onYChanged: if (tile.covers.length > 0) forceLayout()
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
