import QtQuick
import QtTest
import Navorin
import "../js/BoatTiles.js" as BT

// The countdown timer tile over scripted timer records: its clock texts, which buttons show,
// the ring's fraction and colour, the flashing of a finished timer, and its repaint key.
Item {
    id: stage
    width: 400
    height: 400

    Component { id: tileComponent; TimerTile { width: 300; height: 300; name: "Timer" } }
    SignalSpy { id: spy }

TestCase {
    id: test
    name: "BoatTilesTimer"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, stage, props || {})
        verify(t)
        return t
    }

    function test_clockText_data() {
        return [
            { tag: "0.2 s", s: 0.2, want: "0:01" },
            { tag: "59.5 s", s: 59.5, want: "1:00" },
            { tag: "3599 s", s: 3599, want: "59:59" },
            { tag: "3600 s", s: 3600, want: "1:00:00" },
            { tag: "3909 s", s: 3909, want: "1:05:09" },
            { tag: "300 s", s: 300, want: "5:00" },
            { tag: "7 s", s: 7, want: "0:07" },
            { tag: "zero", s: 0, want: "0:00" },
            { tag: "negative", s: -3, want: "0:00" }
        ]
    }
    function test_clockText(row) { compare(BT.clockText(row.s), row.want) }

    function visibleButtons(t) {
        var out = []
        var names = ["firstButton", "resetButton", "silenceButton"]
        for (var i = 0; i < names.length; ++i) {
            var b = findChild(t, names[i])
            if (b.visible) out.push(b.text)
        }
        return out.join(",")
    }

    function test_records_data() {
        var now = Date.now() / 1000
        return [
            { tag: "empty", timer: {}, digits: "5:00", buttons: "Start", left: 300 },
            { tag: "paused part-way", timer: { length_s: 300, left_s: 222, running: false },
              digits: "3:42", buttons: "Start,Reset", left: 222 },
            { tag: "zero length", timer: { length_s: 0 }, digits: "5:00", buttons: "Start", left: 300 },
            { tag: "null left", timer: { length_s: 600, left_s: null }, digits: "10:00", buttons: "Start", left: 600 },
            { tag: "running, no end", timer: { length_s: 300, left_s: 100, running: true, ends_unix: null },
              digits: "1:40", buttons: "Pause", left: 100 },
            { tag: "running, end 0", timer: { length_s: 300, left_s: 100, running: true, ends_unix: 0 },
              digits: "1:40", buttons: "Pause", left: 100 },
            { tag: "end in the past", timer: { length_s: 300, left_s: 5, running: true, ends_unix: now - 50 },
              digits: "0:00", buttons: "Pause", left: 0 },
            { tag: "done", timer: { length_s: 300, left_s: 0, done: true }, digits: "0:00", buttons: "Silence", left: 0 },
            { tag: "done, silenced", timer: { length_s: 300, left_s: 0, done: true, silenced: true },
              digits: "0:00", buttons: "Again", left: 0 }
        ]
    }
    function test_records(row) {
        var t = make({ timer: row.timer })
        compare(findChild(t, "digits").text, row.digits)
        compare(visibleButtons(t), row.buttons)
        fuzzyCompare(t.leftS, row.left, 1e-6)
        compare(findChild(t, "label").text, t.done ? "Time's up" : "Timer")
    }

    function test_countsDownFromEnd() {
        var t = make({ timer: { length_s: 300, left_s: 300, running: true, ends_unix: Date.now() / 1000 + 120.5 } })
        compare(findChild(t, "digits").text, "2:01")
        var before = t.leftS
        tryVerify(function () { return t.leftS < before - 0.3 }, 3000)
    }

    function test_flash() {
        var t = make({ timer: { length_s: 60, left_s: 0, done: true } })
        tryVerify(function () { return t.flashOn }, 2000)
        compare(String(t.color), String(Qt.color("#b42318")))
        compare(String(t.border.color), String(Qt.color("#b42318")))
        t.timer = { length_s: 60, left_s: 0, done: true, silenced: true }
        verify(!t.flashOn)
        compare(String(t.color), String(Qt.color("#ffffff")))
        compare(String(t.border.color), String(Qt.color("#b42318")))
        compare(String(findChild(t, "label").color), String(Qt.color("#b42318")))
    }

    function test_buttonsSignal_data() {
        return [
            { tag: "start", timer: {}, button: "firstButton", signal: "startPause" },
            { tag: "pause", timer: { running: true, left_s: 100 }, button: "firstButton", signal: "startPause" },
            { tag: "reset", timer: { left_s: 100 }, button: "resetButton", signal: "reset" },
            { tag: "again", timer: { done: true, silenced: true, left_s: 0 }, button: "firstButton", signal: "reset" },
            { tag: "silence", timer: { done: true, left_s: 0 }, button: "silenceButton", signal: "silence" }
        ]
    }
    function test_buttonsSignal(row) {
        var t = make({ timer: row.timer })
        spy.clear()
        spy.target = t
        spy.signalName = row.signal
        var b = findChild(t, row.button)
        var p = b.mapToItem(t, b.width / 2, b.height / 2)
        mouseClick(t, p.x, p.y)
        compare(spy.count, 1)
        // Pressed, slid off and lifted outside: nothing.
        mousePress(t, p.x, p.y)
        mouseMove(t, p.x, p.y - 100)
        mouseRelease(t, p.x, p.y - 100)
        compare(spy.count, 1)
    }

    // The arc's colour at three o'clock on the ring: true red, false orange, null neither.
    function arcRed(ring) {
        var img = grabImage(ring)
        var w = Math.max(4, 0.06 * ring.d)
        var px = img.pixel(Math.round(ring.d - w / 2 - 1), Math.round(ring.d / 2))
        if (Qt.colorEqual(px, "#d92d20")) return true
        if (Qt.colorEqual(px, "#ea580c")) return false
        return null
    }
    function test_ring() {
        var t = make({ timer: { length_s: 300, left_s: 222 } })
        fuzzyCompare(t.leftS / t.lengthS, 0.74, 1e-9)
        var ring = findChild(t, "ring")
        var key = ring.paintKey
        t.palette = "night"
        verify(ring.paintKey !== key)
        // 10 s is red and 10.01 s orange, although both round to the same quarter second.
        t.timer = { length_s: 20, left_s: 10 }
        tryVerify(function () { return arcRed(ring) === true }, 3000)
        t.timer = { length_s: 20, left_s: 10.01 }
        tryVerify(function () { return arcRed(ring) === false }, 3000)
        t.timer = { length_s: 20, left_s: 10 }
        tryVerify(function () { return arcRed(ring) === true }, 3000)
        // Small tiles keep a ring of at least 10 px.
        t.width = 40
        t.height = 40
        verify(ring.width >= 10)
    }
}
}
