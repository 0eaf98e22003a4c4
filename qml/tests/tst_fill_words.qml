import QtQuick
import QtTest
import Navorin
import NavorinTest

// Words on a filled button read on its fill in every palette, and at night they stay in the
// night's reds: light red words on a dark red fill, never a white. Status lights stand out from
// their row's ground.
Item {
    id: top
    width: 400
    height: 200
    TestStyles { id: maker }

    PanelButton { id: primary; text: "Update"; primary: true }
    PanelButton { id: danger; y: 60; text: "Remove"; primary: true; danger: true }
    PanelButton { id: outlined; y: 120; text: "Cancel" }

    Component { id: timerTile; TimerTile { width: 300; height: 300; name: "Timer" } }

    TestCase {
        name: "FillWords"
        when: windowShown
        property var styles: null
        property var was: null

        function initTestCase() {
            was = Theme.styles
            styles = maker.make("/tmp", "/tmp")
            Theme.styles = styles
        }
        function cleanupTestCase() {
            Theme.palette = "day"
            Theme.styles = was
        }
        function lin(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        // What the night's red shift can give: green at most 0.6 of its light, blue 0.4.
        function nightColour(c) { return lin(c.g) <= 0.62 && lin(c.b) <= 0.42 }

        function test_buttonWords_data() {
            var rows = []
            ;["day", "dusk", "night"].forEach(function (p) {
                rows.push({ tag: p + " primary", palette: p, button: "primary" })
                rows.push({ tag: p + " danger", palette: p, button: "danger" })
            })
            return rows
        }
        function test_buttonWords(row) {
            Theme.palette = row.palette
            var b = row.button === "primary" ? primary : danger
            var words = Qt.color(b.label.color), fill = Qt.color(b.color)
            var r = Theme.contrast(words, fill)
            verify(r >= 4.5, words + " on " + fill + " " + r.toFixed(2) + ":1")
            if (row.palette === "night") {
                verify(nightColour(words) && nightColour(fill), words + " on " + fill + " in the night's reds")
                verify(Theme.luminance(words) > Theme.luminance(fill), "light words on the dark fill at night")
            }
        }

        // Inks for fills of every kind: light and dark ones, kept and not.
        function test_onFill_data() {
            var rows = []
            var fills = ["#c2410c", "#b42318", "#1e2a33", "#1d4ed8", "#ea580c", "#ffffff", "#e4e8eb", "#2f9e44"]
            ;["day", "dusk", "night"].forEach(function (p) {
                fills.forEach(function (f) {
                    rows.push({ tag: p + " kept " + f, palette: p, day: f, kept: true })
                    rows.push({ tag: p + " " + f, palette: p, day: f, kept: false })
                })
            })
            return rows
        }
        function test_onFill(row) {
            Theme.palette = row.palette
            var fill = Qt.color(row.kept ? Theme.keep(row.day) : Theme.c(row.day))
            var words = Qt.color(Theme.onFill(fill))
            var r = Theme.contrast(words, fill)
            verify(r >= 4.5, words + " on " + fill + " " + r.toFixed(2) + ":1")
            if (row.palette === "night") verify(nightColour(words), words + " is a night colour")
        }

        // A finished timer's words, on its flashing red face and on its own face once silenced.
        function test_timeIsUp_data() {
            var rows = []
            ;["day", "dusk", "night"].forEach(function (p) {
                rows.push({ tag: p + " flashing", palette: p, silenced: false })
                rows.push({ tag: p + " silenced", palette: p, silenced: true })
            })
            return rows
        }
        function test_timeIsUp(row) {
            Theme.palette = row.palette
            var t = createTemporaryObject(timerTile, top, { palette: row.palette,
                                          timer: { length_s: 300, left_s: 0, done: true, silenced: row.silenced } })
            verify(t)
            if (!row.silenced) tryVerify(function () { return t.flashOn }, 2000)
            var label = findChild(t, "label")
            compare(label.text, "Time's up")
            var words = Qt.color(label.color), face = Qt.color(t.color)
            var r = Theme.contrast(words, face)
            verify(r >= 4.5, words + " on " + face + " " + r.toFixed(2) + ":1")
        }

        // Each state's light on the row's ground (a card, the chart manager's panel).
        function test_lights_data() {
            var rows = []
            ;["day", "dusk", "night"].forEach(function (p) {
                ;["#2f9e44", "#d92d20", "#c3cbd2", "#e0a100"].forEach(function (c) {
                    rows.push({ tag: p + " " + c, palette: p, day: c })
                })
            })
            return rows
        }
        function test_lights(row) {
            Theme.palette = row.palette
            var ground = Qt.color(Theme.c("#ffffff"))
            var light = Qt.color(Theme.lightOn(row.day, ground))
            var r = Theme.contrast(light, ground)
            verify(r >= 3, light + " on " + ground + " " + r.toFixed(2) + ":1")
            // Still its own colour: hue kept (a grey stays grey).
            var day = Qt.color(row.day)
            if (day.hslSaturation > 0.3 && row.palette !== "night") verify(Math.abs(light.hslHue - day.hslHue) < 0.05, light + " keeps the hue of " + row.day)
        }
    }
}
