import QtQuick
import QtTest
import Navorin
import "../js/WindArt.js" as WindArt
import "tile_probe.js" as Probe

// The wind tile: the angle texts, which look it draws, and where the needle, the arrow and the
// pointers stand in the picture.
Item {
    id: top
    width: 600
    height: 600

    Component { id: tileComponent; WindTile { width: 300; height: 300; name: "Apparent wind"; speedText: "14.2 kn" } }

TestCase {
    id: test
    name: "WindTile"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        tryVerify(function () { return t.area.paints > 0 }, 3000)
        return t
    }
    // The tile's picture once its drawing and every part of it show their present keys.
    function grab(t) {
        tryVerify(function () { return Probe.painted(t) && t.area.shownValues === t.area.values }, 3000)
        tryVerify(function () { return Probe.near(grabImage(t).pixel(0, Math.round(t.height / 2)), String(t.border.color), 8) }, 3000)
        return grabImage(t)
    }
    function colourAt(t, img, x, y) {
        var s = WindArt.SIZES[t.look]
        var p = Probe.place(t.area.width, t.area.height, s[0], s[1], x, y)
        return img.pixel(Math.round(t.area.x + p[0]), Math.round(t.area.y + p[1]))
    }

    function test_angleTexts_data() {
        return [
            { tag: "0.4", a: 0.4, text: "0°", short: "0°", word: "" },
            { tag: "0.5 half up, no side", a: 0.5, text: "1°", short: "1°", word: "" },
            { tag: "-0.6", a: -0.6, text: "1° port", short: "1° P", word: "PORT" },
            { tag: "38", a: 38, text: "38° starboard", short: "38° S", word: "STARBOARD" },
            { tag: "-179.4", a: -179.4, text: "179° port", short: "179° P", word: "PORT" },
            // Dead astern is on neither side, as dead ahead is.
            { tag: "-179.5", a: -179.5, text: "180°", short: "180°", word: "" },
            { tag: "180", a: 180, text: "180°", short: "180°", word: "" },
            { tag: "-180", a: -180, text: "180°", short: "180°", word: "" },
            { tag: "179.6", a: 179.6, text: "180°", short: "180°", word: "" },
            { tag: "beyond 180", a: 200, text: "200° starboard", short: "200° S", word: "STARBOARD" },
            { tag: "none", a: NaN, text: "--", short: "--", word: "" }
        ]
    }
    function test_angleTexts(row) {
        compare(WindArt.sideText(row.a), row.text)
        compare(WindArt.sideShort(row.a), row.short)
        compare(WindArt.sideWord(row.a), row.word)
    }

    function test_looks_data() {
        return [
            { tag: "dial at 60 is the mini", w: 300, h: 60, shape: "dial", want: "mini" },
            { tag: "dial at 59 is the figure", w: 300, h: 59, shape: "dial", want: "figure" },
            { tag: "dial at 119 is the mini", w: 300, h: 119, shape: "dial", want: "mini" },
            { tag: "dial at 120", w: 300, h: 120, shape: "dial", want: "dial" },
            { tag: "half stays", w: 60, h: 60, shape: "half", want: "half" },
            { tag: "compass draws the dial", w: 200, h: 200, shape: "compass", want: "dial" },
            { tag: "unknown small is the mini", w: 100, h: 100, shape: "x", want: "mini" }
        ]
    }
    function test_looks(row) { compare(WindArt.lookFor(row.w, row.h, row.shape), row.want) }

    function test_stripScale() {
        verify(Math.abs(WindArt.stripX(180) - 490) < 0.01)
        verify(Math.abs(WindArt.stripX(-180) - 30) < 0.01)
        compare(WindArt.stripX(-250), WindArt.stripX(-180))
    }

    // The dial's needle points where the wind comes from off the bow.
    function test_dialNeedle_data() {
        return [-150, -90, -38, 0, 45, 100, 110].map(function (a) { return { tag: "angle " + a, a: a } })
    }
    function test_dialNeedle(row) {
        var t = make({ shape: "dial", angle: row.a })
        compare(t.look, "dial")
        var img = grab(t)
        var p = Probe.polar(130, 130, 50, row.a), q = Probe.polar(130, 130, 50, row.a + 180)
        var got = colourAt(t, img, p[0], p[1])
        verify(Probe.near(got, "#ea580c"), "needle " + Probe.hex(got))
        verify(!Probe.near(colourAt(t, img, q[0], q[1]), "#ea580c", 60), "nothing opposite")
    }

    // Drawings changed together paint in turns: every one of six still ends at its new angle.
    function test_manyChangedAtOnce() {
        var tiles = []
        for (var i = 0; i < 6; ++i)
            tiles.push(make({ shape: "dial", angle: -90, x: (i % 3) * 200, y: Math.floor(i / 3) * 200, width: 200, height: 200 }))
        var before = tiles.map(function (t) { return t.area.refreshes })
        tiles.forEach(function (t) { t.angle = 45 })
        tiles.forEach(function (t, i) {
            tryVerify(function () { return t.area.refreshes > before[i] }, 3000, "tile " + i + " takes the angle")
            compare(t.look, "dial")
            var img = grab(t)
            var p = Probe.polar(130, 130, 50, 45), q = Probe.polar(130, 130, 50, -90)
            verify(Probe.near(colourAt(t, img, p[0], p[1]), "#ea580c"), "tile " + i + " needle at the new angle")
            verify(!Probe.near(colourAt(t, img, q[0], q[1]), "#ea580c", 60), "tile " + i + " not at the old one")
        })
    }

    // The boat look's arrow comes at the boat from where the wind blows.
    function test_boatArrow_data() {
        return [-45, 0, 90, 135].map(function (a) { return { tag: "angle " + a, a: a } })
    }
    function test_boatArrow(row) {
        var t = make({ shape: "boat", angle: row.a })
        var img = grab(t)
        var p = Probe.polar(130, 100, 80, row.a), q = Probe.polar(130, 100, 80, row.a + 180)
        var got = colourAt(t, img, p[0], p[1])
        verify(Probe.near(got, "#ea580c"), "shaft " + Probe.hex(got))
        verify(!Probe.near(colourAt(t, img, q[0], q[1]), "#ea580c", 60), "nothing on the far side")
    }

    // Both winds: the true needle in blue, the apparent one in orange over it.
    function test_bothWinds() {
        var t = make({ shape: "dial", both: true, angle: -40, trueAngle: 60, trueSpeedText: "10.8 kn" })
        var img = grab(t)
        var a = Probe.polar(130, 130, 45, -40), b = Probe.polar(130, 130, 45, 60)
        verify(Probe.near(colourAt(t, img, a[0], a[1]), "#ea580c"))
        verify(Probe.near(colourAt(t, img, b[0], b[1]), "#0b6fa4"))
    }

    // The half look holds a wind from further aft at the track's end.
    function test_halfHoldsAtTheEnd() {
        var t = make({ shape: "half", angle: 150, width: 400, height: 260 })
        var img = grab(t)
        var p = Probe.polar(200, 160, 80, 100)
        verify(Probe.near(colourAt(t, img, p[0], p[1]), "#ea580c"), "pointer at 100")
    }

    function test_staleGreys() {
        var t = make({ shape: "dial", angle: 45, stale: true })
        var img = grab(t)
        var p = Probe.polar(130, 130, 50, 45)
        verify(Probe.near(colourAt(t, img, p[0], p[1]), "#9aa3ab"), "stale needle")
        // The starboard sector keeps its colour.
        var s = Probe.polar(130, 130, 96, 70)
        verify(Probe.near(colourAt(t, img, s[0], s[1]), "#16a34a"))
    }

    // Each value of the drawing sets its words and parts when it alone changes, and the table
    // names every value of the drawing's record. Only a change of look repaints the picture.
    function test_eachValueSetsTheDrawing_data() {
        return [
            { tag: "angle", prop: "angle", value: 33 },
            { tag: "speed", prop: "speedText", value: "9.9 kn" },
            { tag: "both", prop: "both", value: true, repaints: true },
            { tag: "true angle", prop: "trueAngle", value: -40 },
            { tag: "true speed", prop: "trueSpeedText", value: "8.8 kn" },
            { tag: "other angle", prop: "otherAngle", value: 70 },
            { tag: "other text", prop: "otherText", value: "true 8.8 kn" },
            { tag: "stale", prop: "stale", value: true }
        ]
    }
    function test_eachValueSetsTheDrawing(row) {
        var t = make({ shape: "dial", angle: -90 })
        compare(Object.keys(t.record).filter(function (k) { return k !== "col" && k !== "family" }).length,
                test_eachValueSetsTheDrawing_data().length)
        grab(t)
        var paints = t.area.paints, refreshes = t.area.refreshes
        t[row.prop] = row.value
        tryVerify(function () { return t.area.refreshes > refreshes }, 3000, row.prop + " is shown")
        tryCompare(t.area, "shownValues", t.area.values)
        tryCompare(t.area, "paintedKey", t.area.key)
        compare(t.area.paints > paints, !!row.repaints, row.prop + (row.repaints ? " repaints" : " paints nothing"))
    }

    // A new angle turns the needle's own drawing: neither it nor the dial is painted again.
    function test_newAngleTurnsTheNeedle() {
        var t = make({ shape: "dial", angle: -90 })
        grab(t)
        var needle = Probe.parts(t.area)[0]
        var paints = t.area.paints, keys = needle.paintedKey
        t.angle = 120
        tryCompare(t.area, "shownValues", t.area.values)
        compare(needle.parent.part.turn, 120)
        var img = grab(t)
        var p = Probe.polar(130, 130, 50, 120)
        verify(Probe.near(colourAt(t, img, p[0], p[1]), "#ea580c"), "needle at the new angle")
        compare(t.area.paints, paints)
        compare(needle.paintedKey, keys)
    }
    // Colours that change under a kept palette (the chart styles come after the tile) repaint.
    function test_newColoursRepaint() {
        var t = make({ shape: "dial", angle: 45, palette: "night" })
        var before = t.area.paints
        Theme.styles = testChartStyles
        try {
            tryVerify(function () { return t.area.paints > before }, 3000)
            var img = grab(t)
            var p = Probe.polar(130, 130, 50, 45)
            verify(Probe.near(colourAt(t, img, p[0], p[1]), String(Theme.at("#ea580c", "night", true)), 30))
        } finally {
            Theme.styles = null
        }
    }

    function test_paletteRepaints() {
        var t = make({ shape: "dial", angle: 45 })
        Theme.styles = testChartStyles
        try {
            var before = t.area.paints
            t.palette = "night"
            tryVerify(function () { return t.area.paints > before })
            var img = grab(t)
            var p = Probe.polar(130, 130, 50, 45)
            var want = String(Theme.at("#ea580c", "night", true))
            verify(Probe.near(colourAt(t, img, p[0], p[1]), want, 30))
            before = t.area.paints
            t.palette = "dusk"
            tryVerify(function () { return t.area.paints > before }, 2000, "dusk repaints too")
        } finally {
            Theme.styles = null
        }
    }

    // The ring the wind goes round stands 3:1 on the tile in every palette, the dial's and the
    // mini's (the screen check judges a drawing by its strongest mark, the needle, not the ring).
    function test_ringReads_data() {
        return [
            { tag: "dial by day", palette: "day", size: 300, cx: 130, r: 108 },
            { tag: "dial at dusk", palette: "dusk", size: 300, cx: 130, r: 108 },
            { tag: "dial at night", palette: "night", size: 300, cx: 130, r: 108 },
            { tag: "mini at dusk", palette: "dusk", size: 110, cx: 65, cy: 56, r: 40 }
        ]
    }
    function test_ringReads(row) {
        Theme.styles = testChartStyles
        try {
            var t = make({ shape: "dial", angle: 45, palette: row.palette, width: row.size, height: row.size })
            var img = grab(t)
            var best = 1
            // Astern, clear of the needle, the ticks and the side arcs; across the line's width.
            for (var dr = -2; dr <= 2; dr += 0.5) {
                var p = Probe.polar(row.cx, row.cy || row.cx, row.r + dr, 180)
                best = Math.max(best, Theme.contrast(Qt.color(colourAt(t, img, p[0], p[1])), t.color))
            }
            verify(best >= 3, row.tag + ": the ring stands " + best.toFixed(2) + ":1 on the tile")
        } finally {
            Theme.styles = null
        }
    }

    function test_nameLine() {
        var t = make({ height: 100 })
        compare(t.children[0].font.pixelSize, 13)
        verify(!t.children[0].font.bold)
        t.layout = "far"
        compare(t.children[0].font.pixelSize, 16)
        verify(t.children[0].font.bold)
    }

    // The drawing's words are text items over the canvas, where the canvas put them: the speed
    // centred under the dial, dark ink on the picture at that place.
    // On the tile itself: wind dead astern is named on neither side; a little off it, it is.
    function test_deadAsternHasNoSide_data() {
        return [{ tag: "180", a: 180, word: "" }, { tag: "-180", a: -180, word: "" }, { tag: "170", a: 170, word: "STARBOARD" },
                { tag: "-170", a: -170, word: "PORT" }]
    }
    function test_deadAsternHasNoSide(row) {
        var t = make({ angle: row.a, shape: "big" })
        function shown() {
            var out = []
            for (var i = 0; i < t.area.children.length; i++) {
                var c = t.area.children[i]
                if (c.visible && typeof c.text === "string" && c.text !== "") out.push(c.text)
            }
            return out
        }
        tryVerify(function () { return shown().indexOf(Math.abs(row.a) + "°") >= 0 }, 3000)
        var words = shown()
        compare(words.indexOf("STARBOARD") >= 0 ? "STARBOARD" : words.indexOf("PORT") >= 0 ? "PORT" : "", row.word, words.join("|"))
    }

    function test_wordsAreTextItems() {
        var t = make({ angle: 30, shape: "dial" })
        var item = null
        tryVerify(function () {
            for (var i = 0; i < t.area.children.length; i++) {
                var c = t.area.children[i]
                if (c.visible && c.text === "14.2 kn") item = c
            }
            return item !== null
        }, 3000)
        var s = WindArt.SIZES[t.look]
        var p = Probe.place(t.area.width, t.area.height, s[0], s[1], 130, 200)
        fuzzyCompare(item.x + item.width / 2, p[0], 1)
        fuzzyCompare(item.y + item.baselineOffset, p[1], 1)
        verify(item.x >= 0 && item.x + item.width <= t.area.width)
        var img = grab(t)
        var dark = false
        for (var x = Math.round(item.x); x < item.x + item.width; x++)
            if (Probe.near(img.pixel(Math.round(t.area.x + x), Math.round(t.area.y + item.y + item.baselineOffset - 0.3 * item.font.pixelSize)), "#1b1f24", 60)) dark = true
        verify(dark, "the speed is drawn")
        // A shorter text later takes the same item; the items left over are hidden, not made anew.
        var slots = t.area.wordSlots
        t.speedText = "--"
        tryVerify(function () { return t.area.words.some(function (w) { return w.s === "--" }) }, 3000)
        compare(t.area.wordSlots, slots)
    }

    // Each look's picture is only as big as what it draws on it, and cut to that it shows what
    // the whole area's picture would.
    function test_pictureCutToItsBox_data() {
        return [
            { tag: "dial", shape: "dial", w: 200, h: 200 }, { tag: "dial, both", shape: "dial", both: true, w: 200, h: 200 },
            { tag: "boat", shape: "boat", w: 200, h: 210 }, { tag: "half", shape: "half", w: 240, h: 160 },
            { tag: "half, both", shape: "half", both: true, w: 240, h: 160 }, { tag: "strip", shape: "strip", w: 320, h: 130 },
            { tag: "big", shape: "big", w: 200, h: 200 }, { tag: "mini", shape: "dial", w: 140, h: 150, look: "mini" },
            { tag: "figure, both", shape: "dial", both: true, w: 120, h: 90, look: "figure" }
        ]
    }
    function test_pictureCutToItsBox(row) {
        var t = make({ shape: row.shape, both: !!row.both, angle: 40, trueAngle: -70, trueSpeedText: "8.8 kn", otherAngle: 100,
                       width: row.w, height: row.h })
        compare(t.look, row.look || row.shape)
        grab(t)
        verify(t.area.box[2] * t.area.box[3] < 0.8 * t.area.width * t.area.height || row.shape === "strip", "a picture smaller than its area")
        compare(Probe.cutAgainstWhole(test, t), 0)
    }

    // A new value gives its record only to the words and parts it changes: the others keep the
    // record they show, and so run none of their bindings again.
    function test_unchangedWordsAndPartsKeepTheirRecords() {
        var t = make({ angle: 30, shape: "dial" })
        grab(t)
        function slots() {
            var out = []
            for (var i = 0; i < t.area.children.length; i++) {
                var c = t.area.children[i]
                if (c.word !== undefined) out.push({ item: c, record: c.word, text: c.text })
                else if (c.part !== undefined) out.push({ item: c, record: c.part })
            }
            return out
        }
        var before = slots(), refreshes = t.area.refreshes
        t.speedText = "9.9 kn"
        tryVerify(function () { return t.area.refreshes > refreshes && t.area.shownValues === t.area.values }, 3000)
        var changed = before.filter(function (s) { return s.item.word !== undefined ? s.item.word !== s.record : s.item.part !== s.record })
        compare(changed.length, 1, "only the speed's word is given a new record")
        compare(changed[0].text, "14.2 kn")
        compare(changed[0].item.text, "9.9 kn")
    }
}
}
