import QtQuick

// Laid first in a dialog's card: taps between its elements and wheel turns stay on the card.
MouseArea {
    anchors.fill: parent
    preventStealing: true
    onWheel: (wheel) => wheel.accepted = true
}
