import QtQuick
import Navorin

// The application's places, one tap away: a column on the left in landscape, a bar along the
// bottom in portrait. It only reports taps; the window changes the page.
Rectangle {
    id: rail

    required property string page
    property bool vertical: true
    property bool fullScreenAvailable: false
    property bool fullScreen: false
    signal selected(string page)
    signal fullScreenToggled()

    readonly property var places: [
        { page: "dashboard", label: "Dashboard", icon: "dashboard" },
        { page: "chart", label: "Chart", icon: "map" },
        { page: "storage", label: "Storage", icon: "storage" },
        { page: "settings", label: "Settings", icon: "settings" }
    ]
    readonly property var items: fullScreenAvailable
        ? places.concat([{ page: "", label: fullScreen ? "Window" : "Full screen", icon: fullScreen ? "window" : "fullscreen" }])
        : places

    color: Theme.keep("#1e2a33")

    Grid {
        anchors.fill: parent
        columns: rail.vertical ? 1 : Math.max(1, rail.items.length)
        Repeater {
            model: rail.items
            delegate: Item {
                id: item
                required property var modelData
                readonly property bool current: modelData.page !== "" && modelData.page === rail.page
                // Kept colours are only dimmed at dusk and night, which leaves them dull on the
                // dark rail: they are lightened until they read on it, as a tile's are.
                readonly property color ink: current ? Theme.at("#ffb27a", Theme.palette, true) : Theme.at("#d6dde3", Theme.palette, true)
                width: rail.vertical ? rail.width : rail.width / Math.max(1, rail.items.length)
                height: rail.vertical ? 72 : rail.height

                Rectangle {
                    visible: item.current
                    color: Theme.keep("#ea580c")
                    x: 0; y: 0
                    width: rail.vertical ? 4 : parent.width
                    height: rail.vertical ? parent.height : 4
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 6
                    radius: 10
                    color: item.current ? Theme.keep("#2c3b47") : "transparent"
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Canvas {
                        id: icon
                        width: 30; height: 30
                        anchors.horizontalCenter: parent.horizontalCenter
                        property color ink: item.ink
                        onInkChanged: requestPaint()
                        onPaint: {
                            var g = getContext("2d")
                            g.reset()
                            g.strokeStyle = ink; g.fillStyle = ink
                            g.lineWidth = 2.5; g.lineJoin = "round"; g.lineCap = "round"
                            var kind = item.modelData.icon
                            g.beginPath()
                            if (kind === "map") {
                                g.moveTo(4, 6); g.lineTo(11.5, 10); g.lineTo(18.5, 6); g.lineTo(26, 10)
                                g.lineTo(26, 26); g.lineTo(18.5, 22); g.lineTo(11.5, 26); g.lineTo(4, 22); g.closePath()
                                g.moveTo(11.5, 10); g.lineTo(11.5, 26); g.moveTo(18.5, 6); g.lineTo(18.5, 22)
                                g.stroke()
                            } else if (kind === "dashboard") {
                                g.arc(15, 21, 12, Math.PI, 0, false); g.stroke()
                                g.beginPath(); g.lineWidth = 2
                                for (var a = 180; a <= 360; a += 45) {
                                    var r = a * Math.PI / 180
                                    g.moveTo(15 + 8.5 * Math.cos(r), 21 + 8.5 * Math.sin(r))
                                    g.lineTo(15 + 11 * Math.cos(r), 21 + 11 * Math.sin(r))
                                }
                                g.stroke()
                                g.beginPath(); g.lineWidth = 2.5
                                g.moveTo(15, 21); g.lineTo(15 + 9 * Math.cos(-0.25 * Math.PI), 21 + 9 * Math.sin(-0.25 * Math.PI)); g.stroke()
                                g.beginPath(); g.arc(15, 21, 2.5, 0, 2 * Math.PI); g.fill()
                            } else if (kind === "storage") {
                                g.rect(3, 6, 24, 6)
                                g.moveTo(5, 12); g.lineTo(5, 26); g.lineTo(25, 26); g.lineTo(25, 12)
                                g.moveTo(12, 17); g.lineTo(18, 17); g.stroke()
                            } else if (kind === "settings") {
                                [8, 15, 22].forEach(function (y) { g.moveTo(4, y); g.lineTo(26, y) })
                                g.stroke()
                                g.fillStyle = Theme.keep("#1e2a33")
                                ;[[10, 8], [20, 15], [12, 22]].forEach(function (p) {
                                    g.beginPath(); g.arc(p[0], p[1], 3.5, 0, 2 * Math.PI); g.fill(); g.stroke()
                                })
                            } else {
                                var corners = [[4, 4, 1, 1], [26, 4, -1, 1], [4, 26, 1, -1], [26, 26, -1, -1]]
                                corners.forEach(function (k) {
                                    var inward = kind === "window"
                                    var cx = inward ? k[0] + 8 * k[2] : k[0], cy = inward ? k[1] + 8 * k[3] : k[1]
                                    var arm = inward ? -8 : 8
                                    g.moveTo(cx + k[2] * arm, cy); g.lineTo(cx, cy); g.lineTo(cx, cy + k[3] * arm)
                                })
                                g.stroke()
                            }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        color: item.ink
                        font.pixelSize: 11
                        font.bold: item.current
                    }
                }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: item.modelData.page === "" ? rail.fullScreenToggled() : rail.selected(item.modelData.page)
                }
            }
        }
    }
}
