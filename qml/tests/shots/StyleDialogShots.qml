import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the dashboard's Style dialog on each tab over a dashboard with a background
// picture, by day and by night, at 1280 x 800. Not part of the test run:
//   NAVORIN_SHOTS=<dir> navorin_qml_test -input qml/tests/shots/StyleDialogShots.qml
Item {
    id: stage
    width: 1280
    height: 800
    Rectangle {
        id: art
        width: 480; height: 300
        gradient: Gradient { GradientStop { position: 0; color: "#0b6e99" } GradientStop { position: 0.6; color: "#7fc8e8" } GradientStop { position: 1; color: "#f4d35e" } }
        Rectangle { x: 300; y: 60; width: 70; height: 70; radius: 35; color: "#fff3b0" }
        Rectangle { x: 0; y: 220; width: 480; height: 80; color: "#1d4e89" }
    }

TestCase {
    id: test
    name: "StyleDialogShots"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: ""
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "dashboard"
        }
    }
    property string pictureName: "00000000000000aa.png"

    function test_shots_data() {
        return [{ tag: "day", palette: "day" }, { tag: "night", palette: "night" }]
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var done = false
        art.grabToImage(function (r) { done = r.saveToFile(shotsDir + "/" + pictureName) })
        tryVerify(function () { return done }, 5000)
        art.visible = false
        var list = [{ id: "d1", name: "One", style: { background: "picture", picture: pictureName, gap: 12, radius: 16, colors: "dark" },
                      layouts: [{ cols: 8, rows: 5, tiles: [
            { id: "t1", type: "number", path: "navigation.speedOverGround", x: 0, y: 0, w: 3, h: 2 },
            { id: "t2", type: "number", path: "navigation.courseOverGroundTrue", x: 3, y: 0, w: 3, h: 2 },
            { id: "t3", type: "number", path: "environment.depth.belowTransducer", x: 0, y: 2, w: 3, h: 2 }] }] }]
        feed.setState(JSON.stringify({ settings: { ready: true, values: { "app.notice_accepted": true, "connections.boat_wifi_asked": true,
            "display.palette": row.palette, "dashboards.list": list } },
            boat_values: [{ path: "navigation.speedOverGround", name: "Speed over ground", short: "SOG", kind: "speed", value: 3.1, stale: false },
                          { path: "environment.depth.belowTransducer", name: "Depth below transducer", short: "DBT", kind: "depth", value: 4.3, stale: false }],
            pictures_dir: shotsDir }))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryCompare(w.contentItem, "width", 1280)
        var p = w.dashboardPage
        tryCompare(p.tileRepeater, "count", 3)
        p.editing = true
        p.styleOpen = true
        ;["colors", "names", "tiles", "picture"].forEach(function (t) {
            p.styleTab = t
            wait(700)
            grabImage(w.contentItem).save(shotsDir + "/style-" + t + "-" + row.tag + ".png")
        })
        p.styleOpen = false
        p.editing = false
        wait(700)
        grabImage(w.contentItem).save(shotsDir + "/style-board-" + row.tag + ".png")
    }
}
}
