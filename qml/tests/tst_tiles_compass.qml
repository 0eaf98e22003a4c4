import QtQuick
import QtTest
import Navorin
import "../js/TileMath.js" as TileMath
import "tile_probe.js" as Probe

// The compass tile: the heading's digits, the card's turn, the course and route marks, the
// wind marks and the speeds, and what staleness greys.
Item {
    id: top
    width: 800
    height: 700

    Component {
        id: tileComponent
        CompassTile {
            width: 300; height: 360; name: "Wind"
            apparentSpeed: "14.2 kn"; trueSpeed: "10.8 kn"
        }
    }

TestCase {
    id: test
    name: "CompassTile"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        return t
    }
    function shown(t) {
        tryVerify(function () { return Probe.near(grabImage(t).pixel(0, Math.round(t.height / 2)), String(t.border.color), 8) }, 3000)
        tryVerify(function () { return Probe.painted(t) }, 3000, "every drawing painted")
        wait(30)
        return grabImage(t)
    }
    function at(t, img, d, deg) {
        var p = Probe.polar(t.dial.x, t.dial.y, d, deg)
        return img.pixel(Math.round(p[0]), Math.round(p[1]))
    }
    // An angle brought into 0..360, for comparing turns.
    function norm(a) { return ((a % 360) + 360) % 360 }

    function test_headingDigits_data() {
        return [
            { tag: "7.4", h: 7.4, want: "007°" },
            { tag: "-10", h: -10, want: "350°" },
            { tag: "0.4", h: 0.4, want: "000°" },
            { tag: "359.6 rounds after the turn into 0..360", h: 359.6, want: "360°" },
            { tag: "-0.4", h: -0.4, want: "360°" },
            { tag: "360", h: 360, want: "000°" },
            { tag: "359.4", h: 359.4, want: "359°" },
            { tag: "720.2", h: 720.2, want: "000°" },
            { tag: "-0.6", h: -0.6, want: "359°" },
            { tag: "none", h: NaN, want: "--" }
        ]
    }
    function test_headingDigits(row) {
        var t = make({ heading: row.h })
        compare(t.digits.text, row.want)
        verify(!t.cogText.visible)
    }

    // The drawings are read pixel for pixel where they stand upright; one under a turned part
    // (the card, the course line, the wind marks) must be smoothed, or its edges would step.
    function test_turnedDrawingsAreSmoothed() {
        var t = make({ heading: 30, course: 75, apparentAngle: 40, trueAngle: 65 })
        var turned = 0, upright = 0
        function walk(item, underTurn) {
            for (var i = 0; i < item.children.length; ++i) {
                var c = item.children[i]
                var turns = underTurn || c.rotation !== 0
                if (c.upright !== undefined) {
                    compare(c.smooth, turns, (turns ? "a turned" : "an upright") + " drawing at " + c.x + "," + c.y)
                    if (turns) ++turned
                    else ++upright
                }
                walk(c, turns)
            }
        }
        walk(t, false)
        compare(turned, 4, "the card, the course line and both wind marks")
        compare(upright, 2, "the dial's face and the boat")
    }

    function test_courseStandsIn() {
        var t = make({ heading: 200, headingIsCourse: true, course: 200 })
        verify(t.cogText.visible)
        compare(t.digits.text, "200°")
        compare(norm(t.card.rotation), 160)
        verify(!t.courseMark.visible, "no dashed course line")
        var n = make({ heading: NaN, course: 90 })
        compare(n.digits.text, "--")
        verify(!n.cogText.visible)
        compare(n.card.rotation, 0)
        verify(n.courseMark.visible)
        compare(n.courseMark.rotation, 90)
        // The dashes lie along the course, with gaps between them.
        tryVerify(function () { return n.courseMark.children[0].paintedKey === n.courseMark.children[0].key }, 3000)
        var img = shown(n)
        // A two-pixel line: one of the pixels across it is the ink's.
        function inked(d, deg) {
            var p = Probe.polar(n.dial.x, n.dial.y, d, deg)
            return [-1, 0, 1].some(function (k) {
                return Probe.near(img.pixel(Math.round(p[0] + k * Math.cos(deg * Math.PI / 180)),
                                            Math.round(p[1] + k * Math.sin(deg * Math.PI / 180))), "#1b1f24", 40)
            })
        }
        verify(inked(0.45 * n.r, 90), "a dash")
        verify(!inked(0.50 * n.r, 90), "a gap")
        verify(!inked(0.45 * n.r, 0), "nothing ahead")
    }

    function test_marks() {
        var t = make({ heading: 42, course: 47, routeBearing: 30, routeNumber: 3 })
        compare(t.courseMark.rotation, 5)
        compare(t.routeMark.rotation, -12)
        verify(t.routeMark.visible)
        compare(t.routeMark.number.text, "3")
        compare(t.routeMark.number.rotation + t.routeMark.rotation, 0, "the number stands upright")
        t.routeNumber = 0
        verify(!t.routeMark.visible)
    }

    // Turns go the short way: 350 to 10 turns the card 20 degrees, not 340.
    function test_shortTurns() {
        var t = make({ heading: 350, apparentAngle: 170 })
        var before = t.card.rotation
        t.heading = 10
        // Halfway through the turn the card is between the two, never on the long way round.
        tryVerify(function () { return t.card.rotation < before && t.card.rotation > before - 20 }, 1000)
        tryCompare(t.card, "rotation", before - 20)
        var a = t.apparentMark.rotation
        t.apparentAngle = -170
        tryCompare(t.apparentMark, "rotation", a + 20)
        compare(norm(t.apparentMark.rotation), 190)
    }

    function test_speedsAndName() {
        var t = make({ width: 260 })
        compare(t.apparentLine.text, "14.2 kn A")
        compare(t.trueLine.text, "10.8 kn T")
        t.width = 261
        compare(t.apparentLine.text, "14.2 kn apparent")
        compare(t.trueLine.text, "10.8 kn true")
        var n = make({ height: 300 })
        compare(n.nameText.font.pixelSize, 18)
        n.layout = "far"
        compare(n.nameText.font.pixelSize, 24)
        n.labelSize = 21.7
        compare(n.nameText.font.pixelSize, 21)
        n.layout = "standard"
        compare(n.nameText.font.pixelSize, 21)
        var small = make({ width: 60, height: 90 })
        compare(small.r, 20)
    }

    // The wind marks stand on the rim where each wind comes from, off the bow.
    function test_windMarkPixels_data() {
        return [[-120, 35], [35, 48], [90, -90], [0, 180]].map(function (p) {
            return { tag: "A " + p[0] + " T " + p[1], a: p[0], t: p[1] }
        })
    }
    function test_windMarkPixels(row) {
        var t = make({ heading: 42, apparentAngle: row.a, trueAngle: row.t })
        var img = shown(t)
        var a = at(t, img, 0.955 * t.r, row.a), b = at(t, img, 0.955 * t.r, row.t)
        verify(Probe.near(a, "#ea580c", 40), "apparent " + Probe.hex(a))
        verify(Probe.near(b, "#1d4ed8", 40), "true " + Probe.hex(b))
    }

    // The card is one drawing turned by the heading: heading east puts its red N at the left
    // and its east tick under the lubber line.
    function test_cardPixels() {
        var t = make({ heading: 90 })
        tryCompare(t.card, "rotation", -90)
        tryVerify(function () { return t.card.face.paintedKey === t.card.face.key }, 3000)
        var img = shown(t)
        function near(d, deg, colour, tol) {
            var p = Probe.polar(t.dial.x, t.dial.y, d, deg)
            for (var dx = -6; dx <= 6; ++dx)
                for (var dy = -6; dy <= 6; ++dy)
                    if (Probe.near(img.pixel(Math.round(p[0]) + dx, Math.round(p[1]) + dy), colour, tol)) return true
            return false
        }
        verify(near(0.76 * t.r, -90, "#b42318", 40), "N at the left")
        verify(!near(0.76 * t.r, 90, "#b42318", 60), "no N at the right")
        verify(!near(0.76 * t.r, 0, "#b42318", 60), "no N at the top")
        verify(near(0.92 * t.r, 0, "#1b1f24", 40), "the east tick at the top")
        // A change of palette paints the card again.
        Theme.styles = testChartStyles
        try {
            var before = t.card.face.paints
            t.palette = "night"
            tryVerify(function () { return t.card.face.paints > before && t.card.face.paintedKey === t.card.face.key }, 3000)
            var img2 = grabImage(t)
            var p = Probe.polar(t.dial.x, t.dial.y, 0.76 * t.r, -90), red = false
            for (var dx = -6; dx <= 6 && !red; ++dx)
                for (var dy = -6; dy <= 6 && !red; ++dy)
                    red = Probe.near(img2.pixel(Math.round(p[0]) + dx, Math.round(p[1]) + dy), String(Theme.at("#b42318", "night", true)), 40)
            verify(red, "the night's N")
        } finally {
            Theme.styles = null
        }
    }

    function test_stale() {
        var t = make({ heading: 42, apparentAngle: 30, trueAngle: 60, course: 47, routeBearing: 30, routeNumber: 3, stale: true })
        compare(String(t.headingBox.color), "#9aa3ab")
        compare(String(t.orange), "#9aa3ab")
        compare(String(t.blue), "#9aa3ab")
        compare(String(t.ink), "#9aa3ab")
        compare(String(t.nameText.color), "#1b1f24")
        var img = shown(t)
        verify(Probe.near(at(t, img, 0.955 * t.r, 30), "#9aa3ab", 30), "apparent mark greyed")
        // The no-go arcs keep their colours.
        verify(Probe.near(at(t, img, 0.84 * t.r, -45), "#dc2626", 30), "port arc " + Probe.hex(at(t, img, 0.84 * t.r, -45)))
        verify(Probe.near(at(t, img, 0.84 * t.r, 45), "#16a34a", 30), "starboard arc")
    }
}
}
