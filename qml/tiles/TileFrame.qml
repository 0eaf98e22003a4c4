import QtQuick
import Navorin

// The panel every dashboard tile draws on: face, border, margin, the name line and the colour
// roles, all in the dashboard's own palette. A tile only lays out what the page gives it.
TileFace {
    id: frame
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    // Where the name line's own size is not fixed by the page: the tile's rule.
    property real nameSize: 13
    property bool strongName: false
    property alias nameLine: nameLine
    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width

    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }
    function align(a) { return a === "left" ? Text.AlignLeft : a === "right" ? Text.AlignRight : Text.AlignHCenter }
    function clamp(x, lo, hi) { return Math.max(lo, Math.min(hi, x)) }
    // The first of the forms (longest first) that fits the room, else the last.
    function fitting(forms, fm, room) {
        if (!forms || forms.length === 0) return ""
        for (var i = 0; i < forms.length; i++)
            if (fm.advanceWidth(forms[i]) <= room) return forms[i]
        return forms[forms.length - 1]
    }

    readonly property color ink: c("#1b1f24")
    readonly property color muted: c("#5b6670")
    readonly property color track: c("#d5dbe0")
    readonly property color staleGrey: c("#9aa3ab")
    readonly property color brown: c("#9a3412")
    readonly property color levelBlue: c("#0b6fa4")
    readonly property color warnRed: c("#d92d20")

    color: c("#ffffff")
    border.color: track
    border.width: 1
    radius: 0

    Text {
        id: nameLine
        // Every tile's texts are drawn as the font's own glyphs: the scalable kind (Qt's default)
        // took a third of software GL's drawing time for a dashboard of thirty tiles.
        renderType: Text.NativeRendering
        // The tile's name gives way first (the boat's screen check reads this).
        readonly property string holds: "name"
        x: frame.margin
        y: frame.margin
        width: Math.max(0, frame.width - 2 * frame.margin)
        text: frame.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        horizontalAlignment: frame.align(frame.labelAlign)
        font.pixelSize: Math.max(1, Math.floor(frame.nameSize))
        font.bold: frame.strongName || frame.far
        color: frame.strongName || frame.far ? frame.ink : frame.muted
    }
}
