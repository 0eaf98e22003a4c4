import QtQuick
import Navorin
import "../../js/DashLayout.js" as L
import "../../js/SkyZones.js" as Z
import "../../js/TideDepth.js" as TD

// The tile delegates for time, sky and tide: clock, sun, sun path, day and night, moon, tide, tidal current, tide times, depth with tide, the timeline.
// The page asks componentFor() first; null means "not one of ours".
Item {
    id: sky
    visible: false
    required property var page
    readonly property var win: page.window
    function componentFor(type, shape) {
        switch (type) {
        case "clock": return clockTile
        case "sun": return sunTile
        case "sunpath": return sunPathTile
        case "daylight": return dayNightTile
        case "moon": return moonTile
        case "tide": return tideTile
        case "tidetimes": return tideTimesTile
        case "current": return currentTile
        case "tidedepth": return tideDepthTile
        case "timeline": return timelineTile
        }
        return null
    }

    readonly property string waiting: "Waiting for the boat's position"
    function labelOr(tile, otherwise) { return tile && tile.tlabel ? tile.tlabel : otherwise }
    function stationText(a) {
        if (!a) return ""
        var d = win.distanceU
        return a.station + " \u00b7 " + (a.distance_m * d.factor).toFixed(1) + " " + d.symbol
    }
    // "0.0 m" for a height just below the datum, never "-0.0 m".
    function tideText(m) {
        var t = win.tideHeightText(m)
        return /^-0([.,]0*)?(\s|$)/.test(t) ? t.slice(1) : t
    }
    function dayName(unix) { return Qt.formatDate(new Date(unix * 1000), "ddd") }
    // A time of day in this device's zone, with that zone named while the boat keeps another
    // time, so that it never reads as the boat's beside the sky tiles and a boat clock.
    function deviceTime(unix) {
        return Z.marked(win.timeOfDay(unix), Z.deviceMark(unix, page.sky, function (n, ms) { return page.core ? page.core.zoneOffset(n, ms) : null }))
    }
    // A tide answer's note: nothing before the first ask, then that no station answered.
    function tideNote(asker, none) {
        if (!asker.hasPosition) return waiting
        if (!asker.answer) return asker.asked ? none : ""
        return ""
    }

    Component {
        id: clockTile
        ClockTile {
            id: ct
            property var tile: null
            property real nowMs: Date.now()
            readonly property string zone: tile ? tile.tshape : ""
            // The boat's zone is known from its position: the sky's zone, else its longitude.
            readonly property bool boatKnown: sky.page.hasSky || (!!sky.page.core && sky.page.core.hasPosition === true)
            at: nowMs + sky.win.timeOffset * 1000
            timeShift: sky.win.timeOffset
            shiftText: sky.win.offsetText(sky.win.timeOffset)
            clock12: sky.win.clock12
            zoneOffset: sky.page.zoneOffsetAt(zone, at / 1000)
            zoneName: zone === "boat" ? (boatKnown ? "Boat" : "No GPS: this device's")
                      : zone === "" || zone === "utc" ? "" : sky.page.zoneCity(zone)
            boatLon: zone === "boat" && sky.page.core && sky.page.core.hasPosition ? sky.page.core.longitude : NaN
            name: sky.labelOr(tile, "Time")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            valueAlign: sky.page.valueAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            Timer { interval: 1000; repeat: true; running: true; onTriggered: ct.nowMs = Date.now() }
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: sunTile
        SunTile {
            property var tile: null
            readonly property var sk: sky.page.sky
            readonly property bool hasSky: sky.page.hasSky
            readonly property string zone: tile ? tile.tzone : "boat"
            readonly property string twilight: tile && (tile.tshape === "civil" || tile.tshape === "nautical") ? tile.tshape : ""
            readonly property real sunrise: hasSky ? sky.page.skyTimeIn("sunrise", zone) : NaN
            readonly property real sunset: hasSky ? sky.page.skyTimeIn("sunset", zone) : NaN
            readonly property var nextSun: hasSky ? L.nextSunEvent(sk.events, sk.at) : null
            riseText: sky.page.timeIn(zone, sunrise)
            setText: sky.page.timeIn(zone, sunset)
            dawnText: twilight !== "" ? sky.page.timeIn(zone, sky.page.skyTimeIn(twilight + "_dawn", zone)) : ""
            duskText: twilight !== "" ? sky.page.timeIn(zone, sky.page.skyTimeIn(twilight + "_dusk", zone)) : ""
            zoneText: hasSky ? sky.page.zoneLine(zone, sk.at) : ""
            daylightText: !isNaN(sunrise) && !isNaN(sunset) && sunset > sunrise ? "Daylight " + L.hoursText(sunset - sunrise) : ""
            nextText: nextSun ? (nextSun.kind === "sunrise" ? "Sunrise" : "Sunset") + " in " + L.hoursText(nextSun.unix - sk.at) : ""
            note: !hasSky ? sky.waiting
                  : isNaN(sunrise) && isNaN(sunset) ? (sk.sun_altitude_deg > 0 ? "The sun is up all day" : "The sun stays below the horizon all day")
                  : ""
            name: sky.labelOr(tile, "Sun")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: sunPathTile
        SunPathTile {
            property var tile: null
            readonly property var sk: sky.page.sky
            readonly property bool hasSky: sky.page.hasSky
            readonly property string zone: tile ? tile.tzone : "boat"
            readonly property var day: sky.page.sunDay(zone)
            readonly property var high: L.highestOf(day.samples)
            samples: day.samples
            now: hasSky ? sk.at : NaN
            riseText: sky.page.timeIn(zone, sky.page.skyTimeIn("sunrise", zone))
            setText: sky.page.timeIn(zone, sky.page.skyTimeIn("sunset", zone))
            highText: high && high.alt > 0 ? "Highest " + Math.round(high.alt) + "\u00b0 at " + sky.page.timeIn(zone, high.t) : ""
            nowText: !hasSky ? "" : sk.sun_altitude_deg > 0 ? "Sun " + Math.round(sk.sun_altitude_deg) + "\u00b0 up" : "Sun below the horizon"
            zoneText: hasSky ? sky.page.zoneLine(zone, sk.at) : ""
            note: !hasSky ? sky.waiting : day.samples.length < 2 ? "Working out the sun's path\u2026" : ""
            name: sky.labelOr(tile, "Sun path")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: dayNightTile
        DayNightTile {
            property var tile: null
            readonly property var sk: sky.page.sky
            readonly property bool hasSky: sky.page.hasSky
            readonly property string zone: tile ? tile.tzone : "boat"
            readonly property var day: sky.page.sunDay(zone)
            readonly property var nextSun: hasSky ? L.nextSunEvent(sk.events, sk.at) : null
            stretches: L.lightStretches(day.samples)
            dayStart: day.day[0]
            dayEnd: day.day[1]
            now: hasSky ? sk.at : NaN
            hourTexts: sky.win.clock12 ? ["12 AM", "6 AM", "noon", "6 PM", "12 AM"] : ["00", "06", "12", "18", "24"]
            nextText: nextSun ? (nextSun.kind === "sunrise" ? "Sunrise" : "Sunset") + " in " + L.hoursText(nextSun.unix - sk.at) : ""
            riseText: sky.page.timeIn(zone, sky.page.skyTimeIn("sunrise", zone))
            setText: sky.page.timeIn(zone, sky.page.skyTimeIn("sunset", zone))
            zoneText: hasSky ? sky.page.zoneLine(zone, sk.at) : ""
            note: !hasSky ? sky.waiting : stretches.length === 0 ? "Working out the day\u2026" : ""
            name: sky.labelOr(tile, "Day and night")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: moonTile
        MoonTile {
            property var tile: null
            readonly property var sk: sky.page.sky
            readonly property var moonNow: sky.page.hasSky && sk.moon ? sk.moon : null
            readonly property string zone: tile ? tile.tzone : "boat"
            readonly property var coming: Z.nextMoon(moonNow)
            has: moonNow !== null
            age: moonNow && typeof moonNow.age === "number" ? moonNow.age : 0
            illumination: moonNow && typeof moonNow.illumination === "number" ? moonNow.illumination : 0
            south: sky.page.hasSky && sk.lat < 0
            phaseText: moonNow ? L.moonName(age) : ""
            riseText: sky.page.timeIn(zone, sky.page.skyTimeIn("moonrise", zone))
            setText: sky.page.timeIn(zone, sky.page.skyTimeIn("moonset", zone))
            zoneText: sky.page.hasSky ? sky.page.zoneLine(zone, sk.at) : ""
            nextText: coming ? (coming.full ? "Full moon " : "New moon ") + sky.page.dayNameIn(zone, coming.unix) : ""
            note: sky.waiting
            name: sky.labelOr(tile, "Moon")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: tideTile
        TideTile {
            id: tt
            property var tile: null
            readonly property var a: asker.answer
            readonly property real back: wide ? 0 : 6
            readonly property real ahead: wide ? Math.max(6, Math.min(72, Math.round(curveWidth / sky.page.pxPerMm / 10 * 3))) : 12
            readonly property alias asker: asker
            onBackChanged: asker.settle()
            onAheadChanged: asker.settle()
            SkyAsker { id: asker; page: sky.page; kind: "tidetile"; tile: tt.tile; hoursBack: tt.back; hoursAhead: tt.ahead }
            note: sky.tideNote(asker, "No tide station near the boat")
            heightText: a ? sky.tideText(a.height_m) : ""
            hasTrend: !!a && a.rising !== undefined && a.rising !== null
            rising: !!a && a.rising === true
            nextText: a && a.next ? (a.next.high ? "High " : "Low ") + sky.deviceTime(a.next.unix) + " \u00b7 " + sky.tideText(a.next.height_m) : ""
            stationText: sky.stationText(a)
            curve: a && a.curve ? a.curve : []
            turns: a && a.turns ? a.turns.map(function (t) {
                return { unix: t.unix, height_m: t.height_m, high: t.high,
                         label: (t.high ? "H " : "L ") + sky.win.timeOfDay(t.unix), height: sky.tideText(t.height_m) }
            }) : []
            at: a && typeof a.at === "number" ? a.at : 0
            dayName: function (unix) { return sky.dayName(unix) }
            shape: tile && tile.tshape ? tile.tshape : "number"
            name: sky.labelOr(tile, "Tide")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            valueAlign: sky.page.valueAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: tideTimesTile
        TideTimesTile {
            id: ttt
            property var tile: null
            readonly property var a: asker.answer
            readonly property var ahead: a && a.turns ? a.turns.filter(function (t) { return t.unix >= a.at }) : []
            readonly property alias asker: asker
            SkyAsker { id: asker; page: sky.page; kind: "tidetimes"; tile: ttt.tile }
            has: ahead.length > 0
            note: !asker.hasPosition ? sky.waiting : !a ? (asker.asked ? "No tide station near the boat" : "") : "No highs or lows ahead"
            turns: ahead.map(function (t) {
                return { high: t.high === true, dayText: sky.dayName(t.unix), timeText: sky.deviceTime(t.unix),
                         heightText: sky.tideText(t.height_m) }
            })
            stationText: sky.stationText(a)
            name: sky.labelOr(tile, "Tide times")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: currentTile
        CurrentTile {
            id: cur
            property var tile: null
            readonly property var a: asker.answer
            readonly property real kn: a && typeof a.kn === "number" ? a.kn : NaN
            readonly property real slackKn: a && typeof a.slack_kn === "number" && a.slack_kn > 0 ? a.slack_kn : 0.2
            readonly property bool slack: !isNaN(kn) && Math.abs(kn) < slackKn
            readonly property alias asker: asker
            SkyAsker { id: asker; page: sky.page; kind: "current"; tile: cur.tile }
            has: !!a && !isNaN(kn)
            note: !asker.hasPosition ? sky.waiting : asker.asked ? "No current station near the boat" : ""
            towardDeg: slack || isNaN(kn) ? NaN : kn >= 0 ? a.flood_deg : a.ebb_deg
            speedText: isNaN(kn) ? "--" : slack ? "Slack" : sky.win.speedText(Math.abs(kn))
            towardText: isNaN(towardDeg) ? "" : "toward " + sky.win.bearingText(towardDeg)
            nextText: !a || !a.next ? ""
                      : a.next.kind === "slack" ? "Slack at " + sky.deviceTime(a.next.unix)
                      : "Strongest " + sky.win.speedText(Math.abs(a.next.kn)) + " at " + sky.deviceTime(a.next.unix)
            nextShort: !a || !a.next ? ""
                       : a.next.kind === "slack" ? "Slack " + sky.deviceTime(a.next.unix)
                       : sky.win.speedText(Math.abs(a.next.kn)) + " " + sky.deviceTime(a.next.unix)
            placeText: a ? String(a.name) + (a.estimated === true ? " \u00b7 estimated" : "") : ""
            name: sky.labelOr(tile, "Current")
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    // The sounder's depth at now; at another time that depth moved by the tide's change since
    // now. The depth and the tide it is compared with are kept as one pair, and the shifted
    // depth comes from one answer alone, the one whose time the tile names.
    Component {
        id: tideDepthTile
        NumberTile {
            id: td
            property var tile: null
            readonly property var a: asker.answer
            readonly property bool atNow: !sky.win.timeShifted
            readonly property var measured: {
                var list = ["environment.depth.belowTransducer", "environment.depth.belowKeel", "environment.depth.belowSurface"]
                for (var i = 0; i < list.length; i++) {
                    var v = sky.page.valueOf(list[i], sky.page.coreValues)
                    if (v && typeof v.value === "number" && isFinite(v.value)) return v
                }
                return null
            }
            readonly property real depthNow: measured ? measured.value : NaN
            property var memory: null
            readonly property var later: atNow ? null : TD.depthThen(memory, a)
            readonly property alias asker: asker
            function keep() { if (atNow) memory = TD.remember(memory, a, depthNow) }
            onAChanged: keep()
            onDepthNowChanged: if (!memory) keep()
            onAtNowChanged: keep()
            SkyAsker { id: asker; page: sky.page; kind: "tidedepth"; tile: td.tile }
            path: measured && measured.path ? measured.path : "environment.depth.belowTransducer"
            value: atNow ? measured : later
            shown: sky.page.valueText(value)
            name: later ? "Depth at " + sky.deviceTime(later.at)
                  : tile && tile.tlabel ? tile.tlabel : sky.page.shortLabels ? "DEPTH" : "Depth with tide"
            palette: sky.page.tilePalette
            layout: sky.page.tileLayout
            labelAlign: sky.page.labelAlign
            valueAlign: sky.page.valueAlign
            radius: sky.page.tileRadius
            border.width: sky.page.tileBorder
            TapHandler { enabled: !sky.page.editing; onTapped: sky.page.poke() }
        }
    }

    Component {
        id: timelineTile
        Rectangle {
            id: tl
            property var tile: null
            readonly property alias bar: bar
            color: "transparent"
            radius: sky.page.tileRadius
            clip: true
            TimeBar {
                id: bar
                anchors.fill: parent
                // While editing, its hours and buttons end before the resize mark.
                anchors.rightMargin: sky.page.editing ? sky.page.handleCover : 0
                app: sky.page.window
                core: sky.page.core
                closable: false
                palette: sky.page.tilePalette
                // Being edited, the tile is moved, not the time.
                enabled: !sky.page.editing
                onEnabledChanged: if (!enabled) playing = false
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: sky.page.tileRadius
                border.width: sky.page.tileBorder
                border.color: Theme.at("#d5dbe0", sky.page.tilePalette, false)
            }
            // A finger on the strip keeps the page's swipe off, as on a chart.
            PointHandler {
                target: null
                acceptedDevices: PointerDevice.AllDevices
                grabPermissions: PointerHandler.ApprovesTakeOverByAnything
                onActiveChanged: sky.page.chartTouched = active
            }
        }
    }
}
