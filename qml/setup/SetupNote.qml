import QtQuick
import Navorin

// The closing note of a tile setup: a short word on what the tile does and doesn't do.
Text {
    id: end
    required property var page
    readonly property string type: page.tileDraft ? String(page.tileDraft.type) : ""
    width: parent ? parent.width : 400

    readonly property var notes: ({
        percent: "Marks the level and turns it red beyond the limit. It doesn't sound an alarm.",
        engine: "Green is normal, red is danger: the value turns red there. It doesn't sound an alarm.",
        battery: "The charge turns red below the low charge level. 50 % suits any battery: lead-acid ones shouldn't go lower. Lithium ones can go to 20 %.",
        tide: "Predicted on this device for the tide station nearest the boat, within 50 nm.",
        sun: "Worked out on this device for where the boat is. Civil: light enough to see the horizon and work on deck. Nautical: the horizon is gone.",
        daylight: "Worked out on this device for where the boat is. Civil twilight: light enough to see the horizon and work on deck. Nautical: the horizon is gone.",
        moon: "Worked out on this device for where the boat is.",
        sunpath: "Worked out on this device for where the boat is.",
        eta: "While following a route, at the boat's speed. Before setting off, the whole route at the cruising speed (Settings → Boat).",
        timer: "One timer for the boat: every timer tile and screen counts down the same. At zero it sounds like an alarm.",
        tidetimes: "The next highs and lows at the tide station nearest the boat, within 50 nm.",
        current: "The current at the place nearest the boat, within 10 nm: which way and how fast it runs, and when it next turns slack or is strongest.",
        tidedepth: "The depth sounder's depth. Move the timeline and it shows the depth then: changed by how much the tide will rise or fall, from the nearest station.",
        plotter: "This device's own state. A ring turns amber from 75 % and red from 90 %; the temperature from 70 °C and 80 °C.",
        anchor: "The alarm sounds when the boat has been farther than this from the anchor for 3 seconds, or has had no position for a minute. Allow for the length of chain or rode let out. Every anchor tile, and every screen on board, uses the same distance."
    })
    readonly property string note: notes[type] || ""

    objectName: "setupNote"
    visible: note !== ""
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    text: note
    font.pixelSize: 14
    color: Theme.c("#5b6670")
}
