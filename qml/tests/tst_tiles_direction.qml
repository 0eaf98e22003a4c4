import QtQuick
import QtTest
import Navorin
import "../js/DirArt.js" as DirArt
import "tile_probe.js" as Probe

// The direction tile: its texts of a direction, which look it draws, and where the drawings
// put the needle, the card and the second direction.
Item {
    id: top
    width: 600
    height: 600
TestCase {
    id: test
    name: "DirectionTile"
    when: windowShown

    Component { id: tileComponent; DirectionTile { width: 300; height: 300; name: "Heading" } }

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        tryVerify(function () { return t.area.paints > 0 }, 3000)
        return t
    }
    // The area's picture, once the window shows the tile (its border drawn at its left edge).
    function grab(t) {
        tryVerify(function () { return Probe.painted(t) && t.area.shownValues === t.area.values }, 3000)
        tryVerify(function () { return Probe.near(grabImage(t).pixel(0, Math.round(t.height / 2)), String(t.border.color), 8) }, 3000)
        return grabImage(t)
    }
    // The area's pixel of a design point of the tile's look.
    function at(t, x, y) {
        var s = DirArt.SIZES[t.look]
        var p = Probe.place(t.area.width, t.area.height, s[0], s[1], x, y)
        return [Math.round(t.area.x + p[0]), Math.round(t.area.y + p[1])]
    }

    // Each look's picture is only as big as what it draws on it (nothing for the looks of parts
    // and words alone), and cut to that it shows what the whole area's picture would.
    function test_pictureCutToItsBox_data() {
        return [
            { tag: "card", shape: "card", w: 200, h: 200, empty: true }, { tag: "rose", shape: "rose", w: 200, h: 200 },
            { tag: "big", shape: "big", w: 200, h: 200, empty: true }, { tag: "tape", shape: "tape", w: 320, h: 130 },
            { tag: "mini", shape: "rose", w: 100, h: 120, look: "mini" }, { tag: "figure", shape: "rose", w: 70, h: 90, look: "figure", empty: true }
        ]
    }
    function test_pictureCutToItsBox(row) {
        var t = make({ shape: row.shape, direction: 40, also: 100, alsoLabel: "COG", width: row.w, height: row.h })
        compare(t.look, row.look || row.shape)
        grab(t)
        compare(t.area.box[2] * t.area.box[3] === 0, !!row.empty)
        compare(Probe.cutAgainstWhole(test, t), 0)
    }

    function test_dirText_data() {
        return [
            { tag: "359.6 rounds up to 000, never 360", deg: 359.6, mag: false, want: "000°" },
            { tag: "-5", deg: -5, mag: false, want: "355°" },
            { tag: "360", deg: 360, mag: false, want: "000°" },
            { tag: "0.5 half up", deg: 0.5, mag: false, want: "001°" },
            { tag: "99.5", deg: 99.5, mag: false, want: "100°" },
            { tag: "magnetic", deg: 17, mag: true, want: "017°M" },
            { tag: "-0.4", deg: -0.4, mag: false, want: "000°" },
            { tag: "719.5", deg: 719.5, mag: false, want: "000°" },
            { tag: "none", deg: NaN, mag: true, want: "--" }
        ]
    }
    function test_dirText(row) { compare(DirArt.dirText(row.deg, row.mag), row.want) }

    function test_cardinalAndTurn() {
        ;[[11.2, "N"], [11.25, "NNE"], [348.7, "NNW"], [348.75, "N"], [214, "SW"], [-90, "W"], [NaN, ""]].forEach(function (c) {
            compare(DirArt.cardinal(c[0]), c[1], "cardinal " + c[0])
        })
        ;[[350, 10, 20], [10, 350, -20], [0, 180, 180], [180, 0, 180], [0, 540, 180], [90, 89, -1]].forEach(function (c) {
            compare(DirArt.turn(c[0], c[1]), c[2], "turn " + c[0] + " to " + c[1])
        })
        compare(DirArt.alsoText({ also: 24, alsoMag: false, alsoLabel: "COG" }), "COG 024°")
        compare(DirArt.alsoText({ also: NaN, alsoMag: false, alsoLabel: "COG" }), "COG --")
        compare(DirArt.alsoText({ also: 24, alsoMag: true, alsoLabel: "" }), "024°M")
        compare(DirArt.alsoText({ also: NaN, alsoMag: false, alsoLabel: "" }), "")
    }

    function test_looks_data() {
        return [
            { tag: "card at 89 is the mini", w: 89, h: 200, shape: "card", want: "mini" },
            { tag: "card at 90", w: 90, h: 200, shape: "card", want: "card" },
            { tag: "rose at 89", w: 300, h: 89, shape: "rose", want: "mini" },
            { tag: "rose at 60", w: 300, h: 60, shape: "rose", want: "mini" },
            { tag: "rose at 59 is the figure", w: 300, h: 59, shape: "rose", want: "figure" },
            { tag: "mini at 40 is the figure", w: 57, h: 40, shape: "mini", want: "figure" },
            { tag: "tape never changes", w: 40, h: 40, shape: "tape", want: "tape" },
            { tag: "big never changes", w: 40, h: 40, shape: "big", want: "big" },
            { tag: "unknown is the rose", w: 200, h: 200, shape: "dial", want: "rose" }
        ]
    }
    function test_looks(row) { compare(DirArt.lookFor(row.w, row.h, row.shape), row.want) }

    // The rose's needle points the direction: orange along it, none on the opposite side.
    function test_roseNeedle_data() {
        return [0, 45, 90, 214, 300, 359.6, -90].map(function (d) { return { tag: "dir " + d, dir: d } })
    }
    function test_roseNeedle(row) {
        var t = make({ shape: "rose", direction: row.dir })
        compare(t.look, "rose")
        var img = grab(t)
        var p = Probe.polar(130, 112, 34, row.dir), q = Probe.polar(130, 112, 34, row.dir + 180)
        var a = at(t, p[0], p[1]), b = at(t, q[0], q[1])
        verify(Probe.near(img.pixel(a[0], a[1]), "#ea580c"), "needle at " + a + ": " + Probe.hex(img.pixel(a[0], a[1])))
        verify(!Probe.near(img.pixel(b[0], b[1]), "#ea580c", 60), "nothing opposite")
    }

    // The card turns so that the direction sits under the mark: north lies at -direction.
    function test_cardTurns() {
        var t = make({ shape: "card", direction: 90 })
        var img = grab(t)
        // North is drawn in orange on the card, at radius 68 towards -90 (the left).
        var found = false
        for (var r = 68; r <= 80 && !found; r += 2) {
            var p = Probe.polar(130, 130, r, -90)
            var a = at(t, p[0], p[1])
            for (var dy = -3; dy <= 3 && !found; ++dy)
                if (Probe.near(img.pixel(a[0], a[1] + dy), "#ea580c", 40)) found = true
        }
        verify(found, "N to the left of the card")
        // The fixed mark at the top stays orange.
        var m = at(t, 130, 14)
        verify(Probe.near(img.pixel(m[0], m[1]), "#ea580c"))
    }

    // The tape's second direction 100 degrees away stops at the tape's end.
    function test_tapeSecond() {
        var t = make({ shape: "tape", direction: 10, also: 110, width: 520, height: 160 })
        var img = grab(t)
        var a = at(t, 515, 62)
        verify(Probe.near(img.pixel(a[0], a[1]), "#0b6fa4", 40), "marker at the right end: " + Probe.hex(img.pixel(a[0], a[1])))
    }

    function test_staleGreysTheNeedle() {
        var t = make({ shape: "rose", direction: 90, stale: true })
        var img = grab(t)
        var p = Probe.polar(130, 112, 34, 90), a = at(t, p[0], p[1])
        verify(Probe.near(img.pixel(a[0], a[1]), "#9aa3ab"), "stale needle " + Probe.hex(img.pixel(a[0], a[1])))
    }

    // Each value of the drawing sets its words and parts when it alone changes, with no paint,
    // and the table names every value of the drawing's record.
    function test_eachValueSetsTheDrawing_data() {
        return [
            { tag: "direction", prop: "direction", value: 33 },
            { tag: "magnetic", prop: "magnetic", value: true },
            { tag: "also", prop: "also", value: 200 },
            { tag: "also magnetic", prop: "alsoMagnetic", value: true },
            { tag: "also label", prop: "alsoLabel", value: "COG" },
            { tag: "stale", prop: "stale", value: true }
        ]
    }
    function test_eachValueSetsTheDrawing(row) {
        var t = make({ shape: "rose", direction: 90, also: 120 })
        compare(Object.keys(t.record).filter(function (k) { return k !== "col" && k !== "family" }).length,
                test_eachValueSetsTheDrawing_data().length)
        grab(t)
        var paints = t.area.paints, refreshes = t.area.refreshes
        t[row.prop] = row.value
        tryVerify(function () { return t.area.refreshes > refreshes }, 3000, row.prop + " is shown")
        tryCompare(t.area, "shownValues", t.area.values)
        compare(t.area.paints, paints, row.prop + " paints nothing")
    }

    // The tape slides its one drawing of ticks: a tick stands on the tape's mark at a whole ten
    // and half a tick's step off it at a five, and the numbers under it follow.
    function test_tapeSlides() {
        var t = make({ shape: "tape", direction: 40, width: 520, height: 160 })
        // A tick is under two pixels wide: the darkest pixel near the point.
        function tick(img, x, y) {
            var p = at(t, x, y)
            for (var dx = -2; dx <= 2; ++dx)
                if (Probe.near(img.pixel(p[0] + dx, p[1]), "#1b1f24", 60)) return true
            return false
        }
        var img = grab(t)
        verify(tick(img, 260, 75), "a long tick under the mark at 040")
        compare(t.area.words.filter(function (w) { return w.s === "040" }).length, 1)
        var paints = t.area.paints
        t.direction = 45
        tryVerify(function () { return t.area.words.some(function (w) { return w.s === "050" && Math.abs(t.area.x + w.x - at(t, 292.5, 0)[0]) < 1.5 }) }, 3000)
        img = grab(t)
        verify(!tick(img, 260, 75), "no long tick under the mark at 045")
        verify(tick(img, 260, 66), "a short one")
        verify(tick(img, 292.5, 75), "050's tick five degrees on")
        compare(t.area.paints, paints)
    }
    // A change of palette repaints the drawing in the new palette's colours.
    function test_paletteRepaints() {
        var t = make({ shape: "rose", direction: 90 })
        Theme.styles = testChartStyles
        try {
            var before = t.area.paints
            t.palette = "night"
            tryVerify(function () { return t.area.paints > before })
            wait(50)
            var img = grab(t)
            var p = Probe.polar(130, 112, 34, 90), a = at(t, p[0], p[1])
            var want = String(Theme.at("#ea580c", "night", true))
            verify(want !== "#ea580c")
            verify(Probe.near(img.pixel(a[0], a[1]), want, 30), "night needle " + Probe.hex(img.pixel(a[0], a[1])) + " want " + want)
        } finally {
            Theme.styles = null
        }
    }

    // The card's heading and its letters are text items over the canvas, the letters turned with
    // the card about their feet on the letters' circle.
    function test_cardWords() {
        var t = make({ shape: "card", direction: 210 })
        tryVerify(function () { return t.area.words.some(function (w) { return w.s === "210" }) }, 3000)
        ;[["N", -210], ["E", -120], ["S", -30], ["W", 60]].forEach(function (want) {
            var w = t.area.words.filter(function (x) { return x.s === want[0] })[0]
            verify(w !== undefined, want[0] + " is a word")
            compare(w.turn, want[1], want[0] + " turned with the card")
            var foot = Probe.polar(130, 130, 68, want[1])
            var p = at(t, foot[0], foot[1])
            fuzzyCompare(t.area.x + w.x, p[0], 1, want[0] + " across")
            fuzzyCompare(t.area.y + w.y, p[1], 1, want[0] + " down")
        })
    }
}
}
