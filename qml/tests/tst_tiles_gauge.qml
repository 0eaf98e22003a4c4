import QtQuick
import QtTest
import Navorin
import "../js/TileMath.js" as TileMath
import "tile_probe.js" as Probe

// The gauge tile: its scale's divisions and labels, where the needle points (pinned at the
// ends for a value beyond them), its bands, marks and bottom line.
Item {
    id: top
    width: 600
    height: 600

    Component { id: tileComponent; GaugeTile { width: 300; height: 240; name: "House battery" } }

TestCase {
    id: test
    name: "GaugeTile"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        return t
    }
    // The tile's pixel at distance d from the dial's centre on gauge angle deg (clockwise from
    // 3 o'clock).
    function probe(t, img, d, deg) {
        var x = t.room.x + t.room.cx + d * Math.cos(deg * Math.PI / 180)
        var y = t.room.y + t.room.cy + d * Math.sin(deg * Math.PI / 180)
        return img.pixel(Math.round(x), Math.round(y))
    }
    function shown(t) {
        tryVerify(function () { return Probe.near(grabImage(t).pixel(0, Math.round(t.height / 2)), String(t.border.color), 8) }, 3000)
        tryVerify(function () { return t.face.paintedKey === t.face.key }, 3000)
        return grabImage(t)
    }

    function test_divisions_data() {
        return [
            { tag: "10 to 15", lo: 10, hi: 15, labels: ["10", "11", "12", "13", "14", "15"], minors: [10.5, 11.5, 12.5, 13.5, 14.5] },
            { tag: "-50 to 50", lo: -50, hi: 50, labels: ["-40", "-20", "0", "20", "40"], minors: [-50, -30, -10, 10, 30, 50] },
            { tag: "-180 to 180", lo: -180, hi: 180, labels: ["-150", "-100", "-50", "0", "50", "100", "150"],
              minors: [-175, -125, -75, -25, 25, 75, 125, 175] },
            { tag: "0 to 30", lo: 0, hi: 30, labels: ["0", "5", "10", "15", "20", "25", "30"] },
            { tag: "0 to 4000", lo: 0, hi: 4000, labels: ["0", "1000", "2000", "3000", "4000"] },
            { tag: "0 to 40000", lo: 0, hi: 40000, labels: ["0", "10k", "20k", "30k", "40k"] },
            { tag: "0 to 0.5", lo: 0, hi: 0.5, labels: ["0", "0.1", "0.2", "0.3", "0.4", "0.5"] }
        ]
    }
    function test_divisions(row) {
        compare(TileMath.gaugeMajors(row.lo, row.hi).map(TileMath.gaugeLabel), row.labels)
        if (row.minors) {
            var got = TileMath.gaugeMinors(row.lo, row.hi)
            compare(got.length, row.minors.length)
            for (var i = 0; i < got.length; ++i) fuzzyCompare(got[i], row.minors[i], 1e-9)
        }
    }
    function test_labels() {
        compare(TileMath.gaugeLabel(12000), "12k")
        compare(TileMath.gaugeLabel(-15000), "-15k")
        compare(TileMath.gaugeLabel(-0), "0")
        compare(TileMath.gaugeLabel(12.5), "12.5")
        compare(TileMath.gaugeLabel(0.1 * 3), "0.3")
    }

    // The needle's angle for values in and beyond the scale; the number always says the value.
    function test_needle_data() {
        return [
            { tag: "half, middle", shape: "half", v: 12.5, deg: 270 },
            { tag: "half, at lo", shape: "half", v: 10, deg: 180 },
            { tag: "half, beyond hi pins at the end", shape: "half", v: 16.2, deg: 360 },
            { tag: "half, below lo pins at the start", shape: "half", v: 3, deg: 180 },
            { tag: "dial, middle", shape: "dial", v: 12.5, deg: 270 },
            { tag: "dial, beyond hi", shape: "dial", v: 99, deg: 405 },
            { tag: "dial, at lo", shape: "dial", v: 10, deg: 135 },
            { tag: "unknown shape is the half", shape: "", v: 15, deg: 360 }
        ]
    }
    function test_needle(row) {
        var t = make({ shape: row.shape, lo: 10, hi: 15, value: row.v, valueText: String(row.v), unit: "V" })
        compare(t.needleDeg, row.deg)
        tryCompare(t.needle, "rotation", row.deg)
        compare(t.number.text, String(row.v))
        var img = shown(t)
        // The needle's tip reaches the middle of the track.
        var got = probe(t, img, t.room.r - 0.5 * t.room.stroke - 2, row.deg)
        verify(Probe.near(got, "#ea580c", 40), "tip " + Probe.hex(got))
        verify(!Probe.near(probe(t, img, t.room.r * 0.6, row.deg >= 270 ? row.deg - 90 : row.deg + 90), "#ea580c", 60), "no needle a quarter off")
    }

    function test_noValue() {
        var t = make({ value: NaN, valueText: "--", unit: "V", lo: 10, hi: 15 })
        verify(!t.needle.visible)
        compare(t.needle.rotation, 180)
        compare(t.number.text, "--")
        t.value = 14
        tryCompare(t.needle, "rotation", 324)
        verify(t.needle.visible)
    }

    // Bands on the track, cut at the ends, either way round; an unknown colour is grey.
    function test_bands() {
        var t = make({ lo: 10, hi: 15, value: NaN,
                       bands: [{ c: "red", lo: 8, hi: 11 }, { c: "green", lo: 14.6, hi: 12.2 }, { c: "blue", lo: 11.5, hi: 12 },
                               { c: "yellow", lo: 16, hi: 18 }] })
        var img = shown(t)
        var mid = t.room.r - t.room.stroke / 2
        var cases = [[10.5, "#dc2626"], [13.5, "#16a34a"], [11.75, "#8c96a0"], [14.8, "#d5dbe0"]]
        cases.forEach(function (c) {
            var got = probe(t, img, mid, t.degOf(c[0]))
            verify(Probe.near(got, c[1], 10), "at " + c[0] + ": " + Probe.hex(got) + " want " + c[1])
        })
        // The face is painted again for a new palette: the bare track takes the night's colour.
        Theme.styles = testChartStyles
        try {
            var before = t.face.paints
            t.palette = "night"
            tryVerify(function () { return t.face.paints > before && t.face.paintedKey === t.face.key }, 3000)
            verify(t.faceColours.track !== "#d5dbe0")
            var night = probe(t, grabImage(t), mid, t.degOf(14.8))
            verify(Probe.near(night, t.faceColours.track, 10), "night track " + Probe.hex(night) + " want " + t.faceColours.track)
        } finally {
            Theme.styles = null
        }
    }

    function test_marks() {
        var t = make({ lo: 0, hi: 30, low: -5, high: 22, value: 10, valueText: "10" })
        var img = shown(t)
        // The lowest below the scale stands at its start; the highest at its value.
        var d = t.room.r - 1 + 0.5 * t.room.stroke
        verify(Probe.near(probe(t, img, d, 180.5), "#ea580c", 50), "low mark at the start")
        verify(Probe.near(probe(t, img, d, t.degOf(22)), "#ea580c", 50), "high mark")
    }

    function test_staleAndRange() {
        var forms = ["Min 12.10 · Max 14.20 V", "12.10 – 14.20 V", "12.10 – 14.20"]
        var t = make({ lo: 10, hi: 15, value: 12.6, valueText: "12.6", rangeTexts: forms })
        compare(t.rangeLine.text, forms[0])
        t.width = 120
        compare(t.rangeLine.text, forms[2])
        t.width = 300
        var roomH = t.room.height
        t.rangeTexts = []
        verify(!t.rangeLine.visible)
        verify(t.room.height > roomH)
        t.stale = true
        verify(t.rangeLine.visible)
        compare(t.rangeLine.text, "Not updating")
        compare(String(t.rangeLine.color), "#9a3412")
        compare(String(t.number.color), "#9aa3ab")
        compare(String(t.nameText.color), "#1b1f24")
        tryCompare(t.needle, "rotation", t.degOf(12.6))
        var img = shown(t)
        verify(Probe.near(probe(t, img, t.room.r * 0.6, t.degOf(12.6)), "#9aa3ab", 30), "grey needle")
    }

    function test_sizes() {
        var small = make({ width: 40, height: 40, value: 1, valueText: "1" })
        compare(small.room.r, 12)
        compare(small.room.stroke, 4)
        compare(Math.floor(small.room.fontSize), 9)
        verify(small.number.font.pixelSize >= 12)
        // Too small for its numbers: only the ticks; a big gauge has one number a major tick.
        compare(small.labels.count, 0)
        var big = make({ lo: 0, hi: 30 })
        compare(big.labels.count, 7)
        var d = make({ shape: "dial", width: 200, height: 240, value: 1, valueText: "123456789.123", unit: "rpm" })
        verify(d.numberRow.width * d.numberRow.scale <= 1.3 * d.room.r + 0.5)
        var n = make({ height: 100, labelSize: 0 })
        compare(n.nameText.font.pixelSize, 13)
        n.layout = "far"
        compare(n.nameText.font.pixelSize, 16)
        n.labelSize = 21.7
        compare(n.nameText.font.pixelSize, 21)
    }
}
}
