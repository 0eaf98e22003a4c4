import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// One large button that starts and stops following the route; the page sends the command.
TileFace {
    id: tile

    property bool hasRoute: false
    property bool following: false
    property bool active: true
    property color followColor: Theme.keep("#2563eb")
    property string palette: "day"

    signal followOrStop()

    readonly property string state3: !hasRoute ? "none" : following ? "following" : "ready"

    function c(day) { return Theme.at(day, palette, false) }

    color: c("#ffffff")
    border.width: 1
    border.color: c("#d5dbe0")

    Rectangle {
        id: button
        objectName: "button"
        readonly property real inset: Math.max(4, Math.min(16, 0.12 * tile.height)) + tile.border.width
        x: inset
        y: inset
        width: Math.max(0, tile.width - 2 * inset)
        height: Math.max(0, tile.height - 2 * inset)
        radius: 8
        readonly property bool pressed: tap.pressed
        color: tile.state3 === "none" ? tile.c("#e3e8ec")
             : tile.state3 === "ready" ? (pressed ? Qt.darker(tile.followColor, 1.2) : tile.followColor)
             : (pressed ? Theme.keep("#8f1c13") : Theme.keep("#b42318"))

        Text {
            renderType: Text.NativeRendering
            objectName: "label"
            anchors.fill: parent
            anchors.margins: 6
            text: tile.state3 === "none" ? "No route" : tile.state3 === "ready" ? "Follow route" : "Stop"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            font.pixelSize: BT.fontPx(0.42, button.height, 14, 40)
            fontSizeMode: Text.Fit
            minimumPixelSize: 12
            color: tile.state3 === "none" ? tile.c("#4b5560") : Theme.onFill(button.color)
        }
        TapHandler {
            id: tap
            enabled: tile.active && tile.hasRoute
            gesturePolicy: TapHandler.ReleaseWithinBounds
            grabPermissions: PointerHandler.TakeOverForbidden
            onTapped: tile.followOrStop()
        }
    }
}
