import QtQuick
import QtTest
import Navorin

// The arrival time tile's two looks and sizes, and the Follow route button's states and taps.
Item {
    id: stage
    width: 400
    height: 400

    Component { id: etaComponent; EtaTile { width: 240; height: 100 } }
    Component { id: followComponent; FollowTile { width: 240; height: 100 } }
    SignalSpy { id: spy }

TestCase {
    id: test
    name: "BoatTilesEta"
    when: windowShown

    function make(c, props) {
        var t = createTemporaryObject(c, stage, props || {})
        verify(t)
        return t
    }

    function test_looks_data() {
        return [
            { tag: "defaults", props: {}, note: true, time: false, timeText: "--" },
            { tag: "has without time", props: { has: true }, note: false, time: true, timeText: "--" },
            { tag: "has false hides time", props: { has: false, timeText: "14:05", lineText: "2 h", note: "No route" },
              note: true, time: false, timeText: "14:05" },
            { tag: "has true hides note", props: { has: true, timeText: "14:05", note: "No route" },
              note: false, time: true, timeText: "14:05" }
        ]
    }
    function test_looks(row) {
        var t = make(etaComponent, row.props)
        compare(findChild(t, "note").visible, row.note)
        compare(findChild(t, "time").visible, row.time)
        compare(findChild(t, "time").text, row.timeText)
    }

    function test_sizes_data() {
        return [
            { tag: "100 standard", h: 100, layout: "standard", label: 13, line: 12, note: 13 },
            { tag: "100 far", h: 100, layout: "far", label: 16, line: 12, note: 13 },
            { tag: "300 standard", h: 300, layout: "standard", label: 20, line: 18, note: 20 },
            { tag: "300 far", h: 300, layout: "far", label: 40, line: 26, note: 20 }
        ]
    }
    function test_sizes(row) {
        var t = make(etaComponent, { height: row.h, layout: row.layout, has: true })
        compare(findChild(t, "label").font.pixelSize, row.label)
        compare(findChild(t, "line").font.pixelSize, row.line)
        compare(findChild(t, "note").font.pixelSize, row.note)
    }

    function test_lineWrapsAndLabelPlain() {
        var t = make(etaComponent, { width: 120, has: true, name: "<b>Long arrival label for the tile</b>",
                                     lineText: "in 2 h 14 min, 12.4 nm at the cruising speed of the boat over the ground" })
        var line = findChild(t, "line")
        compare(line.lineCount, 2)
        verify(line.truncated)
        var label = findChild(t, "label")
        compare(label.textFormat, Text.PlainText)
        verify(label.truncated)
        t.valueAlign = "left"
        compare(findChild(t, "time").horizontalAlignment, Text.AlignLeft)
        compare(line.horizontalAlignment, Text.AlignHCenter)
    }

    function test_followStates_data() {
        return [
            { tag: "no route", hasRoute: false, following: false, label: "No route", colour: "#e3e8ec", taps: 0 },
            { tag: "following without route", hasRoute: false, following: true, label: "No route", colour: "#e3e8ec", taps: 0 },
            { tag: "ready", hasRoute: true, following: false, label: "Follow route", colour: "#2563eb", taps: 1 },
            { tag: "following", hasRoute: true, following: true, label: "Stop", colour: "#b42318", taps: 1 }
        ]
    }
    function test_followStates(row) {
        var t = make(followComponent, { hasRoute: row.hasRoute, following: row.following })
        var b = findChild(t, "button")
        compare(findChild(t, "label").text, row.label)
        compare(String(b.color), String(Qt.color(row.colour)))
        spy.clear()
        spy.target = t
        spy.signalName = "followOrStop"
        mouseClick(t, t.width / 2, t.height / 2)
        compare(spy.count, row.taps)
        // Editing: no tap and no pressed colour.
        t.active = false
        mousePress(t, t.width / 2, t.height / 2)
        compare(String(b.color), String(Qt.color(row.colour)))
        mouseRelease(t, t.width / 2, t.height / 2)
        compare(spy.count, row.taps)
    }

    function test_followGeometryAndTaps() {
        var t = make(followComponent, { hasRoute: true })
        var b = findChild(t, "button")
        compare(b.inset, 13)
        compare(b.height, 74)
        compare(findChild(t, "label").font.pixelSize, 31)
        spy.clear()
        spy.target = t
        spy.signalName = "followOrStop"
        // On the inset: nothing.
        mouseClick(t, 3, 3)
        compare(spy.count, 0)
        // Out and back in before lifting: counts; lifted outside: nothing.
        mousePress(t, 120, 50)
        mouseMove(t, 120, 120)
        mouseMove(t, 120, 50)
        mouseRelease(t, 120, 50)
        compare(spy.count, 1)
        mousePress(t, 120, 50)
        mouseMove(t, 120, 140)
        mouseRelease(t, 120, 140)
        compare(spy.count, 1)
        t.height = 300
        compare(b.inset, 17)
        compare(findChild(t, "label").font.pixelSize, 40)
    }
}
}
