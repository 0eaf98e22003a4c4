import QtQuick
import QtTest
import Navorin
import "../js/EngineArt.js" as EngineArt

// The engine parts' scales, zones and danger rules, the names of unnamed engines and banks, a
// bank's time left, and the engine and battery tiles' bars, which never have a negative width.
Item {
    id: stage
    width: 500
    height: 500

    Component { id: engineComponent; EngineTile { width: 300; height: 200; name: "Engine" } }
    Component { id: batteryComponent; BatteryTile { width: 200; height: 200; name: "House" } }

TestCase {
    id: test
    name: "BoatTilesEngine"
    when: windowShown

    function make(c, props) {
        var t = createTemporaryObject(c, stage, props || {})
        verify(t)
        return t
    }
    function zonesText(zs) {
        return zs.map(function (z) { return z.kind + " " + z.from.toFixed(6) + "-" + z.to.toFixed(6) }).join(", ")
    }

    function test_rows_data() {
        var C0 = EngineArt.C0, BAR = EngineArt.BAR
        return [
            { tag: "1850 rpm", id: "revolutions", v: 1850 / 60, red: 3600, run: true, fraction: 0.44686, danger: false,
              zones: "danger 0.869565-1.000000" },
            { tag: "3600 rpm", id: "revolutions", v: 60, red: 3600, run: true, fraction: 0.869565, danger: true },
            { tag: "3599 rpm", id: "revolutions", v: 3599 / 60, red: 3600, run: true, danger: false },
            { tag: "red line 0 is 3600", id: "revolutions", v: 60, red: 0, run: true, danger: true },
            { tag: "red line NaN is 3600", id: "revolutions", v: 60, red: NaN, run: true, danger: true },
            { tag: "red line below 1 rpm", id: "revolutions", v: 1 / 60, red: 0.2, run: true, danger: true },
            { tag: "temp 82 C", id: "temperature", v: C0 + 82, red: 3600, run: true, fraction: 0.525, danger: false,
              zones: "normal 0.375000-0.687500, danger 0.787500-1.000000" },
            { tag: "temp 103 C", id: "temperature", v: C0 + 103, red: 3600, run: false, danger: true },
            { tag: "temp over scale", id: "temperature", v: C0 + 140, red: 3600, run: true, fraction: 1, danger: true },
            { tag: "oil 0.5 bar running", id: "oilPressure", v: 0.5 * BAR, red: 3600, run: true, danger: true,
              zones: "normal 0.285714-0.714286, danger 0.000000-0.142857" },
            { tag: "oil 0 stopped", id: "oilPressure", v: 0, red: 3600, run: false, danger: false },
            { tag: "oil below 0 running", id: "oilPressure", v: -5, red: 3600, run: true, fraction: 0, danger: true },
            { tag: "alternator 12.9 V", id: "alternatorVoltage", v: 12.9, red: 3600, run: true, danger: true,
              zones: "normal 0.583333-0.800000, danger 0.000000-0.500000" },
            { tag: "alternator 13 V", id: "alternatorVoltage", v: 13, red: 3600, run: true, danger: false },
            { tag: "oil temp zones", id: "oilTemperature", v: NaN, red: 3600, run: true, fraction: -1, danger: false,
              zones: "normal 0.363636-0.727273, danger 0.818182-1.000000" },
            { tag: "exhaust zones", id: "exhaustTemperature", v: C0 + 560, red: 3600, run: true, danger: true,
              zones: "danger 0.785714-1.000000" },
            { tag: "load", id: "engineLoad", v: 0.9, red: 3600, run: true, danger: true, zones: "danger 0.900000-1.000000" },
            { tag: "hours", id: "runTime", v: 3600, red: 3600, run: true, fraction: -1, danger: false, zones: "" },
            { tag: "gear", id: "transmission.gear", v: 1, red: 3600, run: true, fraction: -1, danger: false, zones: "" },
            { tag: "unknown part", id: "boost", v: 1, red: 3600, run: true, fraction: -1, danger: false, zones: "" }
        ]
    }
    function test_rows(row) {
        var r = EngineArt.row(row.id, row.v, row.red, row.run)
        if (row.fraction !== undefined) fuzzyCompare(r.fraction, row.fraction, 1e-5)
        compare(r.danger, row.danger)
        if (row.zones !== undefined) compare(zonesText(r.zones), row.zones)
    }

    function test_names() {
        compare(EngineArt.engineName("main"), "Engine")
        compare(EngineArt.engineName("0"), "Engine")
        compare(EngineArt.engineName("1"), "Engine 2")
        compare(EngineArt.engineName("generator"), "Generator")
        compare(EngineArt.engineName("port"), "Port engine")
        compare(EngineArt.engineName("aux"), "Aux engine")
        compare(EngineArt.bankName("0"), "Battery 1")
        compare(EngineArt.bankName("house"), "House battery")
        compare(EngineArt.bankName("starter"), "Engine battery")
        compare(EngineArt.defaultRedline("generator"), 2000)
        compare(EngineArt.defaultRedline("auxGENset"), 2000)
        compare(EngineArt.defaultRedline("main"), 3600)
        compare(EngineArt.idsUnder(["propulsion.port.revolutions", "propulsion.port.temperature",
                                    "propulsion.starboard.revolutions", "propulsion.", "propulsion..x",
                                    "navigation.speedOverGround"], "propulsion."), ["port", "starboard"])
    }

    function test_timeLeft_data() {
        return [
            { tag: "zero", s: 0, want: "" }, { tag: "negative", s: -5, want: "" }, { tag: "NaN", s: NaN, want: "" },
            { tag: "text", s: "600", want: "" }, { tag: "20 s", s: 20, want: "about 1 min left" },
            { tag: "2400 s", s: 2400, want: "about 40 min left" }, { tag: "3599 s", s: 3599, want: "about 60 min left" },
            { tag: "3600 s", s: 3600, want: "about 1 h left" }, { tag: "5400 s", s: 5400, want: "about 2 h left" },
            { tag: "39600 s", s: 39600, want: "about 11 h left" }, { tag: "172799 s", s: 172799, want: "about 48 h left" },
            { tag: "172800 s", s: 172800, want: "about 2 days left" }
        ]
    }
    function test_timeLeft(row) { compare(EngineArt.timeLeft(row.s), row.want) }

    function rowOf(id, v, text, running) {
        var r = EngineArt.row(id, v, 3600, running)
        r.label = EngineArt.part(id) ? EngineArt.part(id).label : id
        r.text = text
        return r
    }

    // Every bar, zone and level of the tile at a given width: none may be negative.
    function checkWidths(t) {
        var bad = []
        function walk(item) {
            if (item.width < 0) bad.push(item.objectName + " " + item.width)
            for (var i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(t)
        compare(bad.join("; "), "")
    }

    function test_engineBars_data() {
        return [ { tag: "wide", w: 300 }, { tag: "narrow", w: 40 }, { tag: "tiny", w: 12 } ]
    }
    function test_engineBars(row) {
        var rows = [rowOf("revolutions", 1850 / 60, "1850 rpm", true), rowOf("temperature", EngineArt.C0 + 110, "110 °C", true),
                    rowOf("oilPressure", 0, "0.0 bar", true), rowOf("runTime", 3600 * 1200, "1200 h", true)]
        var t = make(engineComponent, { rows: rows, width: row.w })
        checkWidths(t)
        var r1 = findChild(t, "row1")
        verify(r1)
        compare(String(findChild(r1, "value").color), String(Qt.color("#d92d20")))
        var level = findChild(r1, "level")
        verify(level.width >= level.height)
        // Stopped and stale: levels and values grey, a part in danger keeps its red label.
        t.stopped = true
        t.stale = true
        compare(findChild(t, "label").text, "Engine")
        verify(findChild(t, "stopped").visible, "the state beside the name, apart from it")
        compare(String(level.color), String(Qt.color("#9aa3ab")))
        compare(String(findChild(r1, "value").color), String(Qt.color("#9aa3ab")))
    }

    function test_engineNoRows() {
        var t = make(engineComponent, { rows: [] })
        compare(findChild(t, "row0"), null)
        compare(t.count, 1)
    }

    function test_batteryBars_data() {
        return [
            { tag: "half", charge: 0.5, w: 200, text: "50%" },
            { tag: "zero is a dot", charge: 0, w: 200, text: "0%" },
            { tag: "full", charge: 1.2, w: 200, text: "100%" },
            { tag: "no figure", charge: 0.4, w: 200, text: "" },
            { tag: "narrow", charge: 0.4, w: 30, text: "40%" },
            { tag: "tiny", charge: 0.4, w: 8, text: "100 %" }
        ]
    }
    function test_batteryBars(row) {
        var t = make(batteryComponent, { shape: "rows", charge: row.charge, chargeText: row.text, width: row.w,
                                         voltText: "12.6 V", currentText: "-4.2 A · about 11 h left" })
        checkWidths(t)
        var track = findChild(t, "track")
        var fill = findChild(t, "fill")
        verify(fill.width >= fill.height)
        if (row.w >= 200) {
            fuzzyCompare(fill.width, Math.max(track.height, Math.min(1, row.charge) * track.width), 1e-9)
            if (row.text === "") compare(track.width, findChild(t, "area").width - 8)
        }
    }

    function test_batteryLooks() {
        var t = make(batteryComponent, { charge: 0.3, low: true, stale: true, chargeText: "30%" })
        compare(String(t.levelColor), String(Qt.color("#9aa3ab")))
        compare(String(findChild(t, "ringCharge").color), String(Qt.color("#d92d20")))
        compare(String(findChild(t, "ringVolt").color), String(Qt.color("#9aa3ab")))
        t.shape = "rows"
        t.charge = -1
        verify(!findChild(t, "chargeRow").visible)
        t.shape = "ring"
        var art = findChild(t, "ringArt")
        var key = art.paintKey
        t.palette = "night"
        verify(art.paintKey !== key)
    }

    function test_batterySizes() {
        var t = make(batteryComponent, { height: 150 })
        compare(findChild(t, "label").font.pixelSize, 13)
        t.layout = "far"
        compare(findChild(t, "label").font.pixelSize, 18)
        t.height = 300
        compare(findChild(t, "label").font.pixelSize, 36)
        t.layout = "standard"
        compare(findChild(t, "label").font.pixelSize, 20)
        t.width = 4
        t.height = 4
        verify(findChild(t, "ringArt").width >= 10)
        compare(findChild(t, "area").small, 11)
    }
}
}
