import QtQuick
import Navorin

// Laid under a panel's contents: every tap and wheel turn stays on the panel, so the map under
// it never moves.
Item {
    anchors.fill: parent
    // Under the panel's own buttons it never takes their press away: a finger on a button
    // otherwise sometimes lost it to the sink, and the tap did nothing.
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; grabPermissions: PointerHandler.ApprovesTakeOverByAnything }
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; onWheel: (w) => w.accepted = true }
}
