import QtQuick
import QtTest
import Navorin

// The tidal current and tide times tiles: layout figures, the arrow's turn and repaints, and
// how many turns of the tide a tile lists.
Item {
    id: stage
    width: 700
    height: 700

    Component { id: currentComponent; CurrentTile { width: 230; height: 170 } }
    Component { id: timesComponent; TideTimesTile { width: 300; height: 300 } }

TestCase {
    id: test
    name: "BoatTilesTide"
    when: windowShown

    function make(c, props) {
        var t = createTemporaryObject(c, stage, props || {})
        verify(t)
        return t
    }

    function test_currentLayout() {
        var t = make(currentComponent, { has: true, towardDeg: 45, speedText: "1.4 kn", name: "Current" })
        var label = findChild(t, "label")
        compare(t.margin, 9)
        compare(label.font.pixelSize, 17)
        var area = findChild(t, "area")
        fuzzyCompare(area.width, 212, 1e-9)
        fuzzyCompare(area.small, Math.max(11, Math.min(17, 0.12 * area.height)), 1e-9)
        fuzzyCompare(findChild(t, "arrowBox").width, Math.max(16, Math.min(area.height - 2.8 * area.small, 0.4 * 212)), 1e-9)
        compare(findChild(t, "toward").font.pixelSize, Math.trunc(area.small))
        compare(findChild(t, "next").font.pixelSize, Math.trunc(1.05 * area.small))
        compare(findChild(t, "place").font.pixelSize, Math.trunc(0.85 * area.small))
        // Narrow and tall: the arrow box is 0.4 of the width and small at its cap.
        t.width = 120
        t.height = 320
        fuzzyCompare(findChild(t, "arrowBox").width, 0.4 * area.width, 1e-9)
        compare(area.small, 17)
        t.layout = "far"
        compare(area.small, 24)
        t.layout = "Far"
        compare(area.small, 17)
        // Very short: the floors hold.
        t.height = 60
        compare(findChild(t, "arrowBox").width, 16)
        compare(area.small, 11)
    }

    function test_currentLabelSizes_data() {
        return [
            { tag: "175 standard", h: 175, layout: "standard", px: 17 },
            { tag: "175 far", h: 175, layout: "far", px: 24 },
            { tag: "200 standard", h: 200, layout: "standard", px: 20 },
            { tag: "286 far", h: 286, layout: "far", px: 40 }
        ]
    }
    function test_currentLabelSizes(row) {
        var t = make(currentComponent, { height: row.h, layout: row.layout })
        compare(findChild(t, "label").font.pixelSize, row.px)
    }

    function test_currentArrow() {
        var t = make(currentComponent, { has: true, towardDeg: 200 })
        var arrow = findChild(t, "arrow")
        tryVerify(function () { return arrow.paints > 0 }, 2000)
        compare(arrow.rotation, 200)
        var key = arrow.key
        t.towardDeg = 210
        compare(arrow.key, key)
        compare(arrow.rotation, 210)
        t.towardDeg = NaN
        verify(arrow.key !== key)
        compare(arrow.rotation, 0)
        key = arrow.key
        t.palette = "night"
        verify(arrow.key !== key)
        t.has = false
        verify(!findChild(t, "area").visible)
        verify(findChild(t, "note").visible)
    }

    // Made while hidden, the arrow is painted when the first current shows.
    function test_currentFirstPicture() {
        var t = make(currentComponent, { has: false, towardDeg: NaN })
        var arrow = findChild(t, "arrow")
        t.has = true
        tryVerify(function () { return arrow.paints > 0 }, 2000)
    }

    function turnsOf(n) {
        var out = []
        for (var i = 0; i < n; ++i)
            out.push({ high: i % 2 === 0, dayText: "Sun", timeText: "1" + i + ":05", heightText: "1." + i + " ft" })
        return out
    }

    // The list area's height follows from the tile's: set the area by resizing the tile.
    function setArea(t, a) {
        var area = findChild(t, "area")
        // The label and station line grow with the tile, so settle in a few steps.
        for (var i = 0; i < 6 && area.height !== a; ++i) t.height = t.height + (a - area.height)
        compare(area.height, a)
        return area
    }

    function test_timesRows_data() {
        return [
            { tag: "one in 200", n: 1, a: 200, far: false, rowH: 46, shown: 4, rows: 1 },
            { tag: "one in 200 far", n: 1, a: 200, far: true, rowH: 64, shown: 3, rows: 1 },
            { tag: "four in 120", n: 4, a: 120, far: false, rowH: 30, shown: 4 },
            { tag: "eight in 300", n: 8, a: 300, far: false, rowH: 46, shown: 6 },
            { tag: "eight in 400", n: 8, a: 400, far: false, rowH: 46, shown: 8 },
            { tag: "eight in 400 far", n: 8, a: 400, far: true, rowH: 64, shown: 6 },
            { tag: "five in 60", n: 5, a: 60, far: false, rowH: 22, shown: 2 },
            { tag: "one in 15", n: 1, a: 15, far: false, rowH: 22, shown: 1 }
        ]
    }
    function test_timesRows(row) {
        var t = make(timesComponent, { has: true, turns: turnsOf(row.n), layout: row.far ? "far" : "standard",
                                       stationText: "Annapolis, 0.4 nm" })
        var area = setArea(t, row.a)
        compare(area.rowH, row.rowH)
        compare(area.shown, row.shown)
        var rows = row.rows !== undefined ? row.rows : row.shown
        verify(findChild(t, "turn" + (rows - 1)) !== null)
        compare(findChild(t, "turn" + rows), null)
        compare(findChild(t, "turn0").size, Math.max(12, 0.5 * row.rowH))
    }

    function test_timesRowLooks() {
        var t = make(timesComponent, { has: true, turns: turnsOf(4).concat([{ dayText: "Mon", timeText: "02:10", heightText: "0.2 ft" }]) })
        setArea(t, 150)
        var first = findChild(t, "turn0")
        compare(findChild(first, "kind").text, "▲ High")
        compare(String(findChild(first, "kind").color), String(Qt.color("#1d4ed8")))
        verify(findChild(first, "heightText").font.bold)
        compare(String(first.ink), String(Qt.color("#1b1f24")))
        var second = findChild(t, "turn1")
        compare(findChild(second, "kind").text, "▼ Low")
        verify(!findChild(second, "heightText").font.bold)
        compare(String(second.ink), String(Qt.color("#3d4650")))
        compare(findChild(findChild(t, "turn4"), "kind").text, "▼ Low")
        compare(findChild(first, "when").text, "Sun  10:05")
        // A narrow tile: the day and time give way, the height stays whole.
        t.width = 120
        var when = findChild(first, "when")
        verify(when.width >= 0)
        verify(!findChild(first, "heightText").truncated)
    }

    function test_timesSizes_data() {
        return [
            { tag: "100", h: 100, label: 13, far: 16, note: 13, station: 11 },
            { tag: "190", h: 190, label: 17, far: 22, note: 19, station: 13 },
            { tag: "400", h: 400, label: 20, far: 40, note: 20, station: 15 }
        ]
    }
    function test_timesSizes(row) {
        var t = make(timesComponent, { height: row.h, name: "<b>Tide</b>" })
        compare(findChild(t, "label").font.pixelSize, row.label)
        compare(findChild(t, "note").font.pixelSize, row.note)
        compare(findChild(t, "station").font.pixelSize, row.station)
        compare(findChild(t, "label").textFormat, Text.PlainText)
        t.layout = "far"
        compare(findChild(t, "label").font.pixelSize, row.far)
    }
}
}
