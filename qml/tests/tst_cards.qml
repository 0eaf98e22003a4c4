import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../js/Units.js" as Units
import "../js/Cards.js" as Cards
import "../js/Timeline.js" as Timeline
import "../js/Graphs.js" as Graphs

// The words and rules of the cards over the chart, and where the time goes.
TestCase {
    id: test
    name: "Cards"
    when: windowShown

    // The formatters in knots and metres, at a fixed clock.
    readonly property real nowMs: new Date(2026, 5, 1, 10, 0).getTime()
    function formats(depthUnit, speedUnit) {
        var now = nowMs
        return {
            heightU: Units.heightU(depthUnit),
            nmText: function (m) { return Units.nmText(m, speedUnit) },
            bearingText: Units.bearingText,
            durationText: Units.durationText,
            speedText: function (k) { return Units.speedText(k, speedUnit) },
            fuelText: function (l) { return Units.fuelText(l, "liters") },
            boatText: function (m) { return Units.unitText(m, Units.boatU(depthUnit)) },
            clockText: function (s) { return Units.clockText(s, now, false) },
            dayAndTime: function (u) { return Units.clockText(u - now / 1000, now, false) },
            windMadeAt: function (u) { return Units.pastTime(u, now, false) },
            windNextDue: function (u) { return Units.windNextDue(u, now / 1000) },
            windBehind: function (u) { return Units.windBehind(u, now / 1000) }
        }
    }
    readonly property var f: formats("metres", "knots")

    function test_answerMatching_data() {
        var spot = [47.6, -122.4]
        return [
            { tag: "same spot", a: { lat: 47.6, lon: -122.4 }, seq: false, want: true },
            { tag: "5e-10 off", a: { lat: 47.6 + 5e-10, lon: -122.4 }, seq: false, want: true },
            { tag: "2e-9 off", a: { lat: 47.6 + 2e-9, lon: -122.4 }, seq: false, want: false },
            { tag: "longitude off", a: { lat: 47.6, lon: -122.4 - 2e-9 }, seq: false, want: false },
            { tag: "tide without seq", a: { lat: 47.6, lon: -122.4 }, seq: true, want: false },
            { tag: "tide seq 0", a: { seq: 0, lat: 47.6, lon: -122.4 }, seq: true, want: false },
            { tag: "tide with seq", a: { seq: 3, lat: 47.6, lon: -122.4 }, seq: true, want: true },
            { tag: "no answer", a: null, seq: false, want: false },
            { tag: "cleared answer", a: {}, seq: false, want: false }
        ]
    }
    function test_answerMatching(row) {
        compare(Cards.forSpot(row.a, [47.6, -122.4], row.seq), row.want)
        compare(Cards.forSpot(row.a, null, row.seq), false)
    }

    function test_contoursAndStyleValues() {
        var c = [2, 5, 10, 20]
        compare(Cards.pickContour(c, 6), 10)
        compare(Cards.pickContour(c, 5), 5)
        compare(Cards.pickContour(c, 25), 20)
        compare(Cards.pickContour([], 5.5), 5.5)
        compare(Cards.fileUrl(""), "")
        compare(Cards.fileUrl(null), "")
        compare(Cards.fileUrl("/tmp/a.png"), "file:///tmp/a.png")
        compare(Cards.fileUrl("C:/a.png"), "file:///C:/a.png")
        compare(Cards.angleOrZero(NaN), 0)
        compare(Cards.angleOrZero(-12), -12)
        compare(Cards.depthField("feet")[1], ["*", ["get", "depth"], 3.28084])
        compare(Cards.depthField("metres", ["+", ["get", "depth"], 1])[1], ["<", ["+", ["get", "depth"], 1], 31])
        compare(Cards.depthField("fathoms")[1], ["<", ["get", "depth"], 18.288])
        var clr = Cards.clearanceField(false)
        compare(clr[1], ["has", "clr"])
        compare(clr[2][4], " ft")
        compare(Cards.clearanceField(true)[2][4], " m")
    }

    // number-format reads 0 fraction digits as its default, three, so whole feet would show
    // decimals: no depth or clearance text may ask for 0.
    function test_wholeNumbersNeverAskForZeroDigits() {
        function zeros(e) {
            if (Array.isArray(e)) return e.reduce(function (n, x) { return n + zeros(x) }, 0)
            if (e && typeof e === "object")
                return (e["max-fraction-digits"] === 0 || e["min-fraction-digits"] === 0 ? 1 : 0)
            return 0
        }
        var fields = [Cards.depthField("feet"), Cards.depthField("fathoms"), Cards.depthField("metres"),
                      Cards.clearanceField(false), Cards.clearanceField(true)]
        for (var i = 0; i < fields.length; ++i) compare(zeros(fields[i]), 0, "field " + i)
    }

    function test_layerSwitches_data() {
        return [
            { tag: "nothing set", s: {}, want: { ais: true, tides: false, currents: false, wind: false, windStyle: "colors", windDrawn: true, windModel: "hrrr" } },
            { tag: "ais off", s: { "map.ais": false }, want: { ais: false } },
            { tag: "text is not true", s: { "map.tides": "true", "map.currents": 1 }, want: { tides: false, currents: false } },
            { tag: "on", s: { "map.tides": true, "map.wind": true }, want: { tides: true, wind: true } },
            { tag: "style off reads colors", s: { "map.wind_style": "off" }, want: { windStyle: "colors" } },
            { tag: "barbs stays", s: { "map.wind_style": "barbs" }, want: { windStyle: "barbs" } },
            { tag: "gfs", s: { "map.wind_model": "gfs" }, want: { windModel: "gfs" } },
            { tag: "other model", s: { "map.wind_model": "ecmwf" }, want: { windModel: "hrrr" } },
            { tag: "not drawn", s: { "map.wind_drawn": false }, want: { windDrawn: false } }
        ]
    }
    function test_layerSwitches(row) {
        var got = Cards.layerSwitches(row.s)
        for (var k in row.want) compare(got[k], row.want[k], k)
    }

    function test_alarmWords_data() {
        var ferry = { mmsi: 1, name: "TEST FERRY", cpa_m: 555.6, tcpa_s: 240, distance_m: 1852, bearing_deg: 72 }
        return [
            { tag: "will pass", s: ferry, ships: [1], want: "TEST FERRY will pass 0.30 nm away in 4 min" },
            { tag: "and one more", s: ferry, ships: [1, 2], want: "TEST FERRY will pass 0.30 nm away in 4 min (and 1 more)" },
            { tag: "collision at 99 m", s: { name: "X", cpa_m: 99, tcpa_s: 240 }, ships: [1], want: "X is on a collision course, 4 min away" },
            { tag: "100 m passes", s: { name: "X", cpa_m: 100, tcpa_s: 240 }, ships: [1], want: "X will pass 0.05 nm away in 4 min" },
            { tag: "a tug", s: { name: "", kind: "Tug", cpa_m: 300, tcpa_s: 60 }, ships: [1], want: "A tug will pass 0.16 nm away in 1 min" },
            { tag: "a ship", s: { cpa_m: 300, tcpa_s: 60 }, ships: [1], want: "A ship will pass 0.16 nm away in 1 min" },
            { tag: "beacon with place", s: { beacon: "mob", kind: "Man overboard beacon", distance_m: 740.8, bearing_deg: 72 }, ships: [1],
              want: "Man overboard beacon, 0.40 nm away, 072° T" },
            { tag: "beacon alone", s: { beacon: "epirb" }, ships: [1], want: "Rescue beacon" },
            { tag: "no closest approach", s: { name: "X", cpa_m: null, tcpa_s: null, distance_m: 740.8, bearing_deg: 72 }, ships: [1, 2],
              want: "X, 0.40 nm away, 072° T (and 1 more)" },
            { tag: "no closest approach nor place", s: { kind: "Tug" }, ships: [1], want: "A tug" },
            { tag: "nothing", s: null, ships: [], want: "" }
        ]
    }
    function test_alarmWords(row) { compare(Cards.alarmText(row.s, row.ships, f), row.want) }

    function test_alarmCardParts() {
        var list = [{ mmsi: 7, name: "A" }, { mmsi: 8, name: "B" }]
        compare(Cards.alarmShip({ ships: [8, 7] }, list).name, "B")
        compare(Cards.alarmShip({ ships: [9] }, list), null)
        compare(Cards.alarmShip({ ships: [] }, list), null)
        compare(Cards.anchorAlarmText({ alarm: "dragging", distance_m: 38.4 }, Units.heightU("metres")), "Anchor dragging: 38 m from the anchor")
        compare(Cards.anchorAlarmText({ alarm: "dragging", distance_m: 38.4 }, Units.heightU("fathoms")), "Anchor dragging: 126 ft from the anchor")
        compare(Cards.anchorAlarmText({ alarm: "no_position" }, Units.heightU("metres")), "Anchor alarm: no position, the anchor isn't being watched")
        compare(Cards.anchorAlarmText({ alarm: "dragging", silenced: true }, Units.heightU("metres")), "")
        compare(Cards.anchorAlarmText({ alarm: null }, Units.heightU("metres")), "")
        compare(Cards.timerAlarmText({ done: true, silenced: false }), "Timer: time's up")
        compare(Cards.timerAlarmText({ done: true, silenced: true }), "")
    }

    function test_noPositionReasons_data() {
        var gps = { label: "USB GPS", status: "receiving", data: ["position"] }
        return [
            { tag: "other wifi, nothing receiving", pos: false, net: { wifi: ["Marina"], trusted: false }, conns: [{ label: "Mast", status: "waiting" }],
              want: "No connections on “Marina”." },
            { tag: "other wifi with a gps", pos: false, net: { wifi: ["Marina"], trusted: false }, conns: [gps], want: "USB GPS: waiting for a position fix…" },
            { tag: "trust unknown", pos: false, net: { wifi: ["Marina"] }, conns: [], want: "Not connected" },
            { tag: "stale", pos: true, net: {}, conns: [], want: "Position lost: last known shown in gray" },
            { tag: "no connections", pos: false, net: {}, conns: [], want: "Not connected" },
            { tag: "ais only", pos: false, net: {}, conns: [{ label: "AIS", status: "receiving", data: ["AIS"] }], want: "No position: no GPS connected" },
            { tag: "empty data is a gps", pos: false, net: {}, conns: [{ label: "Box", status: "receiving", data: [] }], want: "Box: waiting for a position fix…" },
            { tag: "silent", pos: false, net: {}, conns: [{ label: "Mast", status: "silent" }], want: "Mast: connected, no data" },
            { tag: "unreadable", pos: false, net: {}, conns: [{ label: "Mast", status: "unreadable" }, { label: "Deck", status: "silent" }], want: "Mast: data arrives but can't be read" },
            { tag: "retrying", pos: false, net: {}, conns: [{ label: "Mast", status: "retrying" }], want: "Can't reach Mast, retrying…" },
            { tag: "all waiting", pos: false, net: {}, conns: [{ label: "A", status: "waiting" }, { label: "B", status: "waiting" }], want: "Waiting for your boat network" },
            { tag: "connecting", pos: false, net: {}, conns: [{ label: "A", status: "connecting" }, { label: "B", status: "waiting" }], want: "Connecting to A…" }
        ]
    }
    function test_noPositionReasons(row) { compare(Cards.noPositionReason(row.pos, row.net, row.conns), row.want) }

    function test_chartStatus() {
        compare(Cards.bannerKey({ action: "update", indicator_text: "Updates are out" }), "update|Updates are out")
        compare(Cards.bannerKey({}), "|")
        compare(Cards.bannerWords({ action: "get" }), "No charts on this device yet.")
        compare(Cards.bannerWords({ action: "review", indicator_text: "2 charts withdrawn" }), "2 charts withdrawn. Don't rely on them.")
        compare(Cards.bannerWords({ action: "check", indicator_text: "Not checked for new charts yet" }), "Charts: Not checked for new charts yet.")
        compare(["get", "update", "check", "review"].map(Cards.bannerButton), ["Get charts", "Update all", "Check now", "Show me"])
        compare(Cards.offerWords({ at: "boat", some_installed: true }), "More detailed charts for where your boat is. Download them?")
        compare(Cards.offerWords({ at: "map", some_installed: false }), "No charts here. Download charts?")
        compare(Cards.jobText({ kind: "get", phase: "downloading", current: "US5MD11M", done: 0, total: 3 }), "Downloading US5MD11M (1 of 3)")
        compare(Cards.jobText({ kind: "get", phase: "building", bytes_done: 1, bytes_total: 3 }), "Preparing the charts for the map… 33%")
    }

    function test_offerArea() {
        // A map 3 degrees tall is cut to 100 nm north to south, centred on the offer.
        var a = Cards.offerArea({ lat: 40, lon: -70 }, [[41.5, -71], [41.5, -69], [38.5, -71], [38.5, -69]])
        fuzzyCompare(a.north - a.south, 100 / 60, 1e-9)
        fuzzyCompare((a.north + a.south) / 2, 40, 1e-9)
        fuzzyCompare(a.east - a.west, 2 * 60 * Math.cos(40 * Math.PI / 180) / 60 / Math.cos(40 * Math.PI / 180), 1e-9)
        // Near the pole the cosine is held at 0.01.
        var p = Cards.offerArea({ lat: 89.9999, lon: 0 }, [[90, -1], [90, 1], [89.99, -1], [89.99, 1]])
        var c = Math.cos(89.9999 * Math.PI / 180)
        fuzzyCompare(p.east - p.west, 2 * 60 * c / 60 / 0.01, 1e-9)
    }

    function test_windBandsAndProgress_data() {
        var scale = ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"]
        return [
            { tag: "2.9 kn", kn: 2.9, band: 5, want: "c0" }, { tag: "3 kn", kn: 3, band: 5, want: "c1" },
            { tag: "7.4 kn", kn: 7.4, band: 5, want: "c1" }, { tag: "7.5 kn", kn: 7.5, band: 5, want: "c2" },
            { tag: "42.4 kn", kn: 42.4, band: 5, want: "c8" }, { tag: "42.5 kn", kn: 42.5, band: 5, want: "c9" },
            { tag: "80 kn", kn: 80, band: 5, want: "c9" }, { tag: "negative", kn: -4, band: 5, want: "c0" },
            { tag: "not a number", kn: NaN, band: 5, want: "transparent" },
            { tag: "kmh calm ends at 6", kn: 5.9 / 1.852, band: 10 / 1.852, want: "c0" },
            { tag: "kmh 6", kn: 6 / 1.852, band: 10 / 1.852, want: "c1" }
        ].map(function (r) { r.scale = scale; return r })
    }
    function test_windBandsAndProgress(row) { compare(Cards.windBandColor(row.kn, row.band, row.scale), row.want) }

    function test_windStatus() {
        compare(Cards.windProgress({ downloading: [3, 6], downloading_part: [2, 2] }), 0.75)
        compare(Cards.windProgress({ downloading: [0, 0] }), 0)
        compare(Cards.windProgress({ downloading: null }), 0)
        compare(Cards.windStatusText({ downloading: [0, 0], downloading_model: "GFS", downloading_part: [2, 2] }, null, true, 0, f),
                "Looking for a newer GFS forecast (2 of 2)…")
        compare(Cards.windStatusText({ downloading: [0, 0] }, null, true, 0, f), "Looking for a newer forecast…")
        compare(Cards.windStatusText({ downloading: [1, 4], downloading_model: "HRRR", downloading_part: [1, 2] }, null, true, 0, f),
                "Downloading the wind forecast: HRRR (1 of 2)…")
        var now = nowMs / 1000
        var fc = { source: "GFS", made_unix: now - 3600, last_unix: now - 7200 }
        // Two hours past the forecast's end; one hour past it is only "no forecast here".
        compare(Cards.windStatusText({}, fc, true, now, f), "The forecast ends " + f.dayAndTime(fc.last_unix) + ".")
        compare(Cards.windStatusText({}, fc, true, now - 3600, f), "No forecast here yet.")
        compare(Cards.windStatusText({ busy: true }, null, true, now, f), "No forecast here. NOAA asked the app to wait; it tries again in an hour.")
        compare(Cards.windStatusText({ offline: true }, null, false, now, f), "No forecast yet. It downloads when there's internet.")
        compare(Cards.windStatusText({}, fc, false, now, f), "Latest forecast (GFS, 09:00). Next one due in about 10.0 hours.")
        compare(Cards.windStatusText({ shown_made_unix: now - 12 * 3600, newer_likely: true, offline: true, shown_models: ["HRRR", "GFS"] }, fc, true, now, f),
                "Forecast from " + f.windMadeAt(now - 12 * 3600) + " (HRRR + GFS). A newer one is out, but there's no internet to get it.")
    }

    function test_currentWords() {
        compare(Cards.currentWords({ kn: -0.2, slack_kn: 0.3 }), "Slack")
        compare(Cards.currentWords({ kn: -1.26, slack_kn: 0.3 }), "1.3 kn")
        compare(Cards.currentWords({ kn: -1.26, slack_kn: 0.3, estimated: true }), "About 1.3 kn")
        compare(Cards.currentWords({ kn: null }), "—")
        var at = nowMs / 1000
        compare(Cards.currentNextWords({ at: at, next: { kind: "flood", unix: at + 4800 } }, f), "Strongest in 1 h 20 (11:20)")
        compare(Cards.currentNextWords({ at: at }, f), "")
    }

    function test_tideDay() {
        var tenOClock = Date.UTC(2026, 5, 1, 10, 0, 0) / 1000
        compare(Cards.tideDay(tenOClock + 299, 0), [tenOClock - 86400, tenOClock + 86400])
        compare(Cards.tideDay(tenOClock + 300, 0), [tenOClock + 600 - 86400, tenOClock + 600 + 86400])
        compare(Cards.tideDay(tenOClock, 3600), [tenOClock + 3600 - 86400, tenOClock + 3600 + 86400])
    }

    function test_scrubTargets_data() {
        var noon = Date.UTC(2026, 5, 1, 12, 2, 0) / 1000
        return [
            { tag: "near now is now", s: -10, fine: false, want: 0 },
            { tag: "-44 to half a minute", s: -44, fine: false, want: -30 },
            { tag: "-46 to a minute", s: -46, fine: false, want: -60 },
            { tag: "fine whole seconds", s: -44.4, fine: true, want: -44 },
            { tag: "ahead to 12:10", s: 600, fine: false, want: 480 },
            { tag: "ahead to 12:05", s: 60, fine: false, want: 180 },
            { tag: "ahead to 12:00, before now", s: 20, fine: false, want: -120 }
        ].map(function (r) { r.now = noon; return r })
    }
    function test_scrubTargets(row) { compare(Timeline.scrubTarget(row.s, row.fine, row.now), row.want) }

    function test_timelineLimits() {
        var nowMsTwoHoursIn = 1e12
        compare(Timeline.trackBack({ first_unix: 1e9 - 7200 }, true, nowMsTwoHoursIn), 7200)
        compare(Timeline.trackBack({ first_unix: 1e9 - 30 * 3600 }, true, nowMsTwoHoursIn), 86400)
        compare(Timeline.trackBack({ first_unix: 1e9 - 7200 }, false, nowMsTwoHoursIn), 0)
        compare(Timeline.trackBack({}, true, nowMsTwoHoursIn), 0)
        compare(Timeline.earliestOffset(true, 7200, 0), 0)
        compare(Timeline.earliestOffset(false, 7200, 9000), -9000)
        compare(Timeline.clamp(400 * 86400, 0, Timeline.latestOffset), 31536000)
        compare(Timeline.clamp(-3600, 0, Timeline.latestOffset), 0)
        compare(Timeline.timeShiftDelayMs(-3600), 7206000)
        compare(Timeline.timeShiftDelayMs(3600), 6000)
        compare(Timeline.idleMs(2), 120000)
        compare(Timeline.idleMs(undefined, 5), 300000)
        compare(Timeline.idleMs(0, 3), 180000)
        compare(Timeline.idleMs(undefined), 0)
    }

    function test_routeBar() {
        compare(Cards.planSize({ waypoints: [[0, 0]] }, f), "1 route point")
        compare(Cards.planSize({ waypoints: [[0, 0], [0, 1], [0, 2]], legs: [{ distance_m: 3704 }, { distance_m: 4074.4 }] }, f), "3 route points · 4.2 nm")
        compare(Cards.planSize({ waypoints: [[0, 0], [0, 1]] }, f), "2 route points · 0.00 nm")
        compare(Cards.routeBlocks({ following: true, next: null, waypoints: [[0, 0]] }, f), [])
        var b = Cards.routeBlocks({ following: true, next: 1, waypoints: [[0, 0], [1, 1], [2, 2]], next_eta_s: null, to_next: null,
                                    remaining_m: null, final_eta_s: 0, vmg_knots: 5.25, next_fuel_l: 2 }, f)
        compare(b[0].label, "To route point 2")
        compare(b[0].big, "—")
        compare(b[0].eta, "")
        compare(b[0].small, "")
        compare(b[0].vmg, "VMG 5.3 kn")
        compare(b[0].fuel, "2.0 L")
        compare(b[1].label, "To the end (3)")
        compare(b[1].eta, "")
        compare(b[1].small, "")
        var now = nowMs
        verify(!Cards.hasLeave({ arrive_unix: 5, leave_unix: now / 1000 + 60 }, false, false, now))
        verify(Cards.hasLeave({ arrive_unix: 5, leave_unix: now / 1000 + 61 }, false, false, now))
        verify(Cards.hasLeave({ arrive_unix: 5, leave_unix: 0 }, false, true, now))
        verify(!Cards.hasLeave({ arrive_unix: 5, leave_unix: 0 }, true, true, now))
        compare(Cards.planEstimate({ plan_s: 3900, plan_fuel_l: 9.5 }, {}, false, 0, f), "1 h 05 · ETA 11:05 · 9.5 L")
        compare(Cards.planEstimate({}, {}, false, 0, f), "")
        var leave = now / 1000 + 86400
        compare(Cards.planEstimate({ plan_s: 3900 }, { leave_unix: leave, arrive_unix: leave + 3900 }, true, 600, f),
                "Leave " + f.dayAndTime(leave + 600) + " · Arrive " + f.dayAndTime(leave + 4500))
    }

    function test_shipCard() {
        var beacon = { mmsi: 970123456, name: "", beacon: "sart", kind: null, doing: "Active", aton: null }
        compare(Cards.shipTitle(beacon), "Rescue beacon")
        compare(Cards.shipKindLine(beacon), "Active")
        compare(Cards.shipTitle({ beacon: "mob", kind: "Man overboard beacon" }), "Man overboard beacon")
        compare(Cards.shipKindLine({ beacon: "mob", kind: "Man overboard beacon" }), "")
        compare(Cards.shipTitle({ aton: "Light" }), "Aid to navigation")
        compare(Cards.shipTitle({ name: "<b>BOLD</b>" }), "<b>BOLD</b>")
        compare(Cards.shipTitle({}), "Unknown ship")
        compare(Cards.shipKindLine({ name: "X", kind: "Cargo", doing: "Under way using engine" }), "Cargo · Under way using engine")
        compare(Cards.shipMessage({ safety_text: "SECURITE", safety_age_s: 45 }, f), "Message: “SECURITE”, 45 s ago")
        compare(Cards.shipRedWords({ beacon: "epirb", beacon_test: true }), "A rescue beacon being tested: it says nobody needs help, so its alarm doesn't sound.")
        compare(Cards.shipRedWords({ alarm: "close" }), "Passing closer than your alarm allows (Settings → Alarms).")
        compare(Cards.shipComingWords({ alarm_in_s: 3600 }, 926, f), "If you both hold course and speed, it will pass within 0.50 nm and the alarm will sound at 11:00.")
        // Tiles: three for a ship coming closer, two for one that is not, one for an aid that is not.
        var t = Cards.shipTiles({ distance_m: 1852, bearing_deg: 90, cpa_m: 185.2, tcpa_s: 600, alarm: "close" }, f)
        compare(t.map(function (x) { return x.big }), ["1.0 nm", "0.10 nm", "10 min"])
        compare(t[1].warn, true)
        compare(Cards.shipTiles({ distance_m: 1852, bearing_deg: 90, cpa_m: 185.2, tcpa_s: 600, alarm: "", beacon: "sart" }, f)[1].warn, false)
        compare(Cards.shipTiles({ distance_m: 1852, bearing_deg: 90, cpa_m: null }, f)[1].small, "not getting closer")
        compare(Cards.shipTiles({ distance_m: 1852, bearing_deg: 90, aton: "Light" }, f).length, 1)
        compare(Cards.shipTiles({ distance_m: 1852, bearing_deg: 90, aton: "Light", cpa_m: 100, tcpa_s: 60 }, f)[1].small, "closest you pass")
        compare(Cards.shipFacts({ sog_knots: 0.1, cog_deg: 200, heading_deg: 45, still: true }, f), ["Speed 0.1 kn, heading 045° T"])
        compare(Cards.shipFacts({ length_m: 12 }, f), ["12 m long"])
        compare(Cards.shipFacts({ draft_m: 1.8 }, f), ["Draws 1.8 m"])
        compare(Cards.shipFacts({ length_m: 12, beam_m: 4, destination: "SEATTLE" }, formats("feet", "knots")), ["39 ft long, 13 ft wide", "Going to SEATTLE"])
        compare(Cards.shipHeard({ age_s: 45 }, f), "Heard 45 s ago")
        compare(Cards.shipHeard({ age_s: 3600 }, f), "Heard 1 h 00 ago")
        compare(Cards.shipHeard({ age_s: 600, lost: true }, f), "Not heard for 10 min: it may have moved on from here.")
        compare(Cards.shipIdentity({ mmsi: 366123456, call_sign: "WDA1234", "class": "A" }), "MMSI 366123456 · call sign WDA1234 · class A AIS")
        compare(Cards.shipIdentity({ mmsi: 1 }), "MMSI 1")
    }

    function test_graphHourMarks() {
        // At 11:00 local the graph runs from 23:00 the day before to 23:00: midnight, 06:00,
        // 12:00 and 18:00, each more than 16 px inside a 480 px graph.
        var centre = new Date(2026, 5, 2, 11, 0).getTime() / 1000
        var marks = Graphs.hourMarks(centre, 480)
        compare(marks.map(function (m) { return new Date(m.unix * 1000).getHours() }), [0, 6, 12, 18])
        compare(marks[0].midnight, true)
        fuzzyCompare(marks[0].x, 480 / 2 - 11 / 24 * 480, 1e-6)
        // A mark within 16 px of an edge is left out: at 06:10 the 18:00 mark lies at 474 px.
        var early = new Date(2026, 5, 2, 6, 10).getTime() / 1000
        verify(Graphs.hourMarks(early, 480).every(function (m) { return m.x >= 16 && m.x <= 464 }))
    }

    function test_graphLabelsAndScales() {
        var centre = 1e9
        var px = 86400 / 480   // seconds per pixel on a 480 px graph
        var highs = [{ unix: centre, high: true }, { unix: centre + 40 * px, high: true }, { unix: centre + 20 * px, high: false }]
        var l = Graphs.labelled(highs, centre, 480, function (t) { return t.high ? "h" : "l" }, function () { return 56 })
        compare(l.length, 2)
        verify(l[0].item === highs[0] && l[1].item === highs[2])
        // A high 5 px from the right edge is labelled 24 px inside it; one 30 px past it is not.
        var edge = Graphs.labelled([{ unix: centre + 235 * px, high: true }, { unix: centre + 270 * px, high: false }], centre, 480,
                                   function (t) { return t.high ? "h" : "l" }, function () { return 56 })
        compare(edge.length, 1)
        compare(edge[0].x, 456)
        // A current that never reaches 1 kn is drawn against 1 kn each way.
        compare(Graphs.currentScale([[0, 0.4], [1, -0.6]], 250).peak, 1)
        compare(Graphs.currentScale([[0, 0.4], [1, -2.5]], 250).peak, 2.5)
        var t = Graphs.tideScale([[0, -0.2], [1, 1.8]], 170)
        compare(t.y(-0.2), 120)
        compare(t.y(1.8), 50)
        compare(Graphs.valueAt([[0, 0], [100, 10]], 25), 2.5)
        compare(Graphs.valueAt([[0, 0], [100, 10]], 150), null)
    }

    // ---- the ship alarm card beside the tap panel, in the real window over a scripted core

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startView: "38.955,-76.465,14"
        }
    }
    function textsOf(item, out) {
        out = out || []
        if (item.text !== undefined && item.lineCount !== undefined) out.push(item)
        for (var i = 0; i < item.children.length; ++i) textsOf(item.children[i], out)
        return out
    }
    function sceneRect(w, item) {
        var p = item.mapToItem(w.contentItem, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }
    function crosses(a, b) { return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height }

    function test_alarmCardBesideTheTapPanel_data() {
        return [{ tag: "800x480", w: 800, h: 480 }, { tag: "1280x800", w: 1280, h: 800 }]
    }
    function test_alarmCardBesideTheTapPanel(row) {
        var boat = [38.955, -76.465]
        function ship(mmsi, name) {
            return { mmsi: mmsi, name: name, cpa_m: 555.6, tcpa_s: 240, distance_m: 1852, bearing_deg: 72, alarm: "close",
                     position: { lat: boat[0] + 0.004, lon: boat[1] + 0.006 } }
        }
        var d = {
            settings: { ready: true, values: {} },
            vessel: { position: { value: { lat: boat[0], lon: boat[1] }, stale: false }, sog_knots: { value: 6.2 },
                      orientation: { deg: 35, source: "heading" }, moving: true },
            ships: [ship(366999001, "TEST FERRY"), ship(366999002, "SEA DOG"), ship(366999003, "BLUE HERON")],
            alarm: { sounding: true, ships: [366999001, 366999002, 366999003] }
        }
        feed.setState(JSON.stringify(d)); feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: row.w + "x" + row.h })
        verify(w)
        tryCompare(w.contentItem, "width", row.w)
        var card = w.shipAlarmCard
        tryCompare(card, "visible", true)
        compare(card.words, "TEST FERRY will pass 0.30 nm away in 4 min (and 2 more)")
        // A tap on the boat opens the panel beside the card.
        w.tapAt = boat
        d.explain = { seq: 1, lat: boat[0], lon: boat[1], position: "38°57.300′ N  076°27.900′ W", entries: [], note: "Nothing charted here." }
        feed.setState(JSON.stringify(d)); feed.poll()
        var panel = w.explainPanelItem
        tryCompare(panel, "visible", true)
        verify(panel.side)
        waitForRendering(w.contentItem)
        var words = textsOf(card).filter(function (t) { return t.text === card.words })[0]
        verify(words)
        // Readable: the words on at most two lines, the card clear of the panel and of the boat.
        verify(words.lineCount <= 2, words.lineCount + " lines in a card " + card.width + " px wide")
        var c = sceneRect(w, card), p = sceneRect(w, panel)
        verify(!crosses(c, p), "card " + JSON.stringify(c) + " over the panel " + JSON.stringify(p))
        var b = w.shownChart.latLonToScreen(boat[0], boat[1])
        var bp = w.shownChart.mapToItem(w.contentItem, b.x, b.y)
        verify(!crosses(c, Qt.rect(bp.x - 24, bp.y - 24, 48, 48)), "card " + JSON.stringify(c) + " over the boat at " + bp.x + "," + bp.y)
        verify(c.x >= w.stage.x && c.x + c.width <= w.width && c.y + c.height <= w.height)
    }
}
