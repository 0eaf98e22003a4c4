import QtQuick
import QtTest
import Navorin
import "tools_support"
import "../js/TimeBarRules.js" as TL
import "../js/SkyZones.js" as Z

// The timeline strip: its scale, scrubbing by hand and its limits, flings, play, the buttons,
// and the marks on its track.
TestCase {
    id: tc
    name: "Timeline"
    width: 900
    height: 200
    visible: true
    when: windowShown

    Component { id: windowComponent; FakeWindow {} }
    Component { id: barComponent; TimeBar {} }

    property real ms: 1000000
    property var sent: []
    readonly property real now: Date.UTC(2026, 5, 1, 12, 2, 0) / 1000

    function fakeCore(plan, ships, settings) {
        return {
            routePlan: plan || {},
            shipList: ships || [],
            settings: settings || {},
            settingsSchema: [{ key: "alarms.ships_distance", "default": 926 }],
            routeLeave: function(unix) { tc.sent = tc.sent.concat([unix]) }
        }
    }
    function makeBar(props, windowProps, core) {
        var w = createTemporaryObject(windowComponent, tc, windowProps || {})
        var p = props || {}
        p.app = w
        p.core = core || fakeCore()
        p.width = 800
        p.height = 84
        if (p.screenDensity === undefined) p.screenDensity = 3.8
        p.msNow = function() { return tc.ms }
        var b = createTemporaryObject(barComponent, tc, p)
        return { w: w, b: b }
    }
    function init() {
        tc.sent = []
    }

    function test_scale_data() {
        return [
            { tag: "nothing reported", density: 0, fine: false, pph: 76, finger: 1800 },
            { tag: "3.8 fine", density: 3.8, fine: true, pph: 4560, finger: 30 },
            { tag: "too dense", density: 20, fine: false, pph: 240, finger: 1800 },
            { tag: "sparse", density: 2.5, fine: false, pph: 50, finger: 2592 },
            { tag: "sparser still", density: 1, fine: false, pph: 50, finger: 2592 },
        ]
    }
    function test_scale(d) {
        var s = makeBar({ screenDensity: d.density }, { timeFine: d.fine })
        fuzzyCompare(s.b.pixelsPerHour, d.pph, 1e-9)
        fuzzyCompare(s.b.fingerSeconds, d.finger, 1e-9)
        compare(s.b.tickS, d.fine ? 60 : 3600)
        // An hour ahead lies pixelsPerHour right of the pin.
        fuzzyCompare(s.b.xOf(tc.now + 3600), 68 + d.pph, 1e-6)
    }

    function drag(item, from, to, y, stepMs) {
        mousePress(item, from, y)
        moveTo(item, from, to, y, stepMs)
    }
    function moveTo(item, from, to, y, stepMs) {
        var x = from
        var step = to < from ? -4 : 4
        while (Math.abs(to - x) >= 4) {
            x += step
            tc.ms += stepMs
            mouseMove(item, x, y)
        }
    }

    function test_dragFollowsTheFingerAndTheWindowKeepsToMarks() {
        var s = makeBar()
        var track = s.b.track
        // Past the drag threshold first; then exactly an hour (76 px) to the left.
        drag(track, 400, 380, 30, 16)
        verify(s.b.scrubbing)
        var start = s.b.raw
        moveTo(track, 380, 304, 30, 16)
        fuzzyCompare(s.b.raw - start, 3600, 1e-6)
        // The strip shows the finger's own offset; the window's time is on a 5-minute mark.
        compare(s.b.shown, s.b.raw)
        compare(((tc.now + s.w.timeOffset) % 300), 0)
        verify(Math.abs(s.w.timeOffset - s.b.raw) <= 150)
        // Released 100 ms after the last move: no fling, however fast.
        tc.ms += 100
        mouseRelease(track, 304, 30)
        compare(s.b.flingTimer.running, false)
        compare(s.b.scrubbing, false)
        compare(s.b.shown, s.w.timeOffset)
        compare(s.b.timeBox.clockText.text, s.w.clockOf(new Date(s.w.clockNow + s.w.timeOffset * 1000)))
    }

    function test_dragStopsAtTheLimits() {
        var s = makeBar({}, { earliestOffset: -1800, latestOffset: 7200 })
        drag(s.b.track, 100, 600, 30, 16)
        compare(s.b.raw, -1800, "back no further than the earliest offset")
        compare(s.w.timeOffset, -1800)
        tc.ms += 200
        mouseRelease(s.b.track, 600, 30)
        drag(s.b.track, 700, 100, 30, 16)
        compare(s.b.raw, 7200, "ahead no further than the latest offset")
        tc.ms += 200
        mouseRelease(s.b.track, 100, 30)
    }

    function test_quickReleaseFlings() {
        var s = makeBar()
        drag(s.b.track, 300, 200, 30, 10)   // 400 px/s to the left
        mouseRelease(s.b.track, 200, 30)
        compare(s.b.flingTimer.running, true)
        verify(s.b.scrubbing, "a fling is part of sliding")
        s.b.stopFling()
        compare(s.b.scrubbing, false)
    }

    function test_flingRunsDown() {
        var s = makeBar()
        s.b.raw = 0
        s.b.flingSpeed = -1000
        var ticks = 0
        while (Math.abs(s.b.flingSpeed) >= 40 && ticks < 1000) {
            s.b.flingStep()
            ++ticks
        }
        compare(ticks, 53)
        fuzzyCompare(s.b.raw / 3600 * 76, 500 * (1 - Math.pow(0.94, 53)), 1e-6)
        fuzzyCompare(s.b.raw / 3600 * 76, 481.2, 0.1)
    }

    function runPlay(s, limit) {
        var ticks = 0
        while (s.b.playing && ticks < limit) {
            s.b.playTick()
            ++ticks
        }
        return ticks
    }

    function test_play_data() {
        return [
            { tag: "to the trip's end", arrive: 10800, fast: false, ticks: 30, end: 10800 },
            { tag: "fast, the last tick short", arrive: 10800, fast: true, ticks: 8, end: 10800 },
            { tag: "no route: to the latest offset", arrive: null, fast: true, latest: 14400, ticks: 10, end: 14400 },
            { tag: "wind drawn: to the forecast's end", arrive: null, fast: true, latest: 86400, forecastEnd: 5 * 3600, ticks: 13, end: 18000 },
        ]
    }
    function test_play(d) {
        var plan = d.arrive === null ? {} : { leave_unix: tc.now, movable: true, arrivals: [tc.now, tc.now + 3600, tc.now + d.arrive] }
        var win = { latestOffset: d.latest || 365 * 86400 }
        if (d.forecastEnd) {
            win.windForecast = { last_unix: tc.now + d.forecastEnd, times: [] }
            win.shownChart = { windBarbsWanted: true }
        }
        var s = makeBar({}, win, fakeCore(plan))
        s.b.play(d.fast)
        compare(s.b.playing, true)
        compare(runPlay(s, 1000), d.ticks)
        compare(s.w.timeOffset, d.end)
    }

    function test_playAgainAtTheEnd() {
        var plan = { leave_unix: tc.now, movable: true, arrivals: [tc.now, tc.now + 10800] }
        var s = makeBar({}, { latestOffset: 86400 }, fakeCore(plan))
        s.b.play(true)
        runPlay(s, 100)
        compare(s.w.timeOffset, 10800)
        // Pressed at the trip's end: on to the end of the time.
        s.b.play(true)
        compare(s.b.playStop, 86400)
        runPlay(s, 100)
        compare(s.w.timeOffset, 86400)
        // Within 60 s of the end: from now again.
        s.w.timeOffset = 86400 - 30
        s.b.play(false)
        compare(s.w.timeOffset, 0)
        compare(s.b.playStop, 10800)
    }

    function test_playStopsWhenSomethingElseMovesTheTime() {
        var s = makeBar()
        s.b.play(false)
        s.b.playTick()
        compare(s.w.timeOffset, 360)
        s.w.setTimeOffset(5000)    // a drag, a tap on a mark, Now
        s.b.playTick()
        compare(s.b.playing, false)
        compare(s.w.timeOffset, 5000)
    }

    function test_playStopsWhenHidden() {
        var s = makeBar()
        s.b.play(false)
        s.b.visible = false
        compare(s.b.playing, false)
    }

    // The row of buttons lays itself out at the next polish.
    function tapButton(bar, button) {
        waitForItemPolished(bar.buttons)
        mouseClick(button)
    }

    function test_buttons() {
        var s = makeBar()
        compare(s.b.nowButton.visible, false, "at now")
        compare(s.b.playButton.visible, true)
        compare(s.b.paceButton.visible, false)
        tapButton(s.b, s.b.fineButton)
        compare(s.w.timeFine, true)
        compare(s.b.fineButton.filled, true)
        tapButton(s.b, s.b.fineButton)
        compare(s.w.timeFine, false)

        tapButton(s.b, s.b.playButton)
        compare(s.b.playing, true)
        compare(s.b.playButton.visible, false)
        compare(s.b.paceButton.glyph, "▶▶")
        compare(s.b.stopButton.visible, true)
        tapButton(s.b, s.b.paceButton)
        compare(s.b.fast, true)
        compare(s.b.paceButton.glyph, "▶")
        s.b.playTick()
        tapButton(s.b, s.b.stopButton)
        compare(s.b.playing, false)
        compare(s.w.timeOffset, 1440)

        compare(s.b.nowButton.visible, true, "shifted and not playing")
        compare(s.b.timeBox.dayText.text, Qt.formatDate(new Date(s.w.clockNow + 1440000), "ddd d"))
        compare(s.b.timeBox.offsetText.visible, true)
        tapButton(s.b, s.b.nowButton)
        compare(s.w.timeOffset, 0)
        compare(s.b.timeBox.dayText.text, "Now")

        // The buttons leave room for the close button.
        compare(s.b.buttons.x + s.b.buttons.width, s.b.track.width - 46)
        tapButton(s.b, s.b.closeButton)
        compare(s.w.calls[s.w.calls.length - 1], "closeTimeBar")
    }

    // A dashboard gives its tiles a palette of their own; empty follows the application's.
    QtObject {
        id: darkStyles
        function colour(day, palette, kept) { return kept ? "#101010" : "#202020" }
        function vividColour(day, palette) { return "#303030" }
    }
    function test_stripPalette() {
        var s = makeBar({ palette: "dusk" })
        compare(String(s.b.color), "#ffffff", "no converter yet: day colours")
        Theme.styles = darkStyles
        try {
            compare(String(s.b.color), "#202020")
            compare(String(s.b.keep("#e0201b")), "#101010")
            s.b.palette = ""
            compare(String(s.b.color), "#ffffff", "the application's palette is day")
        } finally {
            Theme.styles = null
        }
    }

    // The day and hour labels keep the palette's 5.5:1 on both days' grounds, which come out
    // lighter than the strip's own ground at night (small glyphs' edges never reach the full ink).
    function test_labelsReadableOnBothDays() {
        Theme.styles = testChartStyles
        try {
            var pals = ["dusk", "night"]
            for (var i = 0; i < pals.length; ++i) {
                var s = makeBar({ palette: pals[i] })
                var ink = Qt.color(s.b.on("#3d4650", "#e3e8ec"))
                var grounds = ["#eef1f3", "#e3e8ec"]
                for (var j = 0; j < grounds.length; ++j) {
                    var c = Theme.contrast(ink, Qt.color(s.b.c(grounds[j])))
                    verify(c >= 5.5, pals[i] + " on " + grounds[j] + ": " + c.toFixed(2))
                }
            }
        } finally {
            Theme.styles = null
        }
    }

    function test_timelineTileHasNoClose() {
        var s = makeBar({ closable: false })
        compare(s.b.closeButton.visible, false)
        compare(s.b.buttons.x + s.b.buttons.width, s.b.track.width - 2)
    }

    function test_stripButtonSizes_data() {
        return [
            { tag: "Fine", glyph: "Fine", bold: true, px: 14 },
            { tag: "play", glyph: "▶", bold: false, px: 16 },
            { tag: "stop", glyph: "■", bold: false, px: 13 },
        ]
    }
    function test_stripButtonSizes(d) {
        var s = makeBar()
        var b = d.glyph === "Fine" ? s.b.fineButton : d.glyph === "■" ? s.b.stopButton : s.b.playButton
        compare(b.height, 48)
        compare(b.width, Math.max(48, b.glyphWidth + 28))
        var face = b.children[0], label = face.children[0]
        compare(face.height, 32)
        compare(face.width, Math.max(32, b.glyphWidth + 20))
        compare(label.font.bold, d.bold)
        compare(label.font.pixelSize, d.px)
    }

    // Every hour tick sits on a whole hour of the local clock, matching its label.
    function test_ticksOnLocalHours() {
        var s = makeBar({}, { timeOffset: 1234 })
        var found = 0
        for (var i = 0; i < s.b.track.children.length; ++i) {
            var it = s.b.track.children[i]
            if (it.t === undefined || it.children.length !== 2) continue
            var d = new Date(it.t * 1000)
            compare(d.getMinutes(), 0)
            compare(d.getSeconds(), 0)
            compare(it.children[1].text, s.w.hourMark(d))
            ++found
        }
        compare(found, Math.ceil(s.b.track.width / 76) + 3)
    }

    // The day under the pin keeps its name just right of the pin until the next day slides
    // over it; the next day's name stands at its own start.
    function test_dayNamesStayByThePin() {
        var local = new Date(tc.now * 1000)
        local.setHours(23, 30, 0, 0)
        var s = makeBar({}, { timeOffset: local.getTime() / 1000 - tc.now })
        var bands = []
        for (var i = 0; i < s.b.track.children.length; ++i)
            if (s.b.track.children[i].start !== undefined) bands.push(s.b.track.children[i])
        compare(bands.length, Math.ceil(s.b.track.width / 76 / 24) + 2)
        var today = bands[0], tomorrow = bands[1]
        compare(today.start.getDate(), local.getDate())
        fuzzyCompare(today.x + today.children[1].x, 68 + 6, 1e-6)
        fuzzyCompare(tomorrow.x, 68 + 38, 1e-6)
        compare(tomorrow.children[1].x, 6)
        compare(tomorrow.children[1].text, Qt.formatDate(tomorrow.start, "ddd MMM d"))
        verify(String(today.color) !== String(tomorrow.color), "odd and even dates alternate")
    }

    // Marks on the track.
    function test_drawnPoints_data() {
        var m = 60
        return [
            { tag: "two 10 min apart, both", arrivals: [0, 10 * m], gap: 1800, want: [true, true] },
            { tag: "last replaces the one before", arrivals: [0, 20 * m, 40 * m, 50 * m], gap: 1800, want: [true, false, false, true] },
            { tag: "unknown ones skipped", arrivals: [null, 0, null, 40 * m], gap: 1800, want: [false, true, false, true] },
            { tag: "far apart, all", arrivals: [0, 3600, 7200], gap: 1800, want: [true, true, true] },
            { tag: "none known", arrivals: [null, null], gap: 1800, want: [false, false] },
            { tag: "three in a finger", arrivals: [0, 5 * m, 10 * m], gap: 1800, want: [true, false, true] },
        ]
    }
    function test_drawnPoints(d) {
        compare(TL.drawnPoints(d.arrivals, d.gap), d.want)
    }

    function test_passes_data() {
        var now = 1000000
        function s(mmsi, cpa, tcpa, extra) {
            var r = { mmsi: mmsi, cpa_m: cpa, tcpa_s: tcpa, aton: null, alarm: null, alarm_in_s: null }
            for (var k in extra) r[k] = extra[k]
            return r
        }
        return [
            { tag: "within the hour and the distance", ships: [s(1, 500, 1200)], want: [{ mmsi: 1, at: now + 1200, alarm: false }] },
            { tag: "an hour and a second away", ships: [s(1, 500, 3601)], want: [] },
            { tag: "beyond the alarm distance", ships: [s(1, 927, 600)], want: [] },
            { tag: "an aid to navigation", ships: [s(1, 10, 600, { aton: 3 })], want: [] },
            { tag: "no figures", ships: [s(1, null, 600), s(2, 100, null), { mmsi: 3 }], want: [] },
            { tag: "two 10 min apart: the sooner, red if either alarms", ships: [s(1, 500, 1800, { alarm_in_s: 90 }), s(2, 400, 1200)],
              want: [{ mmsi: 2, at: now + 1200, alarm: true }] },
            { tag: "alarming now", ships: [s(1, 100, 300, { alarm: "close" }), s(2, 100, 3000)],
              want: [{ mmsi: 1, at: now + 300, alarm: true }, { mmsi: 2, at: now + 3000, alarm: false }] },
        ]
    }
    function test_passes(d) {
        compare(TL.passes(d.ships, 926, 1000000, 1800), d.want)
    }

    function test_windPieces() {
        var colour = function(kn) { return kn < 10 ? "#aaaaaa" : "#bbbbbb" }
        var samples = [{ t: 900, kn: 4 }, { t: 1200, kn: 5 }, { t: 1500, kn: 12 }, { t: 1800, kn: 6 }, { t: 2100, kn: 6 }]
        // A sample that starts before the leave time is cut at it; runs of one colour are one piece.
        compare(TL.windPieces(samples, 300, [1000, 2300], colour),
                [{ t0: 1000, t1: 1500, c: "#aaaaaa" }, { t0: 1500, t1: 1800, c: "#bbbbbb" }, { t0: 1800, t1: 2300, c: "#aaaaaa" }])
        compare(TL.windPieces(samples, 300, null, colour), [])
        compare(TL.windStep(samples), 300)
        compare(TL.windStep([{ t: 0 }, { t: 10 }]), 60)
        compare(TL.windStep([{ t: 0 }]), 300)
    }

    function test_windArrows() {
        var samples = []
        for (var t = 0; t <= 12 * 3600; t += 300) samples.push({ t: t, kn: 10, from: 0, heading: 90 })
        // A 7-hour leg: two arrows at a quarter and three quarters; a 20-minute leg (25 px at
        // 76 px an hour) none.
        var plan = { leave_unix: 0, arrivals: [0, 7 * 3600, 7 * 3600 + 1200] }
        var arrows = TL.windArrows(samples, 300, plan, TL.routeSpan(plan), 76, 48)
        compare(arrows.length, 2)
        compare(arrows[0].t, 7 * 3600 * 0.25)
        compare(arrows[1].t, 7 * 3600 * 0.75)
        compare(arrows[0].w.t, Math.round(arrows[0].t / 300) * 300)
        // Far from any sample: no arrow.
        var late = { leave_unix: 20 * 3600, arrivals: [20 * 3600, 27 * 3600] }
        compare(TL.windArrows(samples, 300, late, TL.routeSpan(late), 76, 48).length, 0)
        // The boat heads right: a following wind points right, a head wind left.
        compare(TL.arrowTurn(270, 90) % 360, 90)
        compare(TL.arrowTurn(90, 90) % 360, 270)
    }

    function test_leaveMark_data() {
        var ten = Date.UTC(2026, 5, 1, 10, 0, 0) / 1000
        return [
            { tag: "10:07:40", unix: ten + 460, want: ten + 600 },
            { tag: "10:07:29", unix: ten + 449, want: ten + 300 },
            { tag: "half way goes up", unix: ten + 450, want: ten + 600 },
        ]
    }
    function test_leaveMark(d) {
        compare(TL.leaveMark(d.unix), d.want)
    }

    function plan3() {
        return { leave_unix: tc.now + 3600, movable: true, arrivals: [tc.now + 3600, tc.now + 7200, tc.now + 10800] }
    }

    function test_noPlanNoMarks() {
        var s = makeBar({}, { windAlongData: [{ t: tc.now, kn: 5, from: 0, heading: 0 }] })
        compare(s.b.firstPoint, -1)
        compare(s.b.route.grip.visible, false)
        compare(s.b.routeSpan, null)
        compare(s.b.windPieces, [])
        compare(s.b.windArrows, [])
    }

    function test_routePointsAndTheirTaps() {
        var s = makeBar({}, { selectedWp: 1 }, fakeCore(plan3()))
        compare(s.b.route.points.count, 3)
        var p = s.b.route.points.itemAt(1)
        compare(p.visible, true)
        compare(p.x + 22, s.b.xOf(tc.now + 7200))
        compare(p.children[0].border.width, 3, "the selected point")
        mouseClick(p)
        compare(s.w.calls, ["timelinePick 1"])
    }

    // On the Chart page's strip a route point stands clear of the day's name above it and of
    // the hour labels below it, a pixel or more from each line (a ring touching the line reads
    // as standing on its words); the grip and the wind band keep to the points' middle line.
    function test_routePointsKeepOffTheDayNamesAndHourLabels() {
        var plan = { leave_unix: tc.now + 1800, movable: true, arrivals: [tc.now + 1800, tc.now + 3 * 3600, tc.now + 5 * 3600] }
        var s = makeBar({}, { windAlongData: [{ t: tc.now + 1800, kn: 5, from: 0, heading: 0 }, { t: tc.now + 5 * 3600, kn: 8, from: 90, heading: 0 }] },
                        fakeCore(plan))
        var track = s.b.track
        var words = shownTexts(track, track, []).filter(function (w) { return w.t.font.pixelSize <= 12 })
        verify(words.length > 3)
        var discs = 0
        for (var i = 0; i < s.b.route.points.count; ++i) {
            var p = s.b.route.points.itemAt(i)
            if (!p.visible) continue
            var disc = p.children[0]
            var d = disc.mapToItem(track, 0, 0, disc.width, disc.height)
            ++discs
            words.forEach(function (w) {
                var r = w.r
                if (r.x >= d.x + d.width || d.x >= r.x + r.width) return
                var gap = Math.max(r.y - (d.y + d.height), d.y - (r.y + r.height))
                verify(gap >= 1, "point " + (i + 1) + " is " + gap.toFixed(1) + " px from '" + w.t.text + "'")
            })
        }
        compare(discs, 3)
        var point = s.b.route.points.itemAt(0)
        fuzzyCompare(s.b.route.grip.y + s.b.route.grip.height / 2, point.y + point.height / 2, 1e-6)
        tryVerify(function () { return s.b.windPieces.length > 0 })
        var band = []
        for (var k = 0; k < s.b.wind.children.length; ++k)
            if (s.b.wind.children[k].height === 12 && s.b.wind.children[k].width > 0) band.push(s.b.wind.children[k])
        verify(band.length > 0)
        fuzzyCompare(band[0].y + 6, point.y + point.height / 2, 1e-6)
    }

    function test_routePointTapDuringAFling() {
        var s = makeBar({}, {}, fakeCore(plan3()))
        s.b.raw = 0
        s.b.flingSpeed = -1000
        s.b.flingTimer.start()
        s.b.flingTimer.stop()       // stepped by hand below
        mouseClick(s.b.route.points.itemAt(0))
        compare(s.w.calls, ["timelinePick 0"])
        // The fling carries on from its own place.
        s.b.flingStep()
        fuzzyCompare(s.b.raw, 30 / 76 * 3600, 1e-6)
    }

    function test_gripMovesTheWholeTrip() {
        var s = makeBar({}, {}, fakeCore(plan3()))
        var grip = s.b.route.grip
        compare(grip.visible, true)
        compare(grip.x + grip.width, s.b.xOf(tc.now + 3600) - 14)
        // Held in the track's own coordinates, as the grip moves along under the finger.
        var gx = grip.x + grip.width / 2, gy = grip.y + grip.height / 2
        mousePress(s.b.track, gx, gy)
        mouseMove(s.b.track, gx + 12, gy)
        mouseMove(s.b.track, gx + 24, gy)
        verify(s.b.dragging)
        verify(s.b.scrubbing)
        var fromX = s.b.fingerFrom
        // 38 px further right is half an hour later.
        mouseMove(s.b.track, fromX + 38, gy)
        fuzzyCompare(s.b.tripShift, 1800, 1e-6)
        compare(s.w.planShift, 1800)
        compare(grip.x + grip.width, s.b.xOf(tc.now + 3600 + 1800) - 14, "the grip stays with its point")
        var shift = s.b.tripShift
        mouseRelease(s.b.track, fromX + 38, gy)
        compare(tc.sent, [tc.now + 3600 + 1800 - 120], "13:32 rounds to 13:30")
        // The shift stays a moment so the trip does not jump back before the new plan comes.
        compare(s.b.tripShift, shift)
        tryCompare(s.b, "tripShift", 0, 1000)
        compare(s.w.planShift, 0)
    }

    function test_gripStopsAtNowAndMovesOnAtTheEdges() {
        var s = makeBar({}, {}, fakeCore(plan3()))
        s.b.gripStart(300)
        s.b.gripMove(0)
        compare(s.b.tripShift, -3600, "the leave time is never before now")
        s.b.gripEdgeTick()
        compare(s.b.raw, 0, "the strip is at its earliest")
        // Near the right end: 300 s a tick, the trip with it.
        s.b.gripMove(s.b.track.width - 20)
        var before = s.b.tripShift
        s.b.gripEdgeTick()
        s.b.gripEdgeTick()
        compare(s.b.raw, 600)
        fuzzyCompare(s.b.tripShift - before, 600, 1e-6)
        s.b.gripRelease()
        compare(tc.sent, [TL.leaveMark(tc.now + 3600 + s.b.tripShift)])
    }

    function test_noGripUnlessMovable() {
        var plan = plan3()
        plan.movable = false
        var s = makeBar({}, {}, fakeCore(plan))
        compare(s.b.route.grip.visible, false)
        compare(s.b.route.points.itemAt(0).visible, true)
    }

    function test_passTapShowsTheShipAtItsPass() {
        var ships = [{ mmsi: 7, cpa_m: 300, tcpa_s: 1800, alarm_in_s: 60 }, { mmsi: 8, cpa_m: 300, tcpa_s: -600 }]
        var s = makeBar({}, { earliestOffset: -3600 }, fakeCore({}, ships))
        compare(s.b.passes.length, 2)
        var gone = s.b.route.passMarks.itemAt(0), coming = s.b.route.passMarks.itemAt(1)
        compare(coming.ink, Qt.color("#d92d20"))
        compare(gone.ink, Qt.color("#138a3d"))
        mouseClick(coming)
        compare(s.w.calls, ["showShip 7", "setTimeOffset 1800"])
        s.w.calls = []
        s.w.setTimeOffset(0)
        mouseClick(s.b.route.passMarks.itemAt(0))
        compare(s.w.calls, ["setTimeOffset 0", "showShip 8", "setTimeOffset 0"], "a pass gone by moves the time to now")
    }

    function test_windOnTheTrack() {
        var samples = []
        for (var t = tc.now + 3600; t <= tc.now + 10800; t += 300)
            samples.push({ t: t, kn: t < tc.now + 7200 ? 4 : 16, from: 180, heading: 90 })
        var forecast = { times: [tc.now + 3600, tc.now + 7200], last_unix: tc.now + 86400 }
        var s = makeBar({}, { windAlongData: samples, windForecast: forecast }, fakeCore(plan3()))
        compare(s.b.windPieces.length, 2)
        compare(s.b.wind.pieces.count, 2)
        compare(s.b.windTimes, [], "wind not drawn on the chart in use")
        compare(s.b.wind.arrows.count, 2)
        compare(s.b.wind.arrows.itemAt(0).rotation, 360)
        s.w.shownChart = { windBarbsWanted: true }
        compare(s.b.windTimes, forecast.times)
        compare(s.b.wind.times.count, 2)
    }

    // Under a chart the strip is made only while that chart's timeline is open; the Chart
    // page's chart leaves it to the window when the window has its own.
    Component { id: viewComponent; FakeChartView {} }
    Component { id: holderComponent; TimelineStrip {} }
    function test_stripUnderAChart() {
        var w = createTemporaryObject(windowComponent, tc, { core: fakeCore() })
        var v = createTemporaryObject(viewComponent, tc, { window: w, viewName: "dash_1_2", width: 600, height: 400 })
        var h = createTemporaryObject(holderComponent, v, { view: v, width: 600 })
        compare(h.visible, false)
        compare(h.bar, null)
        v.timelineOpen = true
        compare(h.visible, true)
        compare(h.height, 84)
        verify(h.bar !== null)
        compare(h.bar.app, w)
        v.timelineAvailable = false
        compare(h.visible, false)

        var home = createTemporaryObject(viewComponent, tc, { window: w, timelineOpen: true, width: 600, height: 400 })
        var h2 = createTemporaryObject(holderComponent, home, { view: home, width: 600 })
        compare(h2.visible, true)
        w.timeBar = h   // any item: the window has its own strip
        compare(h2.visible, false)
    }

    // Every shown text of an item, with its box in the item's own coordinates.
    function shownTexts(root, item, out) {
        for (var i = 0; i < item.children.length; ++i) {
            var k = item.children[i]
            if (!k.visible) continue
            if (k.text !== undefined && k.font !== undefined && String(k.text) !== "")
                out.push({ t: k, r: k.mapToItem(root, 0, 0, k.width, k.height) })
            shownTexts(root, k, out)
        }
        return out
    }
    function inside(r, w, h) { return r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= w + 0.5 && r.y + r.height <= h + 0.5 }

    // A strip as short as the smallest timeline tile keeps its words whole and its time to the
    // finger: no buttons over the track, every label whole inside it, and a tap on the time box
    // brings the time back to now.
    function test_shortStripKeepsItsWordsWhole() {
        var s = makeBar({ closable: false })
        s.b.width = 225
        s.b.height = 73
        verify(s.b.narrow)
        verify(!s.b.buttons.visible, "no buttons over a short track")
        verify(s.b.pinX > 0 && s.b.pinX < s.b.track.width)
        for (var shift = 0; shift <= 3; ++shift) {
            s.w.setTimeOffset(shift * 5400)
            wait(0)
            var list = shownTexts(s.b.track, s.b.track, [])
            verify(list.length > 1)
            for (var i = 0; i < list.length; ++i)
                verify(inside(list[i].r, s.b.track.width, s.b.track.height),
                       "'" + list[i].t.text + "' at " + list[i].r.x + "+" + list[i].r.width + " in a track of " + s.b.track.width)
        }
        mouseClick(s.b.timeBox)
        compare(s.w.timeOffset, 0)
        // A long strip keeps its buttons, each a finger wide and high.
        s.b.width = 800
        s.b.height = 84
        verify(!s.b.narrow)
        waitForItemPolished(s.b.buttons)
        verify(s.b.buttons.visible)
        verify(s.b.fineButton.height >= 48 && s.b.fineButton.width >= 48, s.b.fineButton.width + "x" + s.b.fineButton.height)
        verify(s.b.playButton.height >= 48 && s.b.playButton.width >= 48)
    }

    // The strip's time is this device's: it says so while the boat's zone keeps another time.
    function test_timeBoxNamesThisDevicesZoneWhereTheBoatKeepsAnother() {
        var own = -new Date(tc.now * 1000).getTimezoneOffset() * 60
        var rows = [{ boat: own + 3600, day: "Now " + Z.utcText(own) }, { boat: own, day: "Now" }]
        for (var i = 0; i < rows.length; ++i) {
            var core = fakeCore()
            core.sky = { at: tc.now, zone: "Somewhere/Else" }
            core.zoneOffset = (function (off) { return function (name, ms) { return { valid: true, offset_s: off } } })(rows[i].boat)
            var s = makeBar({}, {}, core)
            compare(s.b.timeBox.dayText.text, rows[i].day)
            verify(!s.b.timeBox.dayText.truncated)
        }
        // No boat zone known: nothing to tell apart.
        compare(makeBar().b.timeBox.dayText.text, "Now")
    }

    Component {
        id: skyCoreComponent
        QtObject {
            property var routePlan: ({})
            property var shipList: []
            property var settings: ({})
            property var sky: null
            property int asked: 0
            function zoneOffset(name, ms) { asked++; return { valid: true, offset_s: 99 * 3600 } }
        }
    }
    // A closed strip does not look up the boat's zone as the sky changes; opened, it names the
    // device's zone at once.
    function test_closedStripLeavesTheSkyAlone() {
        var core = createTemporaryObject(skyCoreComponent, tc)
        var s = makeBar({ visible: false }, {}, core)
        core.sky = { at: tc.now, zone: "Somewhere/Else" }
        core.sky = { at: tc.now + 60, zone: "Somewhere/Else" }
        compare(core.asked, 0)
        s.b.visible = true
        verify(core.asked > 0)
        var own = -new Date(tc.now * 1000).getTimezoneOffset() * 60
        compare(s.b.timeBox.dayText.text, "Now " + Z.utcText(own))
        s.b.visible = false
        var asked = core.asked
        core.sky = { at: tc.now + 120, zone: "Somewhere/Else" }
        compare(core.asked, asked)
    }
}
