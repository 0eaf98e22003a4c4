import QtQuick
import QtTest
import Navorin

// The plotter health, welcome and text tiles: rings and their colours, the bottom line's
// markup, the welcome tile's two faces, and the text tile's sizes.
Item {
    id: stage
    width: 900
    height: 700

    Component { id: plotterComponent; PlotterTile { width: 300; height: 160; name: "Plotter" } }
    Component { id: welcomeComponent; WelcomeTile { width: 200; height: 150 } }
    Component { id: textComponent; TextTile { width: 300; height: 200 } }
    SignalSpy { id: spy }

TestCase {
    id: test
    name: "BoatTilesMisc"
    when: windowShown

    function make(c, props) {
        var t = createTemporaryObject(c, stage, props || {})
        verify(t)
        return t
    }

    function test_plotterRings_data() {
        return [
            { tag: "not sent", v: -1, text: "--", ink: "#1b1f24", ring: "#16a34a" },
            { tag: "zero", v: 0, text: "0%", ink: "#1b1f24", ring: "#16a34a" },
            { tag: "0.75 amber", v: 0.75, text: "75%", ink: "#1b1f24", ring: "#e0a100" },
            { tag: "0.8999 amber", v: 0.8999, text: "90%", ink: "#1b1f24", ring: "#e0a100" },
            { tag: "0.9 red", v: 0.9, text: "90%", ink: "#d92d20", ring: "#d92d20" },
            { tag: "full", v: 1, text: "100%", ink: "#d92d20", ring: "#d92d20" },
            { tag: "stale", v: 0.95, stale: true, text: "95%", ink: "#9aa3ab", ring: "#9aa3ab" }
        ]
    }
    function test_plotterRings(row) {
        var t = make(plotterComponent, { cpu: row.v, stale: row.stale === true })
        var ring = findChild(t, "ring0")
        compare(findChild(ring, "percent").text, row.text)
        compare(String(findChild(ring, "percent").color), String(Qt.color(row.ink)))
        compare(String(Qt.color(t.levelColor(row.v))), String(Qt.color(row.ring)))
    }

    function test_plotterLine_data() {
        return [
            { tag: "nothing", temp: "", heat: 2, power: "", want: "" },
            { tag: "power ok", temp: "", heat: 0, power: "OK", want: "Power OK" },
            { tag: "warm and ok", temp: "61 °C", heat: 1, power: "OK",
              want: "<font color='#b45309'><b>61 °C</b></font>  ·  Power OK" },
            { tag: "hot and undervolted", temp: "84 °C", heat: 2, power: "Under-voltage",
              want: "<font color='#d92d20'><b>84 °C</b></font>  ·  <font color='#d92d20'><b>Under-voltage</b></font>" },
            { tag: "markup shows as typed", temp: "", heat: 0, power: "<i>low</i>",
              want: "<font color='#d92d20'><b>&lt;i&gt;low&lt;/i&gt;</b></font>" }
        ]
    }
    function test_plotterLine(row) {
        var t = make(plotterComponent, { tempText: row.temp, heat: row.heat, power: row.power })
        var line = findChild(t, "bottomLine")
        compare(line.text, row.want)
        compare(line.visible, row.want !== "")
    }

    function test_plotterSizes() {
        // No bottom line: the rings take its room.
        var t = make(plotterComponent, { width: 600, height: 200 })
        var art = findChild(findChild(t, "ring0"), "art")
        var d0 = art.width
        t.tempText = "61 °C"
        verify(art.width < d0)
        t.width = 20
        t.height = 20
        verify(art.width >= 10)
        var key = findChild(findChild(t, "ring0"), "art").paintKey
        t.palette = "night"
        verify(findChild(findChild(t, "ring0"), "art").paintKey !== key)
    }

    function test_welcome_data() {
        return [
            { tag: "200x150", w: 200, h: 150, body: 13, title: 16, gap: 6.5, button: 48 },
            { tag: "800x600", w: 800, h: 600, body: 22, title: 28, gap: 11, button: 52.8 }
        ]
    }
    function test_welcome(row) {
        var t = make(welcomeComponent, { width: row.w, height: row.h })
        compare(t.body, row.body)
        compare(findChild(t, "title").font.pixelSize, row.title)
        compare(findChild(t, "body").font.pixelSize, row.body)
        compare(findChild(t, "words").spacing, row.gap)
        fuzzyCompare(findChild(t, "editButton").height, row.button, 1e-9)
    }

    function test_welcomeFaces() {
        var t = make(welcomeComponent, { width: 400, height: 300 })
        spy.clear()
        spy.target = t
        spy.signalName = "editTapped"
        var b = findChild(t, "editButton")
        mouseClick(t, b.x + b.width / 2, b.y + b.height / 2)
        compare(spy.count, 1)
        mousePress(t, b.x + b.width / 2, b.y + b.height / 2)
        mouseMove(t, b.x + b.width / 2, b.y - 60)
        mouseRelease(t, b.x + b.width / 2, b.y - 60)
        compare(spy.count, 1)
        t.editing = true
        verify(!b.visible)
        compare(findChild(t, "words").y, 52)
        compare(findChild(t, "title").text, "Editing your dashboard")
        compare(findChild(t, "body").text.split("\n").length, 7)
        mouseClick(t, b.x + b.width / 2, b.y + b.height / 2)
        compare(spy.count, 1)
        // A narrow tile: the button is as wide as the column.
        t.editing = false
        t.width = 100
        compare(b.width, 100 - 2 * 11)
        t.border.width = 3
        compare(t.margin, 13)
    }

    function test_textHeading_data() {
        return [
            { tag: "100 standard", h: 100, layout: "standard", px: 13 },
            { tag: "300 standard", h: 300, layout: "standard", px: 20 },
            { tag: "300 far", h: 300, layout: "far", px: 40 },
            { tag: "150 far", h: 150, layout: "far", px: 21 }
        ]
    }
    function test_textHeading(row) {
        var t = make(textComponent, { height: row.h, layout: row.layout, name: "Notes" })
        compare(findChild(t, "label").font.pixelSize, row.px)
    }

    function test_textMessage() {
        var t = make(textComponent, {})
        var m = findChild(t, "message")
        compare(m.text, "No message yet")
        compare(String(m.color), String(Qt.color("#8c96a0")))
        compare(m.y, 11)
        compare(m.height, 200 - 22)
        t.name = "Notes"
        compare(m.y, findChild(t, "label").height + 22)
        // Best fit: one short word is set as large as the area allows, never above 160 px.
        t.message = "Hi"
        t.name = ""
        t.height = 600
        compare(m.font.pixelSize, 160)
        verify(m.contentHeight <= m.height)
        // Chosen sizes are used unchanged.
        t.textSize = 5
        compare(m.font.pixelSize, 5)
        t.textSize = 120
        t.height = 100
        t.message = "A message far too long to fit this tile at that size whatever happens"
        verify(m.truncated)
        verify(m.clip)
        t.align = "middle"
        compare(m.horizontalAlignment, Text.AlignHCenter)
        t.boxed = false
        compare(t.color, Qt.rgba(0, 0, 0, 0))
    }
}
}
