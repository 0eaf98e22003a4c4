import QtQuick

// The base item of every layer's delegate over the board: one row of the tile model, placed on
// whole pixels inside its cells, half the tile gap in from every side.
Item {
    id: box
    required property var host
    required property string key
    required property string tid
    required property string type
    required property int cx
    required property int cy
    required property int cw
    required property int ch
    required property string path
    required property string tname
    required property string tshort
    required property string tlabel
    required property string tshape
    required property string tsource
    required property string talso
    required property string tkind
    required property string ttext
    required property string tpicture
    required property string tpaths
    required property string tlabels
    required property string tbands
    required property string twarn
    required property string layers
    required property string tscale
    required property string tframe
    required property real tredline
    required property int tevery
    required property int tpoints
    required property string tnumber
    required property int tsize
    required property bool tbox
    required property string tminmax
    required property bool troute
    required property bool troutebar
    required property bool tspeed
    required property bool ttimeline
    required property bool tzoom
    required property bool tfollow
    required property string tzone
    required property bool tlayersbutton
    required property bool tchart

    readonly property real g: host.tileGap / 2
    readonly property real cellW: host.grid.cellW
    readonly property real cellH: host.grid.cellH
    x: Math.round(cx * cellW + g)
    y: Math.round(cy * cellH + g)
    width: Math.round((cx + cw) * cellW - g) - x
    height: Math.round((cy + ch) * cellH - g) - y
}
