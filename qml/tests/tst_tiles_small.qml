import QtQuick
import QtTest
import Navorin
import "../js/TileMath.js" as M

// Tiles at the smallest sizes their table allows on an 800x480 screen (cells of some 37 px):
// a warning, a value and a time stay whole and inside the tile, buttons keep a finger's 48 px,
// and where something must give way it is a name.
Item {
    id: stage
    width: 600
    height: 400

    Component { id: numberC; NumberTile { palette: "day" } }
    Component { id: barsC; BarsTile { palette: "day"; name: "Levels" } }
    Component { id: engineC; EngineTile { name: "Engine" } }
    Component { id: timerC; TimerTile { name: "Timer" } }
    Component { id: welcomeC; WelcomeTile {} }
    Component { id: textC; TextTile {} }
    Component { id: directionC; DirectionTile { name: "Heading (magnetic)"; direction: 234; magnetic: true; also: 235; alsoLabel: "COG" } }
    Component { id: windC; WindTile { name: "Wind"; both: true; angle: 63; trueAngle: 96; speedText: "11.0 kn"; trueSpeedText: "12.5 kn" } }

TestCase {
    id: test
    name: "TilesSmall"
    when: windowShown

    function make(c, props) {
        var t = createTemporaryObject(c, stage, props || {})
        verify(t)
        return t
    }
    // Every visible text of the tile: inside it, and (unless it holds a name) never cut.
    function checkTexts(t) {
        var bad = []
        function shown(i) { for (var p = i; p && p !== t; p = p.parent) if (!p.visible) return false; return true }
        function walk(i) {
            if (i.text !== undefined && i.contentWidth !== undefined && i.text !== "" && shown(i)) {
                var r = i.mapToItem(t, 0, 0)
                var top = r.y + (i.height - i.contentHeight) * (i.verticalAlignment === Text.AlignVCenter ? 0.5 : i.verticalAlignment === Text.AlignBottom ? 1 : 0)
                if (r.x < -0.5 || r.x + Math.min(i.width, i.contentWidth) > t.width + 0.5 || top < -0.5 || top + Math.min(i.contentHeight, Math.max(i.height, i.contentHeight)) > t.height + 0.5)
                    bad.push("'" + i.text + "' outside")
                if (i.truncated && i.holds !== "name") bad.push("'" + i.text + "' cut")
            }
            for (var k = 0; k < i.children.length; ++k) walk(i.children[k])
        }
        walk(t)
        return bad.join("; ")
    }
    function box(i, t) { var p = i.mapToItem(t, 0, 0); return Qt.rect(p.x, p.y, i.width, i.height) }
    function inside(r, t) { return r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= t.width + 0.5 && r.y + r.height <= t.height + 0.5 }

    // A ring's "· Low" is a warning: the tank's name gives way to it.
    function test_ringWarningStays() {
        var t = make(numberC, { width: 112, height: 110, name: "Fresh water level", shape: "ring", fraction: 0.12,
                                limitSide: "below", limitLevel: 25, shown: { text: "12", unit: "%", side: "" } })
        var warn = findChild(t, "ringWarn")
        verify(warn, "the warning is a text of its own")
        verify(warn.visible)
        compare(warn.text, "· Low")
        verify(!warn.truncated)
        verify(inside(box(warn, t), t), "the warning lies inside the tile")
        compare(checkTexts(t), "")
        t.fraction = 0.5
        verify(!warn.visible)
    }

    // The unit is bold below 14 px and plain above, as the tile grows and its value changes,
    // and working that out is no binding loop (each loop was a warning printed at every value).
    function test_smallUnitBoldWithoutALoop() {
        failOnWarning(/Binding loop/)
        var t = make(numberC, { width: 112, height: 74, name: "Speed", shown: { text: "6.2", unit: "kn", side: "" } })
        function unitText(i) {
            if (i.text === "kn" && i.font !== undefined) return i
            for (var k = 0; k < i.children.length; ++k) { var f = unitText(i.children[k]); if (f) return f }
            return null
        }
        var unit = unitText(t)
        verify(unit)
        verify(unit.font.pixelSize < 14, unit.font.pixelSize)
        verify(unit.font.bold)
        t.shown = { text: "6.3", unit: "kn", side: "" }
        t.width = 400
        t.height = 300
        t.shown = { text: "6.4", unit: "kn", side: "" }
        verify(unit.font.pixelSize >= 14, unit.font.pixelSize)
        verify(!unit.font.bold)
        t.shown = { text: "6.5", unit: "kn", side: "port" }
        verify(unit.font.bold)
    }

    function test_nameForms_data() {
        return [
            { tag: "banks", names: ["Battery 1 charge", "Battery 2 charge"],
              want: [["Battery 1 charge", "Battery 1", "1"], ["Battery 2 charge", "Battery 2", "2"]] },
            { tag: "plotter", names: ["Plotter CPU use", "Plotter memory use"],
              want: [["Plotter CPU use", "Plotter CPU", "CPU"], ["Plotter memory use", "Plotter memory", "Memory"]] },
            { tag: "nothing shared", names: ["Fresh water", "Fuel"], want: [["Fresh water"], ["Fuel"]] },
            { tag: "one name", names: ["Fresh water"], want: [["Fresh water"]] },
            { tag: "a name that is all shared", names: ["Fuel port", "Fuel"], want: [["Fuel port"], ["Fuel"]] },
            { tag: "empty", names: [], want: [] }
        ]
    }
    function test_nameForms(row) { compare(JSON.stringify(M.nameForms(row.names)), JSON.stringify(row.want)) }

    // Bars side by side on a narrow tile keep what tells them apart ("Battery 1", not "Batter…charge").
    function test_barNamesKeepWhatTellsThemApart_data() {
        return [
            { tag: "upright banks", shape: "vertical", w: 112, h: 110, names: ["Battery 1 charge", "Battery 2 charge"] },
            { tag: "lying banks", shape: "horizontal", w: 150, h: 110, names: ["Battery 1 charge", "Battery 2 charge"] },
            { tag: "plotter", shape: "vertical", w: 112, h: 110, names: ["Plotter CPU use", "Plotter memory use"] }
        ]
    }
    function test_barNamesKeepWhatTellsThemApart(row) {
        var bars = row.names.map(function (n, i) { return { label: n, fraction: 0.4 + i / 10, text: (40 + 10 * i) + "%", side: "", level: 25 } })
        var t = make(barsC, { width: row.w, height: row.h, shape: row.shape, bars: bars })
        var a = t.barAt(0).barName, b = t.barAt(1).barName
        verify(a.text !== b.text, a.text + " / " + b.text)
        verify(!a.truncated && !b.truncated, a.text + " / " + b.text + " shown whole")
        compare(checkTexts(t), "")
        // With room the whole names are shown.
        t.width = 500
        t.height = 300
        compare(t.barAt(0).barName.text, row.names[0])
    }

    // An engine tile 4x2 cells: rows apart, values whole; the name gives way to the rows.
    function test_engineRowsAtSmallest() {
        var rows = [{ label: "RPM", text: "1850 rpm", fraction: 0.45, zones: [] },
                    { label: "Temp", text: "180 °F", fraction: 0.5, zones: [] },
                    { label: "Oil", text: "3.4 bar", fraction: 0.5, zones: [] }]
        var t = make(engineC, { width: 150, height: 71, rows: rows })
        var values = [0, 1, 2].map(function (i) { return findChild(findChild(t, "row" + i), "value") })
        for (var i = 0; i < 3; ++i) {
            var ri = box(values[i], t)
            var ci = ri.y + (ri.height - values[i].contentHeight) / 2
            verify(!values[i].truncated, values[i].text + " whole")
            verify(values[i].contentWidth <= values[i].width + 0.5, values[i].text + " fits its width")
            if (i > 0) {
                var rp = box(values[i - 1], t)
                var cp = rp.y + (rp.height - values[i - 1].contentHeight) / 2
                verify(cp + values[i - 1].contentHeight <= ci + 1, values[i - 1].text + " above " + values[i].text)
            }
        }
        compare(checkTexts(t), "")
        // At its usual size the name is back.
        t.width = 225
        t.height = 110
        verify(findChild(t, "label").visible)
    }

    // A timer 3x3 cells, paused half way: two 48 px buttons inside the tile, the time inside too.
    function test_timerAtSmallest() {
        var t = make(timerC, { width: 112, height: 108, timer: { length_s: 300, left_s: 150, running: false, done: false } })
        var first = findChild(t, "firstButton"), reset = findChild(t, "resetButton")
        verify(reset.visible)
        ;[first, reset].forEach(function (b) {
            verify(b.height >= 48, b.text + " " + b.height + " px high")
            verify(inside(box(b, t), t), b.text + " inside the tile")
        })
        var digits = findChild(t, "digits")
        compare(digits.text, "2:30")
        verify(digits.contentWidth <= digits.width + 0.5)
        verify(digits.font.pixelSize >= 18 || digits.fontInfo.pixelSize >= 18, "the time is large enough to read: " + digits.fontInfo.pixelSize)
        compare(checkTexts(t), "")
        // Done: "Time's up" is a warning and stays.
        t.timer = { length_s: 300, left_s: 0, running: false, done: true, silenced: false }
        verify(findChild(t, "label").visible)
        compare(findChild(t, "label").text, "Time's up")
        verify(inside(box(findChild(t, "silenceButton"), t), t))
    }

    // The Welcome tile 4x3 cells: its button whole, 48 px high, inside the tile.
    function test_welcomeAtSmallest() {
        var t = make(welcomeC, { width: 147, height: 108 })
        var b = findChild(t, "editButton")
        verify(b.height >= 48)
        verify(inside(box(b, t), t), "the button lies inside the tile: " + b.y + "+" + b.height)
        compare(checkTexts(t), "")
        t.width = 260
        t.height = 185
        verify(findChild(t, "body").visible, "at its usual size the guide's words are back")
        compare(checkTexts(t), "")
    }

    // A text tile 2x1 cells keeps its words inside it.
    function test_textAtSmallest() {
        var t = make(textC, { width: 73, height: 34, message: "Fenders in before the lock" })
        var m = findChild(t, "message")
        verify(m.contentHeight <= m.height + 0.5, m.contentHeight + " in " + m.height)
        compare(checkTexts(t), "")
    }

    // A dial 2x2 cells is too small for its letters: what it draws in words is 11 px or more.
    // A value that is not updating keeps its grey words readable on the tile's face at dusk and
    // night, a little dimmer than the ink of a live one.
    function test_staleWordsReadAtDuskAndNight_data() {
        return [
            { tag: "direction dusk", c: directionC, palette: "dusk" },
            { tag: "direction night", c: directionC, palette: "night" },
            { tag: "wind dusk", c: windC, palette: "dusk" },
            { tag: "wind night", c: windC, palette: "night" },
        ]
    }
    function test_staleWordsReadAtDuskAndNight(row) {
        Theme.styles = testChartStyles
        try {
            var t = make(row.c, { width: 75, height: 71, palette: row.palette, stale: true })
            var canvas = t.area
            tryVerify(function () { return canvas.paints > 0 && canvas.words.length > 0 })
            var face = Qt.color(t.colours.tile)
            canvas.words.forEach(function (w) {
                var got = Theme.contrast(Qt.color(w.color), face)
                verify(got >= 4.5, w.s + " " + w.color + " on " + t.colours.tile + ": " + got.toFixed(2))
            })
            verify(Theme.contrast(Qt.color(t.colours.stale), face) < Theme.contrast(Qt.color(t.colours.ink), face))
        } finally {
            Theme.styles = null
        }
    }

    function test_dialWordsReadable_data() {
        return [ { tag: "direction", c: directionC, want: "234°M" }, { tag: "wind", c: windC, want: "63°" } ]
    }
    function test_dialWordsReadable(row) {
        var t = make(row.c, { width: 75, height: 71 })
        var canvas = t.area
        tryVerify(function () { return canvas.paints > 0 && canvas.words.length > 0 })
        var small = [], texts = []
        canvas.words.forEach(function (w) {
            texts.push(w.s)
            if (Math.round(w.px) < 11) small.push(w.s + " " + w.px.toFixed(1) + " px")
        })
        compare(small.join("; "), "")
        verify(texts.indexOf(row.want) >= 0, texts.join(", "))
    }
}
}
