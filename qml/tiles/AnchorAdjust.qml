import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The deck's view along the chain: sky, water, a compass tape on the horizon, a crosshair where
// the anchor was thought to be and the anchor as moved. The four buttons ask for one step each.
Item {
    id: sight

    property real bearing: 0
    property var at: [0, 0]
    property var from: [0, 0]

    signal nudge(real direction)

    readonly property int buttonSize: 52
    readonly property real lateral: Number(at[0]) - Number(from[0])
    readonly property real ahead: Math.max(1, Number(at[1]))
    readonly property real aheadFrom: Math.max(1, Number(from[1]))
    readonly property var anchorAt: BT.sightAnchor(scope.width, lateral, ahead, aheadFrom)

    Item {
        id: scope
        objectName: "scope"
        readonly property real side: Math.min(sight.width, sight.height) - 2 * (sight.buttonSize + 8)
        width: Math.max(0, side)
        height: width
        anchors.centerIn: parent
        Canvas {
            id: canvas
            objectName: "canvas"
            anchors.fill: parent
            visible: scope.side > 0
            property string paintKey: [width, sight.bearing, sight.lateral, sight.ahead, sight.aheadFrom, Theme.palette, Theme.styles !== null].join("|")
            property int paints: 0
            onPaintKeyChanged: requestPaint()
            onPaint: {
                paints += 1
                var g = getContext("2d")
                g.reset()
                var s = width
                if (!(s > 0)) return
                var r = s / 2, horizon = 0.36 * s, base = 0.66 * s
                g.save()
                g.beginPath(); g.arc(r, r, r - 1, 0, 2 * Math.PI); g.clip()
                g.fillStyle = String(Theme.c("#dce8f3"))
                g.fillRect(0, 0, s, horizon)
                var water = g.createLinearGradient(0, horizon, 0, s)
                water.addColorStop(0, String(Theme.c("#9dbad4")))
                water.addColorStop(1, String(Theme.c("#5f8db5")))
                g.fillStyle = water
                g.fillRect(0, horizon, s, s - horizon)
                g.strokeStyle = String(Theme.c("#41607c"))
                g.lineWidth = 1.5
                g.beginPath(); g.moveTo(0, horizon); g.lineTo(s, horizon); g.stroke()
                var ink = String(Theme.c("#1b1f24"))
                g.strokeStyle = ink
                g.fillStyle = ink
                g.textAlign = "center"
                var marks = BT.sightTape(s, sight.bearing)
                for (var i = 0; i < marks.length; ++i) {
                    var m = marks[i]
                    g.lineWidth = m.wide ? 2 : 1
                    g.beginPath(); g.moveTo(m.x, horizon); g.lineTo(m.x, horizon - (m.tall ? 9 : 5)); g.stroke()
                    if (m.label !== "") {
                        g.font = m.label.length === 1 && isNaN(Number(m.label)) ? "bold 15px sans-serif" : "12px sans-serif"
                        g.fillText(m.label, m.x, horizon - 13)
                    }
                }
                g.save()
                g.globalAlpha = 0.75
                g.strokeStyle = String(Theme.c("#ffffff"))
                g.lineWidth = 1
                g.setLineDash([4, 4])
                g.beginPath(); g.moveTo(r, horizon + 4); g.lineTo(r, s); g.stroke()
                g.beginPath(); g.moveTo(r - 22, base); g.lineTo(r + 22, base); g.stroke()
                g.restore()
                var a = BT.sightAnchor(s, sight.lateral, sight.ahead, sight.aheadFrom)
                g.strokeStyle = String(Theme.c("#ffffff"))
                g.lineWidth = 1.5
                g.beginPath()
                g.ellipse(a.x - 20 * a.near, a.y + 8 * a.near, 40 * a.near, 10 * a.near)
                g.stroke()
                BT.drawAnchorMark(g, a.x, a.y, ink, 1.4 * a.near)
                g.restore()
                g.strokeStyle = String(Theme.c("#1e2a33"))
                g.lineWidth = 3
                g.beginPath(); g.arc(r, r, r - 1.5, 0, 2 * Math.PI); g.stroke()
            }
        }
    }

    Repeater {
        model: [["Farther", 0], ["Right", 90], ["Closer", 180], ["Left", 270]]
        delegate: Item {
            id: area
            required property var modelData
            readonly property string word: modelData[0]
            readonly property real direction: modelData[1]
            readonly property bool closer: direction === 180
            objectName: "nudge_" + word
            width: sight.buttonSize
            height: 70
            x: direction === 90 ? scope.x + scope.width + 8
               : direction === 270 ? scope.x - 8 - width
               : (sight.width - width) / 2
            y: direction === 0 ? scope.y - 2 - height
               : direction === 180 ? scope.y + scope.height + 2
               : (sight.height - height) / 2
            Rectangle {
                id: face
                width: sight.buttonSize
                height: sight.buttonSize
                radius: width / 2
                y: area.closer ? 0 : area.height - height
                color: Theme.c("#f1f4f6")
                border.width: 1
                border.color: Theme.c("#8c96a0")
                Canvas {
                    anchors.fill: parent
                    rotation: area.direction
                    property string paintKey: [width, Theme.palette, Theme.styles !== null].join("|")
                    onPaintKeyChanged: requestPaint()
                    onPaint: {
                        var g = getContext("2d")
                        g.reset()
                        var w = width, h = height
                        g.strokeStyle = String(Theme.c("#1b1f24"))
                        g.lineWidth = 3
                        g.lineCap = "round"
                        g.lineJoin = "round"
                        g.beginPath()
                        g.moveTo(w / 2 - 9, h / 2 + 5); g.lineTo(w / 2, h / 2 - 5); g.lineTo(w / 2 + 9, h / 2 + 5)
                        g.stroke()
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: area.closer ? face.height + 1 : 0
                text: area.word
                font.pixelSize: 13
                color: Theme.c("#5b6670")
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: sight.nudge(area.direction)
            }
        }
    }
}
