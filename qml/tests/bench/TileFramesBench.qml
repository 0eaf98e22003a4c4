import QtQuick
import QtQuick.Window
import QtTest
import Navorin

// Frame times of a 1280x800 board of 30 animated tiles (gauges, graphs and compasses) whose
// values change ten times a second. Not part of the test run:
//   QT_QUICK_BACKEND=software QSG_RENDER_LOOP=basic QT_QPA_PLATFORM=offscreen \
//     build/qml/navorin_qml_test -input qml/tests/bench/TileFramesBench.qml
// prints the median and the longest frame (from the end of animating to the frame's swap,
// plus the values' update that came before it) over a 10 s run.
Item {
    id: bench
    width: 1280
    height: 800

    property real phase: 0
    property var history: []

    Window {
        id: board
        visible: true
        width: 1280
        height: 800
        color: "#eef1f4"
        onAfterAnimating: if (bench.running) bench.animatedAt = Date.now()
        onFrameSwapped: {
            bench.swaps++
            if (bench.running && bench.animatedAt > 0) bench.frames.push(Date.now() - bench.animatedAt + bench.updateMs)
            bench.updateMs = 0
            bench.animatedAt = 0
        }
    Grid {
        id: grid
        parent: board.contentItem
        columns: 6
        spacing: 4
        Repeater {
            model: 30
            delegate: Loader {
                required property int index
                width: (1280 - 5 * 4) / 6
                height: (800 - 4 * 4) / 5
                sourceComponent: index % 3 === 0 ? gauge : index % 3 === 1 ? graph : compass
                property int n: index
            }
        }
    }
    }
    Component {
        id: gauge
        GaugeTile {
            property real p: bench.phase + parent.n
            name: "Engine " + parent.n; radius: 10; shape: parent.n % 2 ? "dial" : "half"
            lo: 0; hi: 4000; value: 2000 + 1800 * Math.sin(p); valueText: String(Math.round(value)); unit: "rpm"
            bands: [{ c: "green", lo: 600, hi: 3000 }, { c: "red", lo: 3600, hi: 4000 }]
        }
    }
    Component {
        id: graph
        GraphTile {
            name: "SOG " + parent.n; radius: 10; every: 1; shownPoints: 120
            points: bench.history; scale: ({ f: 3600 / 1852, o: 0 })
            shown: ({ text: (6 + Math.sin(bench.phase)).toFixed(1), unit: "kn" })
        }
    }
    Component {
        id: compass
        CompassTile {
            property real p: bench.phase + parent.n
            name: "Wind"; radius: 10
            heading: (360 + 40 * Math.sin(p / 3)) % 360; course: heading + 5
            apparentAngle: 35 + 20 * Math.sin(p); apparentSpeed: (14 + Math.sin(p)).toFixed(1) + " kn"
            trueAngle: 48 + 15 * Math.sin(p); trueSpeed: (11 + Math.sin(p)).toFixed(1) + " kn"
            routeBearing: 30; routeNumber: 3
        }
    }

    property var frames: []
    property int swaps: 0
    property real animatedAt: 0
    property real updateMs: 0
    property bool running: false
    Timer {
        interval: 100
        repeat: true
        running: bench.running
        onTriggered: {
            var t0 = Date.now()
            bench.phase += 0.35
            var h = bench.history.slice(-119)
            h.push((6 + Math.sin(bench.phase)) * 1852 / 3600)
            bench.history = h
            bench.updateMs += Date.now() - t0
        }
    }

    TestCase {
        name: "TileFramesBench"
        when: windowShown
        function test_frames() {
            var seconds = 10
            tryVerify(function () { return board.visible && board.width === 1280 })
            bench.running = true
            // A measuring run of fixed length; nothing here decides a test result.
            wait(seconds * 1000)
            if (shotsDir !== "") {
                var done = false
                board.contentItem.grabToImage(function (r) { r.saveToFile(shotsDir + "/tile-bench.png"); done = true })
                tryVerify(function () { return done })
            }
            bench.running = false
            var f = bench.frames.slice().sort(function (a, b) { return a - b })
            verify(f.length > 0)
            console.log("frames " + f.length + " in " + seconds + " s; frame time median " + f[Math.floor(f.length / 2)]
                        + " ms, p95 " + f[Math.floor(f.length * 0.95)] + " ms, worst " + f[f.length - 1] + " ms")
        }
    }
}
