import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of the explanation panel and the watched ships over the chart of Annapolis with a
// scripted state: the boat, a marker, a track and a ship under one tap; then a current
// station with its tide, wind and chart entries. Day and night, at 1280x800 and 800x480. Not
// part of the test run: qml/tests/shots/explain_shots.sh BUILD_DIR OUT_DIR makes them.
TestCase {
    id: test
    name: "ExplainPanelShots"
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
            scripted: true
            startView: "38.955,-76.465,14"
        }
    }

    readonly property var boat: [38.9552, -76.4605]
    readonly property var station: [38.9535, -76.4555]

    function doc(palette) {
        var now = Math.round(Date.now() / 1000)
        var tideCurve = [], turns = [], currentCurve = [], events = []
        for (var t = now - 86400; t <= now + 86400; t += 600) {
            tideCurve.push([t, 0.45 + 0.35 * Math.sin((t - now) / 44712 * 2 * Math.PI)])
            currentCurve.push([t, 1.4 * Math.sin((t - now + 3000) / 44712 * 2 * Math.PI)])
        }
        for (var k = -2; k <= 2; ++k) {
            turns.push({ unix: now + 44712 / 4 + k * 44712, height_m: 0.8, high: true })
            turns.push({ unix: now + 3 * 44712 / 4 + k * 44712, height_m: 0.1, high: false })
        }
        var ferry = { mmsi: 366999001, name: "TEST FERRY", kind: "Passenger", doing: "Under way using engine", cpa_m: 555.6, tcpa_s: 240,
                      distance_m: 1852, bearing_deg: 72, sog_knots: 14.2, cog_deg: 250, heading_deg: 252, alarm: "close",
                      position: { lat: boat[0] + 0.0004, lon: boat[1] + 0.0006 }, age_s: 4, length_m: 62, beam_m: 14, class: "A", call_sign: "WDF1234" }
        var tug = { mmsi: 367000002, name: "SEA DOG", kind: "Tug", position: { lat: 38.962, lon: -76.452 }, distance_m: 1300, bearing_deg: 40, age_s: 30 }
        return {
            settings: { ready: true, values: { "display.palette": palette, "map.tides": true, "map.currents": true, "map.wind": false, "units.time": "24h" } },
            vessel: { position: { value: { lat: boat[0], lon: boat[1] }, stale: false }, sog_knots: { value: 6.2 },
                      orientation: { deg: 35, source: "heading" }, moving: true },
            position_source: "Boat GPS (NMEA 0183 over Wi-Fi)",
            position_signal: { level: "good", satellites: 11 },
            connections: [{ id: "c1", label: "Boat GPS", status: "receiving", data: ["position"] }],
            charts: { installed_count: 1, indicator: "green", indicator_text: "Up to date, checked today" },
            ships: [ferry, tug],
            markers: [{ lat: boat[0] - 0.0003, lon: boat[1] - 0.0004, at_unix: now - 7200, icon: "crab_pot", name: "Dad's pots", shown: true }],
            tracks: [{ id: "t1", name: "Sunday sail to Whitehall Bay", points: 240, length_m: 14600, start_unix: now - 3 * 86400,
                       end_unix: now - 3 * 86400 + 9000, shown: true }],
            tap_from_boat: { distance_m: 420, bearing_deg: 118 },
            current: { seq: 1, lat: station[0], lon: station[1], name: "Severn River entrance", depth: "4.6 m", kn: 1.2, slack_kn: 0.2,
                       flood_deg: 305, ebb_deg: 125, estimated: false, at: now, next: { kind: "slack", unix: now + 5400 },
                       curve: currentCurve, events: [] },
            tide: { seq: 1, lat: station[0], lon: station[1], readings: ["Depth here now: 5.8 m (5.4 m charted + 0.4 m tide)"],
                    clearances: [], dangers: [{ what: "Underwater rock", charted: "0.6 m", text: "Now 1.0 m over it with the tide." }],
                    stations: [{ id: "8575512", name: "Annapolis", distance_m: 2100 }, { id: "8575431", name: "Sandy Point", distance_m: 9700 }],
                    chosen: "8575512", follows: null, height_m: 0.42, next: { unix: now + 3 * 3600, height_m: 0.8, high: true },
                    curve: tideCurve, turns: turns },
            wind: { lat: station[0], lon: station[1], kn: 14.3, from_deg: 215, gust_kn: 21, made_unix: now - 5 * 3600, model: "HRRR", resolution: "3 km" }
        }
    }
    function explainOf(spot, entries) {
        return { seq: 1, lat: spot[0], lon: spot[1], position: w0.positionText(spot[0], spot[1]), entries: entries, note: "Nothing charted here." }
    }
    property var w0: null

    function test_shots_data() {
        var rows = []
        ;[[1280, 800], [800, 480]].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s[0] + "x" + s[1] + "-" + p, w: s[0], h: s[1], palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        var d = doc(row.palette)
        feed.setState(JSON.stringify(d))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.w + "x" + row.h })
        verify(w)
        w0 = w
        tryCompare(w.contentItem, "width", row.w)
        // The boat, a marker, a track and a ship under one tap; the ferry watched.
        w.setWatching(366999001, true)
        w.setWatching(367000002, true)
        w.tapAt = boat
        w.boatTapped = true; w.tappedMarker = 0; w.tappedTrack = "t1"; w.tappedShips = [366999001]
        d.explain = explainOf(boat, [])
        d.current = {}; d.tide = {}
        feed.setState(JSON.stringify(d))
        feed.poll()
        tryCompare(w.explainPanelItem, "visible", true)
        wait(3000)
        grabImage(w.contentItem).save(shotsDir + "/explain-own-" + row.tag + ".png")

        // A watched ship's row opened, the panel closed.
        w.tapAt = null
        w.openWatch = 367000002
        wait(800)
        grabImage(w.contentItem).save(shotsDir + "/watch-open-" + row.tag + ".png")
        w.openWatch = 0

        // A current station with the tide opened, the wind and two chart entries.
        var e = doc(row.palette)
        w.tideOpen = true
        w.tapAt = station
        e.explain = explainOf(station, [
            { title: "Underwater rock", name: null, lines: ["Depth over it: 0.6 m at average daily low tide (MLLW).", "Shallower than your safety depth (2 m): keep clear."],
              callout: [], warning: true, icon: null,
              swatch: { shape: "area", fill: "#9ec5e8", fill_opacity: 1, line: "#5b6670", width: 1, dash: [2, 2], opacity: 1, wave: false } },
            { title: "Red starboard-side beacon", name: "Fishing Creek - Oyster Creek Light 6",
              lines: ["Heading in from sea, keep it on your right (starboard side).", "Light: flashes red every 4 seconds (Fl R 4s). 4.6 m above the water."],
              callout: [], warning: false, icon: null, swatch: null },
            { title: "Submarine cable", name: null, lines: ["Don't anchor or trawl near it."], callout: [], warning: false, icon: null,
              swatch: { shape: "line", fill: null, fill_opacity: 0, line: "#b03c95", width: 1.5, dash: [], opacity: 1, wave: true } }])
        e.current.seq = 2; e.tide.seq = 2; e.explain.seq = 2
        feed.setState(JSON.stringify(e))
        feed.poll()
        tryCompare(w.explainPanelItem, "visible", true)
        wait(1500)
        grabImage(w.contentItem).save(shotsDir + "/explain-station-" + row.tag + ".png")
        // Scrolled to the wind and the chart entries.
        var list = findChild(w.explainPanelItem, "explainList")
        list.contentY = Math.max(0, list.contentHeight - list.height)
        wait(500)
        grabImage(w.contentItem).save(shotsDir + "/explain-entries-" + row.tag + ".png")
        w.tideOpen = false
    }
}
