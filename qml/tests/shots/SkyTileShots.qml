import QtQuick
import QtTest
import Navorin
import "../../js/SkyTiles.js" as Sky
import "../data/AnnapolisSky.js" as Annapolis

// Pictures of the tide and sky tiles at two sizes, day and night, fed from the core's answers
// for the boat off Annapolis. Not part of the test run:
//   TZ=America/New_York NAVORIN_SHOTS=OUT QT_QPA_PLATFORM=offscreen \
//     build/qml/navorin_qml_test -input qml/tests/shots/SkyTileShots.qml
// (this device in the boat's zone, so that the tide curve's midnight falls at the boat's).
Item {
    id: root
    width: 1300; height: 900

    readonly property var sky: Annapolis.sky
    readonly property real off: -18000
    function timeIn(u) {
        if (isNaN(u)) return "--"
        var d = new Date((u + off) * 1000)
        return Sky.hm(d.getUTCHours(), d.getUTCMinutes(), false)
    }
    function eventIn(kind, from, to) {
        for (var i = 0; i < sky.events.length; ++i)
            if (sky.events[i].kind === kind && sky.events[i].unix >= from && sky.events[i].unix < to) return sky.events[i].unix
        return NaN
    }
    readonly property real dayStart: Math.floor((sky.at + off) / 86400) * 86400 - off
    readonly property real dayEnd: dayStart + 86400
    function samples() {
        var out = []
        for (var k = 0; k < sky.sun_path.length; ++k) {
            var t = sky.sun_path_from + k * sky.sun_path_step_s
            if (t >= dayStart && t <= dayEnd) out.push({ t: t, alt: sky.sun_path[k] })
        }
        return out
    }
    function stretches() {
        var e = ["nautical_dawn", "civil_dawn", "sunrise", "sunset", "civil_dusk", "nautical_dusk"].map(function (k) { return eventIn(k, dayStart, dayEnd) })
        var lights = ["night", "nautical", "civil", "day", "civil", "nautical", "night"]
        var cuts = [dayStart].concat(e).concat([dayEnd])
        var out = []
        for (var i = 0; i < lights.length; ++i) out.push({ light: lights[i], from: cuts[i], to: cuts[i + 1] })
        return out
    }
    function metres(m) { var t = m.toFixed(1); return (t === "-0.0" ? "0.0" : t) + " m" }
    function tideInputs() {
        var a = Annapolis.tide
        return {
            heightText: metres(a.height_m), hasTrend: true, rising: a.rising,
            nextText: "High " + timeIn(a.next.unix) + " \u00b7 " + metres(a.next.height_m),
            stationText: a.station + " \u00b7 " + (a.distance_m / 1852).toFixed(1) + " nm",
            curve: a.curve, at: a.at + 1500,
            turns: a.turns.map(function (x) { return { unix: x.unix, height_m: x.height_m, high: x.high,
                label: (x.high ? "H " : "L ") + timeIn(x.unix), height: metres(x.height_m) } }),
            dayName: function (u) { return Sky.DAYS[new Date((u + off) * 1000).getUTCDay()] }
        }
    }

    Component { id: tideComp; TideTile { radius: 10 } }
    Component { id: clockComp; ClockTile { radius: 10 } }
    Component { id: sunComp; SunTile { radius: 10 } }
    Component { id: pathComp; SunPathTile { radius: 10 } }
    Component { id: dayComp; DayNightTile { radius: 10 } }
    Component { id: moonComp; MoonTile { radius: 10 } }

    Rectangle { id: stage; width: 1300; height: 900; color: "#808080" }

    TestCase {
        name: "SkyTileShots"
        when: windowShown

        function shoot(comp, props, file) {
            var item = createTemporaryObject(comp, stage, props)
            wait(150)
            var done = false
            item.grabToImage(function (r) { r.saveToFile(shotsDir + "/" + file + ".png"); done = true })
            tryVerify(function () { return done }, 3000)
            item.destroy()
        }
        function test_shots() {
            verify(shotsDir !== "", "set NAVORIN_SHOTS")
            Theme.styles = testChartStyles
            var rise = eventIn("sunrise", dayStart, dayEnd), set = eventIn("sunset", dayStart, dayEnd)
            var zone = "Boat time UTC\u22125"
            var sizes = [{ tag: "small", w: 240, h: 150 }, { tag: "large", w: 480, h: 300 }]
            var palettes = ["day", "night"]
            for (var p = 0; p < palettes.length; ++p) {
                Theme.palette = palettes[p]
                for (var s = 0; s < sizes.length; ++s) {
                    var base = { width: sizes[s].w, height: sizes[s].h, palette: palettes[p] }
                    var tag = sizes[s].tag + "-" + palettes[p]
                    shoot(tideComp, Object.assign({ name: "Tide", shape: "number" }, base, tideInputs()), "tide-numbers-" + tag)
                    shoot(tideComp, Object.assign({ name: "Tide", shape: "curve" }, base, tideInputs(), { width: sizes[s].h * 1.2 }), "tide-curve-" + tag)
                    shoot(tideComp, Object.assign({ name: "Tide", shape: "curve" }, base, tideInputs(), { width: sizes[s].w * 2 }), "tide-wide-" + tag)
                    shoot(clockComp, Object.assign({ name: "Time", at: sky.at * 1000, zoneOffset: off, zoneName: "Boat" }, base), "clock-" + tag)
                    shoot(clockComp, Object.assign({ name: "Time", at: sky.at * 1000 + 7200000, zoneOffset: off, zoneName: "Boat",
                                                     timeShift: 7200, shiftText: "+2 h 0 min" }, base), "clock-shifted-" + tag)
                    shoot(sunComp, Object.assign({ name: "Sun", riseText: timeIn(rise), setText: timeIn(set),
                                                   dawnText: timeIn(eventIn("civil_dawn", dayStart, dayEnd)),
                                                   duskText: timeIn(eventIn("civil_dusk", dayStart, dayEnd)),
                                                   daylightText: "Daylight 9 h 27 min", nextText: "Sunrise in 3 h 9 min", zoneText: zone }, base), "sun-" + tag)
                    shoot(pathComp, Object.assign({ name: "Sun path", samples: samples(), now: sky.at + 6 * 3600, riseText: timeIn(rise), setText: timeIn(set),
                                                    nowText: "Sun 14° up", highText: "Highest 28° at 12:09", zoneText: zone }, base), "sunpath-" + tag)
                    shoot(dayComp, Object.assign({ name: "Day and night", stretches: stretches(), dayStart: dayStart, dayEnd: dayEnd, now: sky.at,
                                                   hourTexts: ["00", "06", "12", "18", "24"], nextText: "Sunrise in 3 h 9 min",
                                                   riseText: timeIn(rise), setText: timeIn(set), zoneText: zone }, base, { width: sizes[s].w * 1.6 }), "daynight-" + tag)
                    shoot(moonComp, Object.assign({ name: "Moon", has: true, age: sky.moon.age, illumination: sky.moon.illumination,
                                                    phaseText: "Waning gibbous", riseText: timeIn(eventIn("moonrise", dayStart, dayEnd)),
                                                    setText: timeIn(eventIn("moonset", dayStart, dayEnd)), nextText: "New moon Thu 7", zoneText: zone }, base), "moon-" + tag)
                }
                // The sun path at the smallest sizes the board gives it on the 800x480 and 1280x800 screens.
                var small = [{ tag: "3x2-800", w: 3 * 37.8 - 6, h: 2 * 37.8 - 6 }, { tag: "3x3-800", w: 3 * 37.8 - 6, h: 3 * 37.8 - 6 },
                             { tag: "3x2-1280", w: 3 * 38.6 - 6, h: 2 * 38.6 - 6 }, { tag: "4x2-1280", w: 4 * 38.6 - 6, h: 2 * 38.6 - 6 }]
                for (s = 0; s < small.length; ++s)
                    shoot(pathComp, { name: "Sun path", width: small[s].w, height: small[s].h, palette: palettes[p], samples: samples(), now: sky.at + 6 * 3600,
                                      riseText: timeIn(rise), setText: timeIn(set), nowText: "Sun 14° up", highText: "Highest 28° at 12:09", zoneText: zone },
                          "sunpath-" + small[s].tag + "-" + palettes[p])
            }
            Theme.palette = "day"
            Theme.styles = null
        }
    }
}
