import QtQuick
import QtTest
import Navorin

// Pictures of every value and navigation tile, each look, at two sizes, in day and night
// palettes, with sample boat values. Not part of the test run:
//   NAVORIN_SHOTS=OUT build/qml/navorin_qml_test -input qml/tests/shots/TileShots.qml
TestCase {
    id: test
    name: "TileShots"
    when: windowShown
    width: 1400
    height: 1000

    Component {
        id: board
        Rectangle {
            id: b
            property string palette: "day"
            property real cell: 100
            color: Theme.at("#eef1f4", palette, false)
            width: 1380
            height: flow.height + 20
            Flow {
                id: flow
                x: 10; y: 10
                width: parent.width - 20
                spacing: 8
                BarsTile {
                    width: 2.2 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "Tanks"
                    bars: [{ label: "Fuel", fraction: 0.72, text: "72%", side: "", level: 25, stale: false },
                           { label: "Fresh water", fraction: 0.18, text: "18%", side: "below", level: 25, stale: false },
                           { label: "Holding", fraction: 1.12, text: "112%", side: "above", level: 80, stale: false },
                           { label: "House", fraction: 0.86, text: "86%", side: "", level: 25, stale: true },
                           { label: "Gas", fraction: -1, text: "--", side: "below", level: 20, stale: false }]
                }
                BarsTile {
                    width: 2.6 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "Batteries"; shape: "horizontal"
                    bars: [{ label: "House", fraction: 0.86, text: "86%", side: "below", level: 30, stale: false },
                           { label: "Start", fraction: 0.24, text: "24%", side: "below", level: 25, stale: false },
                           { label: "Thruster", fraction: 0.5, text: "50%", side: "", level: 25, stale: true }]
                }
                GraphTile {
                    width: 2.6 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "SOG"
                    shown: ({ text: "6.2", unit: "kn" }); every: 10; shownPoints: 60
                    points: test.sog; scale: ({ f: 3600 / 1852, o: 0 })
                }
                GraphTile {
                    width: 2.6 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "Apparent wind angle"
                    shown: ({ text: "32°", unit: "P", side: "port" }); every: 1; numberAt: "over"
                    points: test.awa; scale: ({ f: 180 / Math.PI, o: 0 })
                }
                GaugeTile {
                    width: 2.2 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "House battery"
                    lo: 10; hi: 15; value: 12.64; valueText: "12.64"; unit: "V"; low: 12.1; high: 14.2
                    bands: [{ c: "red", lo: 10, hi: 11.8 }, { c: "yellow", lo: 11.8, hi: 12.2 }, { c: "green", lo: 12.2, hi: 14.6 }]
                    rangeTexts: ["Min 12.10 · Max 14.20 V", "12.10 – 14.20 V", "12.10 – 14.20"]
                }
                GaugeTile {
                    width: 2.2 * b.cell; height: 2.4 * b.cell; radius: 10; palette: b.palette; name: "Engine"; shape: "dial"
                    lo: 0; hi: 4000; value: 4400; valueText: "4400"; unit: "rpm"
                    bands: [{ c: "red", lo: 3600, hi: 4000 }]
                }
                GaugeTile {
                    width: 2.2 * b.cell; height: 2 * b.cell; radius: 10; palette: b.palette; name: "Depth"; stale: true
                    lo: 0; hi: 30; value: 7.3; valueText: "7.3"; unit: "m"
                }
                PositionTile {
                    width: 2.6 * b.cell; height: 1.4 * b.cell; radius: 10; palette: b.palette; name: "Position"
                    latText: "38°58.212′ N"; lonText: "076°28.805′ W"
                }
                PositionTile {
                    width: 1.6 * b.cell; height: 1.6 * b.cell; radius: 10; palette: b.palette; name: "Position"; stale: true
                    latText: "38°58′12.7″ N"; lonText: "076°28′48.3″ W"
                }
                Repeater {
                    model: ["dial", "boat", "half", "strip", "big"]
                    WindTile {
                        required property string modelData
                        width: (modelData === "strip" || modelData === "half" ? 3 : 2) * b.cell; height: 2 * b.cell; radius: 10
                        palette: b.palette; name: modelData === "dial" ? "Apparent wind" : "Wind"; shape: modelData
                        angle: -38; speedText: "14.2 kn"; otherAngle: -52; otherText: "true 10.8 kn · 52°"
                        both: modelData === "boat" || modelData === "strip"; trueAngle: -52; trueSpeedText: "10.8 kn"
                    }
                }
                WindTile { width: 1.3 * b.cell; height: 1.3 * b.cell; radius: 10; palette: b.palette; name: "AWA"; angle: 120; speedText: "8.0 kn" }
                Repeater {
                    model: ["card", "rose", "big", "tape"]
                    DirectionTile {
                        required property string modelData
                        width: (modelData === "tape" ? 3.4 : 2) * b.cell; height: (modelData === "tape" ? 1.2 : 2) * b.cell; radius: 10
                        palette: b.palette; name: "Heading"; shape: modelData
                        direction: 214; also: 221; alsoLabel: "COG"; magnetic: modelData === "big"
                    }
                }
                DirectionTile { width: 1.2 * b.cell; height: 1.2 * b.cell; radius: 10; palette: b.palette; name: "HDG"; direction: 359.6; stale: true }
                CompassTile {
                    width: 2.4 * b.cell; height: 2.9 * b.cell; radius: 10; palette: b.palette; name: "Wind"
                    heading: 42; apparentAngle: 35; apparentSpeed: "14.2 kn"; trueAngle: 48; trueSpeed: "10.8 kn"
                    course: 47; routeBearing: 30; routeNumber: 3
                }
                CompassTile {
                    width: 1.6 * b.cell; height: 1.8 * b.cell; radius: 10; palette: b.palette; name: "Wind"
                    heading: 200; headingIsCourse: true; apparentAngle: -120; apparentSpeed: "9.1 kn"; trueAngle: NaN; trueSpeed: "--"
                    stale: true
                }
            }
        }
    }

    property var sog: []
    property var awa: []

    function test_shots_data() {
        var rows = []
        ;[["small", 70], ["large", 130]].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s[0] + "-" + p, cell: s[1], palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var s = [], a = []
        for (var i = 0; i < 30; ++i) s.push((6.2 + 0.4 * Math.sin(i / 4)) * 1852 / 3600)
        s[12] = NaN
        for (i = 0; i < 200; ++i) a.push((-32 + 6 * Math.sin(i / 13)) * Math.PI / 180)
        sog = s
        awa = a
        Theme.styles = testChartStyles
        try {
            var b = createTemporaryObject(board, test, { palette: row.palette, cell: row.cell })
            verify(b)
            wait(400)
            var done = false
            b.grabToImage(function (r) { r.saveToFile(shotsDir + "/tiles-" + row.tag + ".png"); done = true })
            tryVerify(function () { return done }, 5000)
        } finally {
            Theme.styles = null
        }
    }
}
