import QtQuick
import QtTest
import Navorin
import "../js/TileMath.js" as TileMath
import "tile_probe.js" as Probe

// The graph tile: how many samples span the plot, where the line stands when the timeline is
// moved, the highest and lowest marks, the time labels and staleness.
Item {
    id: top
    width: 600
    height: 600

    Component { id: tileComponent; GraphTile { width: 400; height: 260; name: "SOG"; shown: ({ text: "6.2", unit: "kn" }) } }

TestCase {
    id: test
    name: "GraphTile"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        return t
    }
    function samples(n, f) {
        var out = []
        for (var i = 0; i < n; ++i) out.push(f(i))
        return out
    }

    function test_whenText_data() {
        return [
            { ago: 0, every: 10, want: "now" }, { ago: 9, every: 10, want: "now" },
            { ago: 1, every: 1, want: "1 seconds ago" }, { ago: 90, every: 10, want: "90 seconds ago" },
            { ago: 590, every: 10, want: "10 minutes ago" }, { ago: 21600, every: 60, want: "6 hours ago" },
            { ago: 9000, every: 60, want: "2.5 hours ago" }, { ago: 7260, every: 60, want: "2.0 hours ago" },
            { ago: 8100, every: 60, want: "2.3 hours ago" }, { ago: -300, every: 10, want: "in 5 minutes" }
        ].map(function (r) { r.tag = String(r.ago) + "/" + r.every; return r })
    }
    function test_whenText(row) { compare(TileMath.whenText(row.ago, row.every), row.want) }

    function test_capacity() {
        compare(TileMath.graphCapacity(0, 400), 100)
        compare(TileMath.graphCapacity(0, 100), 30)
        compare(TileMath.graphCapacity(0, 4000), 720)
        compare(TileMath.graphCapacity(60, 4000), 60)
        var t = make({ width: 418 })
        compare(t.plot.width, 400)
        compare(t.capacity, 100)
    }

    // Moving the timeline slides the line by whole samples, halves towards the future.
    function test_shift_data() {
        return [
            { tag: "now", shift: 0, end: 29 }, { tag: "back 25 s", shift: -25, end: 27 },
            { tag: "back 15 s", shift: -15, end: 28 }, { tag: "ahead 300 s", shift: 300, end: 59 },
            { tag: "ahead 25 s", shift: 25, end: 32 }
        ]
    }
    function test_shift(row) {
        var t = make({ points: samples(30, function () { return 3 }), every: 10, shownPoints: 60, shiftS: row.shift })
        compare(t.endIndex, row.end)
    }

    function test_thirtySamples() {
        var t = make({ points: samples(30, function (i) { return 3 + 0.1 * Math.sin(i) }), every: 10, shownPoints: 60 })
        compare(t.runs.length, 1)
        var run = t.runs[0]
        compare(run.length, 30)
        fuzzyCompare(run[29].x, t.plot.width, 1e-6)
        fuzzyCompare(run[0].x, t.plot.width * 30 / 59, 1e-6)
        compare(t.agoLabel.text, "10 minutes ago")
        compare(t.nowLabel.text, "now")
        t.shiftS = 300
        compare(t.nowLabel.text, "in 5 minutes")
        compare(t.agoLabel.text, "5 minutes ago")
        fuzzyCompare(t.runs[0][29].x, t.plot.width - 30 * t.step, 1e-6)
        verify(!t.waiting.visible, "nothing is waited for ahead of now")
    }

    function test_marks_data() {
        return [
            { tag: "flat 6.2 kn", v: [3.1894, 3.1894], f: 3600 / 1852, lo: 5.7, hi: 6.7, max: "6.200", min: "6.200" },
            { tag: "flat 20", v: [20, 20], f: 1, lo: 19, hi: 21, max: "20.000", min: "20.000" },
            { tag: "big values lose their decimals", v: [1234.1, 1234.6], f: 1, lo: 1234.05, hi: 1234.65, max: "1235", min: "1234" },
            { tag: "a span of 10", v: [0, 10], f: 1, lo: -1, hi: 11, max: "10", min: "0" },
            { tag: "a span of 2.25", v: [1, 3.25], f: 1, lo: 0.775, hi: 3.475, max: "3.3", min: "1.0" }
        ]
    }
    function test_marks(row) {
        var t = make({ points: row.v, scale: { f: row.f, o: 0 } })
        fuzzyCompare(t.range.lo, row.lo, 1e-3)
        fuzzyCompare(t.range.hi, row.hi, 1e-3)
        compare(t.markText(0), row.max)
        compare(t.markText(1), row.min)
    }

    function test_gaps() {
        var t = make({ points: [1, 2, NaN, 5, NaN, 3, 4, 5], every: 1 })
        compare(t.runs.length, 2)
        compare(t.runs[0].length, 2)
        compare(t.runs[1].length, 3)
        compare(t.range.max, 5, "a lone sample still counts in the range")
        var none = make({ points: [NaN, NaN] })
        compare(none.runs.length, 0)
        verify(none.waiting.visible)
        var back = make({ points: [1, 2, 3], every: 10, shiftS: -100 })
        compare(back.runs.length, 0)
        verify(back.waiting.visible)
        var over = make({ points: [], numberAt: "over" })
        verify(!over.waiting.visible)
        verify(over.bigNumber.visible)
    }

    // The number is written where it is shown, above the line or large over it, and a change
    // of place takes it there.
    function test_numberWhereShown() {
        var t = make({ points: [1, 2, 3], every: 1, shown: { text: "7.5", unit: "kn" } })
        compare(t.number.text, "7.5")
        t.numberAt = "over"
        compare(t.bigNumber.text, "7.5")
        verify(t.bigNumber.visible)
        t.shown = { text: "8.1", unit: "kn" }
        compare(t.bigNumber.text, "8.1")
        t.numberAt = "above"
        compare(t.number.text, "8.1")
        verify(!t.bigNumber.visible)
    }

    function test_staleAndLayout() {
        var t = make({ points: samples(40, function (i) { return i }), every: 1, stale: true })
        compare(t.nowLabel.text, "Not updating")
        compare(String(t.nowLabel.color), "#9a3412")
        compare(String(t.number.color), "#9aa3ab")
        compare(String(t.lineColor), "#9aa3ab")
        t.stale = false
        compare(String(t.lineColor), "#0b6fa4")
        compare(t.nowLabel.text, "now")
        var plotTop = t.plot.y
        t.numberAt = "none"
        compare(t.plot.y, t.nameText.y + t.nameText.height + 4)
        verify(t.plot.y < plotTop)
        t.numberAt = "above"
        verify(t.plot.y >= t.number.y + t.number.height + t.nameText.y + t.nameText.height, "the plot starts under the number")
        verify(t.agoLabel.visible)
        // A narrow graph leaves out how long ago its left edge was, rather than write it over "now".
        var narrow = make({ width: 110, height: 80, points: samples(40, function (i) { return i }), every: 1 })
        verify(!narrow.agoLabel.visible)
        verify(narrow.nowLabel.visible)
        var n = make({ height: 400 })
        compare(n.nameText.font.pixelSize, 40)
        n.layout = "far"
        compare(n.nameText.font.pixelSize, 40)
    }

    // The newest sample stands at the right edge: the line's colour is drawn there.
    function test_linePixels() {
        var t = make({ points: samples(60, function (i) { return 5 }), every: 10, shownPoints: 60 })
        tryVerify(function () { return Probe.near(grabImage(t).pixel(0, Math.round(t.height / 2)), String(t.border.color), 8) }, 3000)
        var img = grabImage(t), x = Math.round(t.plot.x + t.plot.width - 3), y = Math.round(t.plot.y + t.plot.height / 2)
        var hit = [-1, 0, 1].some(function (dy) { return Probe.near(img.pixel(x, y + dy), "#0b6fa4", 30) })
        verify(hit, "line at the right edge")
        t.shiftS = 300
        tryVerify(function () {
            var g = grabImage(t), x = Math.round(t.plot.x + t.plot.width - 3), y = Math.round(t.plot.y + t.plot.height / 2)
            return [-1, 0, 1].every(function (dy) { return !Probe.near(g.pixel(x, y + dy), "#0b6fa4", 60) })
        }, 3000, "moved ahead, the right edge is empty")
    }

    function test_portUnit() {
        var t = make({ shown: { text: "32°", unit: "P", side: "port" } })
        var unit = t.number.parent.children[1]
        compare(unit.text, "P")
        verify(unit.font.bold)
        compare(unit.font.pixelSize, Math.floor(Math.max(11, t.number.font.pixelSize * 0.45)))
        compare(String(unit.color), "#c81e1e")
    }
}
}
