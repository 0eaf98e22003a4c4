import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the window's first-run notice, boat Wi-Fi question, notice chip (a notice and a
// core error) and hosted pages over the chart of Annapolis with a scripted state, day and
// night, at 1280x800 and 800x480. Not part of the test run: qml/tests/shots/layers_shots.sh
// BUILD_DIR OUT_DIR makes them.
TestCase {
    id: test
    name: "WindowLayersShots"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: "file://" + shotsDir + "/data/shot.style.json"
            fixedContours: [0, 1.8, 3.6, 5.4, 9.1, 10.9, 18.2, 36.5]
            osmStyleUrl: ""
            blankStyleUrl: ""
            bench: false
            benchMode: "panzoom"
            scripted: false
            startView: "38.97,-76.47,14"
        }
    }

    property var d: ({})
    function put(parts) {
        for (var k in parts) d[k] = parts[k]
        feed.setState(JSON.stringify(d))
        feed.poll()
    }
    function shot(w, name) {
        wait(1200)
        grabImage(w.contentItem).save(shotsDir + "/layers-" + name + ".png")
    }

    function test_shots_data() {
        var rows = []
        ;[[1280, 800], [800, 480]].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s[0] + "x" + s[1] + "-" + p, w: s[0], h: s[1], palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var values = { "display.palette": row.palette, "units.time": "24h" }
        d = { settings: { ready: true, values: values },
              charts: { installed_count: 1, indicator: "green", indicator_text: "Up to date, checked today" },
              network: { wifi: [], boat_wifi: "", trusted: false } }
        put({})
        var w = createTemporaryObject(mainComponent, test, { startSize: row.w + "x" + row.h })
        verify(w)
        tryCompare(w.contentItem, "width", row.w)
        verify(w.firstRunNotice.visible)
        shot(w, "first-run-" + row.tag)

        // Accepted; on a Wi-Fi network whose name is not markup.
        values["app.notice_accepted"] = true
        put({ settings: { ready: true, values: values }, network: { wifi: ["<b>Sea Witch</b> 5G"], boat_wifi: "", trusted: false } })
        verify(w.boatWifiAsk.visible)
        shot(w, "boat-wifi-" + row.tag)

        // Answered: a notice from the core, then an error the core keeps.
        values["connections.boat_wifi_asked"] = true
        put({ settings: { ready: true, values: values }, notice: { seq: 1, text: "Route saved as “Sunday to Whitehall Bay”" } })
        verify(w.noticeChip.visible)
        shot(w, "notice-" + row.tag)
        put({ charts: { installed_count: 1, indicator: "green", indicator_text: "Up to date, checked today",
                        last_error: "Couldn't reach NOAA to check for new charts. Is the internet connected?" } })
        shot(w, "error-" + row.tag)

        // The hosted pages, with the notice chip over the Settings page.
        w.page = "storage"
        shot(w, "storage-" + row.tag)
        w.page = "dashboard"
        shot(w, "dashboard-" + row.tag)
        w.page = "settings"
        w.showNotice("Setting not changed: units.depth must be one of metres, feet, fathoms")
        shot(w, "settings-" + row.tag)
    }
}
