import QtQuick
import Navorin

// A Wi-Fi network's signal as four rising bars.
Item {
    id: w
    property int strength: 0
    readonly property int lit: strength >= 75 ? 4 : strength >= 50 ? 3 : strength >= 25 ? 2 : strength > 0 ? 1 : 0
    width: 4 * 6 + 3 * 3
    height: 21
    Repeater {
        model: 4
        Rectangle {
            required property int index
            x: index * 9
            width: 6
            height: 6 + 5 * index
            y: w.height - height
            radius: 1.5
            color: Theme.c(index < w.lit ? "#1e2a33" : "#c3cbd2")
        }
    }
}
