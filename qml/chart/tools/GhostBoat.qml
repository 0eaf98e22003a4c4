import QtQuick
import Navorin
import "../../js/Cards.js" as Cards
import "../../js/MapTools.js" as MT

// Where the boat is expected at the time shown, always faded; labelled while it waits or
// has arrived. The own ship stays where the position says.
Item {
    id: ghostLayer

    required property Item view
    property var camera
    readonly property var window: view.window
    readonly property var core: window ? window.core : null
    readonly property var ghost: core ? MT.chosenGhost(window.selectedShips, core.ghost, core.courseGhost) : null
    readonly property bool hasGhost: !!ghost && typeof ghost.lat === "number" && isFinite(ghost.lat)
                                     && typeof ghost.lon === "number" && isFinite(ghost.lon)
    readonly property point at: {
        void camera
        if (!hasGhost) return Qt.point(0, 0)
        var p = view.latLonToScreen(ghost.lat, ghost.lon)
        return Qt.point(p.x, p.y)
    }
    readonly property string label: hasGhost ? MT.ghostLabel(ghost.phase) : ""
    property alias arrow: arrow
    property alias labelText: labelText

    clip: true
    visible: !!window && window.timeOffset !== 0 && hasGhost && !!view.overlaysShown

    Image {
        id: arrow
        width: 32
        height: 32
        x: ghostLayer.at.x - 16
        y: ghostLayer.at.y - 16
        opacity: 0.55
        sourceSize: Qt.size(64, 64)
        source: ghostLayer.window ? Cards.fileUrl(ghostLayer.window.boatIcon) : ""
        // Its true course on a turned map.
        rotation: (ghostLayer.hasGhost ? MT.num(ghostLayer.ghost.deg, 0) : 0) - MT.num(ghostLayer.view.mapBearing, 0)
    }
    Text {
        id: labelText
        x: ghostLayer.at.x + 20
        y: ghostLayer.at.y - height / 2
        text: ghostLayer.label
        font.pixelSize: 13
        font.italic: true
        color: Theme.c("#1b1f24")
        style: Text.Outline
        styleColor: Theme.c("#ffffff")
        textFormat: Text.PlainText
    }
}
