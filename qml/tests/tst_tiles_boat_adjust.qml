import QtQuick
import QtTest
import Navorin
import "../js/BoatTiles.js" as BT

// The anchor nudging sight: where the moved anchor is drawn, the compass tape's marks, the
// four buttons' steps, and a view too small for a sight.
Item {
    id: stage
    width: 500
    height: 500

    Component { id: viewComponent; AnchorAdjust { width: 360; height: 360 } }
    SignalSpy { id: spy; signalName: "nudge" }

TestCase {
    id: test
    name: "BoatTilesAdjust"
    when: windowShown

    function test_anchorPlace_data() {
        return [
            { tag: "not moved", at: [3, 20], from: [3, 20], x: 0, yOnBase: true, near: 1 },
            { tag: "two right", at: [2, 20], from: [0, 20], x: 0.2, near: 1 },
            { tag: "twenty left", at: [-20, 20], from: [0, 20], x: -0.8 / 1.3, near: 1 },
            { tag: "twice as far", at: [0, 40], from: [0, 20], x: 0, near: 0.5 },
            { tag: "much closer", at: [0, 5], from: [0, 20], x: 0, near: 2 },
            { tag: "behind the boat", at: [0, -3], from: [0, 20], x: 0, near: 2 }
        ]
    }
    function test_anchorPlace(row) {
        var v = createTemporaryObject(viewComponent, stage, { at: row.at, from: row.from })
        var s = findChild(v, "scope").width
        var r = s / 2
        var a = v.anchorAt
        fuzzyCompare(a.x, r + row.x * r, 1e-9)
        fuzzyCompare(a.near, row.near, 1e-9)
        if (row.yOnBase) fuzzyCompare(a.y, 0.66 * s, 1e-9)
        // The mark is 1.4 times its tile size at near 1.
        fuzzyCompare(1.4 * a.near, 1.4 * row.near, 1e-9)
    }

    function test_tape() {
        var s = 200, r = 100
        var m = BT.sightTape(s, 357.6)
        compare(m.map(function (t) { return t.b }).join(","), "330,335,340,345,350,355,0,5,10,15,20,25")
        var north = m.filter(function (t) { return t.b === 0 })[0]
        fuzzyCompare(north.x - r, 2.4 / 30 * 0.92 * r, 1e-9)
        compare(north.label, "N")
        verify(north.wide)
        var left = m.filter(function (t) { return t.b === 330 })[0]
        fuzzyCompare(r - left.x, 27.6 / 30 * 0.92 * r, 1e-9)
        compare(left.label, "")
        var e = BT.sightTape(s, 45)
        compare(e.filter(function (t) { return t.label === "E" }).length, 0)
        var l30 = e.filter(function (t) { return t.b === 30 })[0]
        fuzzyCompare(r - l30.x, 0.46 * r, 1e-9)
        compare(l30.label, "30")
        compare(e.filter(function (t) { return t.b === 60 })[0].label, "60")
    }

    function test_buttons_data() {
        return [ { tag: "Farther", dir: 0 }, { tag: "Right", dir: 90 }, { tag: "Closer", dir: 180 }, { tag: "Left", dir: 270 } ]
    }
    function test_buttons(row) {
        var v = createTemporaryObject(viewComponent, stage, {})
        spy.clear()
        spy.target = v
        var a = findChild(v, "nudge_" + row.tag)
        mouseClick(v, a.x + a.width / 2, a.y + a.height / 2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], row.dir)
    }

    function test_smallView() {
        var v = createTemporaryObject(viewComponent, stage, { width: 120, height: 300 })
        compare(findChild(v, "scope").width, 0)
        verify(!findChild(v, "canvas").visible)
        var r = findChild(v, "nudge_Right")
        verify(r.x > 0 && r.x < 120)
        var c = findChild(v, "canvas")
        v.width = 360
        v.height = 360
        tryVerify(function () { return c.paints > 0 }, 2000)
        var key = c.paintKey
        v.at = [1, 0]
        verify(c.paintKey !== key)
    }
}
}
