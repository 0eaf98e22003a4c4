import QtQuick
import Navorin
import "../../js/MapTools.js" as MT

// Corner brackets round each watched ship, larger round the one whose row is open, with a
// pulse as that row opens.
Item {
    id: brackets

    required property Item view
    property var camera
    readonly property var window: view.window

    clip: true
    visible: !!view.overlaysShown

    Repeater {
        model: brackets.window && brackets.window.watchedShips ? brackets.window.watchedShips : []
        delegate: Item {
            id: bracket
            required property var modelData
            readonly property var ship: MT.shipByMmsi(brackets.window.watchedViews, modelData)
            readonly property bool lit: brackets.window.openWatch === modelData
            readonly property point at: ship && ship.position ? brackets.place(ship.position.lat, ship.position.lon)
                                                              : Qt.point(0, 0)
            readonly property string edge: Theme.vivid("#ffffff")
            property alias canvas: canvas

            objectName: "bracket" + modelData
            visible: !!ship && !!ship.position
            width: lit ? 68 : 56
            height: width
            x: at.x - width / 2
            y: at.y - height / 2

            onLitChanged: {
                if (lit) pulse.restart()
                else { pulse.stop(); scale = 1 }
            }

            SequentialAnimation {
                id: pulse
                loops: 2
                NumberAnimation { target: bracket; property: "scale"; from: 1; to: 1.35; duration: 220; easing.type: Easing.OutQuad }
                NumberAnimation { target: bracket; property: "scale"; from: 1.35; to: 1; duration: 260; easing.type: Easing.InQuad }
            }

            // Painted again only for a new palette or size; moving it costs no painting.
            Canvas {
                id: canvas
                anchors.fill: parent
                property int paints: 0
                onWidthChanged: requestPaint()
                Connections {
                    target: bracket
                    function onEdgeChanged() { canvas.requestPaint() }
                }
                onPaint: {
                    ++paints
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.clearRect(0, 0, width, height)
                    var m = 4, l = bracket.lit ? 17 : 13, w = width - 2 * m
                    var corners = [[m, m, 1, 1], [m + w, m, -1, 1], [m, m + w, 1, -1], [m + w, m + w, -1, -1]]
                    ctx.lineCap = "square"
                    var passes = [[bracket.edge, bracket.lit ? 8 : 6], [String(Theme.keep("#1e2a33")), bracket.lit ? 4.5 : 3]]
                    for (var p = 0; p < passes.length; ++p) {
                        ctx.strokeStyle = passes[p][0]
                        ctx.lineWidth = passes[p][1]
                        ctx.beginPath()
                        for (var i = 0; i < 4; ++i) {
                            var c = corners[i]
                            ctx.moveTo(c[0] + c[2] * l, c[1])
                            ctx.lineTo(c[0], c[1])
                            ctx.lineTo(c[0], c[1] + c[3] * l)
                        }
                        ctx.stroke()
                    }
                }
            }
        }
    }

    function place(lat, lon) {
        void camera
        var p = view.latLonToScreen(lat, lon)
        return Qt.point(p.x, p.y)
    }
}
