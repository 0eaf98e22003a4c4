import QtQuick
import Navorin
import "../js/DirArt.js" as DirArt

// A direction (heading, course, the wind's or the current's direction) as a card, a rose, one
// big number or a tape, with a second direction marked on it.
DrawnTileFace {
    id: tile
    property real direction: NaN
    property bool magnetic: false
    property real also: NaN
    property bool alsoMagnetic: false
    property string alsoLabel: ""
    shape: "rose"

    paintArt: DirArt.paint
    boxArt: DirArt.boxFor
    lookArt: DirArt.lookFor
    colours: ({
        ink: String(c("#1b1f24")), muted: String(c("#5b6670")), stale: String(c("#9aa3ab")), line: String(c("#d5dbe0")),
        accent: String(k("#ea580c")), water: String(c("#0b6fa4")), tile: String(c("#ffffff"))
    })
    record: ({
        dir: direction, mag: magnetic, also: also, alsoMag: alsoMagnetic, alsoLabel: alsoLabel,
        stale: stale, family: labelFamily, col: colours
    })
    drawnValues: [direction, magnetic, also, alsoMagnetic, alsoLabel, stale]
}
