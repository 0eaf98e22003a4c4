import QtQuick
import Navorin

// Laid under a panel's contents: every tap and wheel turn stays on the panel, so the map under
// it never moves.
Item {
    anchors.fill: parent
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
}
