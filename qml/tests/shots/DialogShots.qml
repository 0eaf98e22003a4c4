import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the window's dialogs over the compiled chart of Annapolis (speed, marker drop,
// route settings, route name, the recording chip and the saved track), day and night, at
// 1280 × 800 and 800 × 480. Not part of the test run: with the chart compiled into <data>,
//   NAVORIN_SHOTS=<dir> NAVORIN_SHOTS_DATA=<data> navorin_qml_test -input qml/tests/shots/DialogShots.qml
TestCase {
    id: test
    name: "DialogShots"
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
            startView: "38.97,-76.47,14"
        }
    }

    function doc(palette, extra) {
        var now = Date.now() / 1000
        var d = {
            settings: { values: { "display.palette": palette, "units.time": "24h", "nav.route_saved": "bay-loop",
                                  "boat.cruise_speed": 6.5, "boat.fuel_per_hour": 0 } },
            vessel: { position: { value: { lat: 38.962, lon: -76.468 }, stale: false }, sog_knots: { value: 6.2 },
                      cog_true_deg: { value: 35 }, orientation: { deg: 35, source: "cog" }, moving: true },
            boat_values: [{ path: "environment.depth.belowTransducer", name: "Depth", kind: "depth", value: 4.3, stale: false }],
            charts: { chartset: "US4MD81M", installed_count: 1, indicator: "green", indicator_text: "Up to date" },
            route: { waypoints: [[38.962, -76.468], [38.972, -76.455], [38.985, -76.44]], legs: [{ distance_m: 1500 }, { distance_m: 1900 }],
                     following: false, plan_s: 1800 },
            saved_routes: [{ id: "bay-loop", name: "Eastport to Greenbury Point", points: 3, length_m: 3400,
                             bounds: [38.962, -76.468, 38.985, -76.44] }],
            route_unsaved: true,
            route_suggested_name: "Eastport to Greenbury Point 27 Dec",
            track_recording: { start_unix: now - 1500, length_m: 2600, points: 120, last: [38.962, -76.468] },
            tracks: [{ id: "track-1", name: "Track Eastport 27 Dec", points: 120, length_m: 4630, start_unix: now - 3600,
                       end_unix: now, bounds: [38.95, -76.48, 38.97, -76.46], shown: true }],
            tracks_version: 1
        }
        for (var k in extra) d[k] = extra[k]
        return d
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
        feed.setState(JSON.stringify(doc(row.palette)))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.w + "x" + row.h })
        verify(w)
        tryCompare(w.contentItem, "width", row.w)
        wait(3000)
        function shot(name) {
            wait(600)
            grabImage(w.contentItem).save(shotsDir + "/" + name + "-" + row.tag + ".png")
        }
        // The recording chip, and the speed box above the route bar's Settings.
        shot("chip")
        w.speedDialogOpen = true
        shot("speed")
        w.speedDialogOpen = false
        w.openMarkerPick([38.975, -76.48])
        w.markerDialog.choose("fish")
        shot("marker")
        w.markerSpot = null
        w.estimatesOpen = true
        shot("route")
        w.routeDeleteAsked = true
        shot("route-clear")
        w.routeDeleteAsked = false
        w.askRouteName()
        shot("route-name")
        w.estimatesOpen = false
        w.trackStopAsked = true
        shot("chip-asked")
        w.trackStopAsked = false
        w.openTrackNamed("track-1")
        shot("track-saved")
        w.trackNamedId = ""
    }
}
