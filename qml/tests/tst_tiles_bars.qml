import QtQuick
import QtTest
import Navorin
import "tile_probe.js" as Probe

// The bars tile: which bars are beyond their limits, their colours, the lengths of their
// fills and the places of their marks, upright and lying.
Item {
    id: top
    width: 800
    height: 600

    Component { id: tileComponent; BarsTile { width: 300; height: 240; name: "Tanks" } }

TestCase {
    id: test
    name: "BarsTile"
    when: windowShown

    function bar(fraction, side, level, stale, text) {
        return { label: "Fresh water", fraction: fraction, text: text || (fraction < 0 ? "--" : Math.round(fraction * 100) + "%"),
                 side: side, level: level, stale: !!stale }
    }
    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        return t
    }

    function test_beyond_data() {
        return [
            { tag: "below 25 at 0.25 is not beyond", b: bar(0.25, "below", 25), want: false },
            { tag: "below 25 at 0.24", b: bar(0.24, "below", 25), want: true },
            { tag: "above 80 at 0.81", b: bar(0.81, "above", 80), want: true },
            { tag: "above 80 at 0.80 is not beyond", b: bar(0.80, "above", 80), want: false },
            { tag: "0.29 x 100 is a hair under 29", b: bar(0.29, "below", 29), want: true },
            { tag: "not sent is never beyond", b: bar(-1, "below", 25), want: false },
            { tag: "no limit", b: bar(0.01, "", 25), want: false }
        ]
    }
    function test_beyond(row) {
        var t = make({ bars: [row.b] })
        compare(t.beyond(row.b), row.want)
    }

    // Fill, number and name colours of an upright bar, and the fill read from the picture.
    function test_colours_data() {
        return [
            { tag: "plain", b: bar(0.6, "", 25), fill: "#0b6fa4", number: "#1b1f24", name: "#5b6670" },
            { tag: "beyond", b: bar(0.2, "below", 25), fill: "#d92d20", number: "#d92d20", name: "#d92d20" },
            { tag: "stale", b: bar(0.6, "", 25, true), fill: "#9aa3ab", number: "#9aa3ab", name: "#5b6670" },
            { tag: "stale and beyond: grey fill and number, red name", b: bar(0.2, "below", 25, true), fill: "#9aa3ab", number: "#9aa3ab", name: "#d92d20" },
            { tag: "far names are ink", b: bar(0.6, "", 25), far: true, fill: "#0b6fa4", number: "#1b1f24", name: "#1b1f24" }
        ]
    }
    function test_colours(row) {
        var t = make({ bars: [row.b], layout: row.far ? "far" : "standard" })
        var col = t.barAt(0)
        verify(col)
        compare(String(col.fill.color), row.fill)
        compare(String(col.number.color), row.number)
        compare(String(col.barName.color), row.name)
        var got, p = col.track.mapToItem(t, col.track.width / 2, col.track.height - 3)
        tryVerify(function () {
            got = grabImage(t).pixel(Math.round(p.x), Math.round(p.y))
            return Probe.near(got, row.fill, 6)
        }, 3000, "fill drawn in " + row.fill)
    }

    // The fill never leaves the track: a reading over full fills it (its number still says
    // how much), a reading below empty or not sent leaves it empty.
    function test_fillLength_data() {
        return [
            { tag: "72%", f: 0.72, share: 0.72, text: "72%" },
            { tag: "over full pins at the top", f: 1.12, share: 1, text: "112%" },
            { tag: "below empty", f: -0.3, share: 0, text: "-30%" },
            { tag: "not sent", f: -1, share: 0, text: "--" },
            { tag: "not a number", f: NaN, share: 0, text: "--" }
        ]
    }
    function test_fillLength(row) {
        ;["vertical", "horizontal"].forEach(function (shape) {
            var t = make({ bars: [bar(row.f, "", 25, false, row.text)], shape: shape })
            var b = t.barAt(0)
            if (shape === "vertical") fuzzyCompare(b.fill.height, row.share * b.track.height, 0.001, shape)
            else fuzzyCompare(b.fill.width, row.share * b.track.width, 0.001, shape)
            compare(b.number.text, row.text)
        })
    }

    function test_markPlaces() {
        var t = make({ bars: [bar(0.5, "below", 0), bar(0.5, "below", 100), bar(0.5, "above", 25)] })
        var h = t.barAt(0).track.height
        compare(t.barAt(0).mark.y, h - 3)
        compare(t.barAt(1).mark.y, 0)
        fuzzyCompare(t.barAt(2).mark.y, 0.75 * h - 1.5, 0.001)
        compare(t.barAt(0).mark.width, t.barAt(0).track.width + 8)
        var n = make({ bars: [bar(-1, "below", 20), bar(0.5, "", 20)] })
        verify(n.barAt(0).mark.visible, "a bar not sent still shows its mark")
        compare(n.barAt(0).number.text, "--")
        compare(String(n.barAt(0).number.color), "#1b1f24")
        verify(!n.barAt(1).mark.visible)
        var l = make({ shape: "horizontal", width: 400, bars: [bar(0.5, "above", 0), bar(0.5, "above", 100)] })
        compare(l.barAt(0).mark.x, 0)
        compare(l.barAt(1).mark.x, l.barAt(1).track.width - 3)
    }

    // A lying bar on a tile too narrow for it has no length rather than a negative one.
    function test_narrowLyingBar() {
        var t = make({ shape: "horizontal", width: 30, bars: [bar(0.9, "above", 50)] })
        var b = t.barAt(0)
        compare(b.track.width, 0)
        compare(b.fill.width, 0)
        compare(b.mark.x, 0)
        var u = make({ shape: "vertical", width: 60, height: 30, bars: [bar(0.9, "above", 50)] })
        verify(u.barAt(0).track.height >= 0)
    }

    function test_sizes() {
        var ten = []
        for (var i = 0; i < 10; ++i) ten.push(bar(i / 10, "", 25))
        var t = make({ width: 120, height: 300, bars: ten })
        fuzzyCompare(t.barAt(0).width, t.area.width / 10, 0.001)
        compare(t.barAt(9).x, 9 * t.barAt(0).width)
        compare(t.barAt(0).track.width, 6)
        compare(t.barAt(0).number.font.pixelSize, 11)
        compare(t.barAt(0).barName.font.pixelSize, 10)
        var one = make({ shape: "horizontal", width: 700, height: 300, bars: [bar(0.5, "", 25)] })
        compare(one.barAt(0).number.font.pixelSize, 24)
        compare(one.barAt(0).track.height, 24)
        one.layout = "far"
        compare(one.barAt(0).number.font.pixelSize, 34)
        compare(one.label.font.pixelSize, 36)
        verify(one.label.font.bold)
        ;["vertical", "other", ""].forEach(function (s) {
            var v = make({ shape: s, bars: [bar(0.5, "", 25), bar(0.5, "", 25)] })
            verify(v.barAt(1).x > 0, s + " gives columns")
        })
        var empty = make({ bars: [] })
        compare(empty.barAt(0), null)
        compare(empty.label.text, "Tanks")
    }
}
}
