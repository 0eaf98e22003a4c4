import QtQuick
import Navorin
import "../js/WindArt.js" as WindArt

// The wind off the bow in one of the wind drawings' looks, one wind or both at once.
DrawnTileFace {
    id: tile
    property real angle: NaN
    property string speedText: "--"
    property real otherAngle: NaN
    property string otherText: ""
    property bool both: false
    property real trueAngle: NaN
    property string trueSpeedText: "--"
    shape: "dial"

    // The dial turns into the mini when small (see look).
    paintArt: WindArt.paint
    boxArt: WindArt.boxFor
    lookArt: WindArt.lookFor
    colours: ({
        ink: String(c("#1b1f24")), muted: String(c("#5b6670")), stale: String(c("#9aa3ab")), line: String(c("#d5dbe0")), ring: String(c("#8c96a0")),
        track: String(c("#d5dbe0")), accent: String(k("#ea580c")), accentWords: String(k("#c2410c")), port: String(c("#d92d20")),
        stbd: String(c("#16a34a")), water: String(c("#0b6fa4")), tile: String(c("#ffffff"))
    })
    record: ({
        a: angle, speed: speedText, both: both, t: trueAngle, tspeed: trueSpeedText,
        oa: otherAngle, other: otherText, stale: stale, family: labelFamily, col: colours
    })
    keyFirst: [both]
    drawnValues: [angle, speedText, trueAngle, trueSpeedText, otherAngle, otherText, stale]
}
