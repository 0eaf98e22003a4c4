import QtQuick
import QtTest
import Navorin
import NavorinTest

// The dashboard's Style dialog in the real window over a scripted core: each control writes the
// style of the dashboard shown, the board follows (palette, gap, border, corners, background,
// the picture behind the tiles), a slider drag saves once, and the style comes back on reload.
Item {
    id: stage
    width: 1280
    height: 800

    // A picture to keep in the scripted core's pictures folder.
    Rectangle {
        id: art
        width: 160; height: 100
        gradient: Gradient { GradientStop { position: 0; color: "#0b6e99" } GradientStop { position: 1; color: "#f4d35e" } }
        Rectangle { x: 60; y: 30; width: 40; height: 40; radius: 20; color: "#e0201b" }
    }
    property string picturesDir: ""
    property string pictureName: ""

TestCase {
    id: test
    name: "DashStyle"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: "", contours: [], bounds: [] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return palette === "dusk" ? "#" + String(day).slice(1).split("").reverse().join("") : String(day) }
        function vividColour(day, palette) { return String(day) }
        function boatIcon(fill, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function markerIcon(kind, fill, ink, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function windScale(palette) { return ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"] }
    }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: styles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "dashboard"
        }
    }

    function initTestCase() {
        // A name of the form the core keeps pictures under; every run writes the same picture.
        var dir = "/tmp"
        var name = "5d1e0a7c3b9f2e64.png"
        var done = false
        art.grabToImage(function (r) { done = r.saveToFile(dir + "/" + name) })
        tryVerify(function () { return done }, 5000)
        stage.picturesDir = dir
        stage.pictureName = name
        art.visible = false
    }

    property var values: ({})
    property var extra: ({})
    function state() {
        var d = { settings: { ready: true, values: values }, boat_values: [], pictures_dir: stage.picturesDir }
        for (var k in extra) d[k] = extra[k]
        feed.setState(JSON.stringify(d))
        feed.poll()
    }
    function lastList() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" })
        return s.length ? s[s.length - 1].value : null
    }
    function saves() { return feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" }).length }
    function echo() {
        var v = JSON.parse(JSON.stringify(values))
        feed.sent("settings_set").forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
    function board(style) {
        var d = { id: "d1", name: "One", layouts: [{ cols: 8, rows: 5, tiles: [
            { id: "t1", type: "number", path: "navigation.speedOverGround", x: 0, y: 0, w: 3, h: 2 },
            { id: "t2", type: "number", path: "navigation.courseOverGroundTrue", x: 3, y: 0, w: 3, h: 2 }] }] }
        if (style !== undefined) d.style = style
        return [d]
    }
    // The window on one dashboard, unlocked, with the Style dialog open.
    function open(style, size) {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true, "dashboards.list": board(style) }
        extra = {}
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: size || "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        var p = w.dashboardPage
        p.pixelDensity = 96 / 25.4
        tryCompare(p.tileRepeater, "count", 2)
        p.editing = true
        p.styleOpen = true
        feed.clearCommands()
        return w
    }
    function tileItem(p, tid) {
        for (var i = 0; i < p.tileRepeater.count; i++) if (p.tileRepeater.itemAt(i).tid === tid) return p.tileRepeater.itemAt(i)
        return null
    }
    function named(p, name) { return findChild(p.dialogs.styleDialog, name) }
    function tapOn(w, item, x, y) {
        for (var it = item.parent; it; it = it.parent) if (it.hasOwnProperty("forceLayout")) it.forceLayout()
        var q = item.mapToItem(w.contentItem, x === undefined ? item.width / 2 : x, y === undefined ? item.height / 2 : y)
        mouseClick(w.contentItem, q.x, q.y)
    }
    function choose(w, tab, choice, id) {
        var p = w.dashboardPage
        tapOn(w, named(p, "tab_" + tab))
        compare(p.styleTab, tab)
        tapOn(w, findChild(named(p, choice), id))
    }

    // A style missing, out of range or of the wrong type reads as the defaults, and the dialog
    // shows what the board uses.
    function test_readsTheStyle_data() {
        return [
            { tag: "none", style: undefined, colors: "light", bg: "apart", labels: "full", layout: "standard", la: "center", size: "made", nums: [6, 1, 10], colour: "#e6eaee" },
            { tag: "clamped", style: { gap: 50, border: -3, radius: 31 }, colors: "light", bg: "apart", labels: "full", layout: "standard", la: "center", size: "made", nums: [36, 0, 30], colour: "#e6eaee" },
            { tag: "wrong types", style: { gap: "8", border: null, colors: "black", labelAlign: "middle", layout: "big", size: "huge" }, colors: "light", bg: "apart", labels: "full", layout: "standard", la: "center", size: "made", nums: [6, 1, 10], colour: "#e6eaee" },
            { tag: "picture without one", style: { background: "picture", picture: "" }, colors: "light", bg: "apart", labels: "full", layout: "standard", la: "center", size: "made", nums: [6, 1, 10], colour: "#e6eaee" },
            { tag: "set", style: { colors: "dark", background: "tiles", labels: "short", layout: "far", labelAlign: "left", size: "fill", gap: 12 }, colors: "dark", bg: "tiles", labels: "short", layout: "far", la: "left", size: "fill", nums: [12, 1, 10], colour: "#ffffff" }
        ]
    }
    function test_readsTheStyle(row) {
        var w = open(row.style)
        var p = w.dashboardPage
        compare(named(p, "colorsChoice").chosen, row.colors)
        compare(named(p, "backgroundChoice").chosen, row.bg)
        compare(named(p, "labelsChoice").chosen, row.labels)
        compare(named(p, "layoutChoice").chosen, row.layout)
        compare(named(p, "labelAlignChoice").chosen, row.la)
        compare(named(p, "valueAlignChoice").chosen, "center")
        compare(named(p, "sizeChoice").chosen, row.size)
        compare([p.tileGap, p.tileBorder, p.tileRadius], row.nums)
        ;["gap", "border", "radius"].forEach(function (k, i) {
            compare(named(p, "styleNumber_" + k).input.text, String(row.nums[i]))
            var s = named(p, "slider_" + k)
            fuzzyCompare(findChild(s, "knob").x, (row.nums[i] - s.low) / (s.high - s.low) * (s.track.width - 32), 0.01)
        })
        // The board's colour, through the tiles' palette (dusk for a dark style by day).
        compare(String(p.backgroundColor), row.colors === "dark" ? "#" + row.colour.slice(1).split("").reverse().join("") : row.colour)
        verify(!p.styleBackground.picture.visible)
        compare(saves(), 0, "opening saves nothing")
    }

    // Each choice writes its key at once; the board follows the echoed list.
    function test_choicesWrite_data() {
        return [
            { tag: "dark", tab: "colors", choice: "colorsChoice", id: "choice_dark", key: "colors", value: "dark", page: "tilePalette", shows: "dusk" },
            { tag: "same as tiles", tab: "colors", choice: "backgroundChoice", id: "choice_tiles", key: "background", value: "tiles", page: "backgroundAsTiles", shows: true },
            { tag: "short", tab: "names", choice: "labelsChoice", id: "choice_short", key: "labels", value: "short", page: "shortLabels", shows: true },
            { tag: "large", tab: "names", choice: "layoutChoice", id: "choice_far", key: "layout", value: "far", page: "tileLayout", shows: "far" },
            { tag: "label right", tab: "names", choice: "labelAlignChoice", id: "align_right", key: "labelAlign", value: "right", page: "labelAlign", shows: "right" },
            { tag: "value left", tab: "names", choice: "valueAlignChoice", id: "align_left", key: "valueAlign", value: "left", page: "valueAlign", shows: "left" },
            { tag: "fill", tab: "tiles", choice: "sizeChoice", id: "choice_fill", key: "size", value: "fill", page: "stretched", shows: false }
        ]
    }
    function test_choicesWrite(row) {
        var w = open({ gap: 8 })
        var p = w.dashboardPage
        choose(w, row.tab, row.choice, row.id)
        compare(saves(), 1)
        var s = lastList()[0].style
        compare(s[row.key], row.value)
        compare(s.gap, 8, "the other keys are kept")
        echo()
        compare(p[row.page], row.shows)
        compare(named(p, row.choice).chosen, row.value)
        // The chosen one again is one more save.
        tapOn(w, findChild(named(p, row.choice), row.id))
        compare(saves(), 2)
    }

    // The tiles take the style's palette, corners, border and gap.
    function test_tilesFollow() {
        var w = open({ colors: "dark", radius: 20, border: 3, gap: 16 })
        var p = w.dashboardPage
        var b = tileItem(p, "t2")
        compare(b.item.palette, "dusk")
        compare(b.item.radius, 20)
        compare(b.item.border.width, 3)
        compare(b.x, Math.round(3 * p.grid.cellW + 8))
        compare(p.pad, 8)
    }

    // "Picture" can't be had before there is a picture; choosing one makes it the background
    // at once, framed anew; removing it never leaves the background at "picture".
    function test_pictureChosenAndRemoved_data() {
        return [
            { tag: "over tiles", before: "tiles", after: "tiles" },
            { tag: "over apart", before: "apart", after: "apart" }
        ]
    }
    function test_pictureChosenAndRemoved(row) {
        var w = open({ background: row.before, picture_frame: [2, 0.1, 0.1] })
        var p = w.dashboardPage
        var pic = findChild(named(p, "backgroundChoice"), "choice_picture")
        verify(!pic.active, "no picture yet: its choice waits")
        tapOn(w, pic)
        compare(saves(), 0, "a grayed choice takes no tap")
        tapOn(w, named(p, "tab_picture"))
        compare(named(p, "choosePicture").text, "Choose a picture")
        verify(!named(p, "removePicture").visible)
        tapOn(w, named(p, "choosePicture"))
        compare(p.pictureFor, "background")
        var picker = p.picturePicker
        tryCompare(picker, "visible", true)
        var file = "/media/usb1/boat.png"
        extra = { places: { places: [{ id: "usb1", kind: "usb", label: "" }], open: "usb1", path: "/media/usb1", folder: "", folders: [],
                            files: [{ name: "boat.png", path: file, size_bytes: 10, modified_unix: 1 }], busy: false, read_only: true, error: null } }
        state()
        var rowItem = findChild(picker, "picture_boat.png")
        verify(rowItem)
        waitForRendering(picker)
        tapOn(w, rowItem)
        var asked = feed.sent("picture_add")
        compare(asked.length, 1)
        compare(asked[0].path, file)
        // The core copies it and reports the name it keeps it under; the dialog may be gone by then.
        p.styleOpen = false
        extra = { places: {}, picture_added: { from: file, name: stage.pictureName, request: asked[0].request } }
        state()
        var s = lastList()[0].style
        compare([s.picture, s.background, s.picture_frame], [stage.pictureName, "picture", null])
        compare(p.pictureFor, "")
        echo()
        verify(p.backgroundPicture)
        compare(p.backgroundFrame, [1, 0.5, 0.5])
        var back = p.styleBackground.picture
        compare(String(back.source), "file://" + stage.picturesDir + "/" + stage.pictureName)
        tryCompare(back, "status", Image.Ready, 5000)
        verify(back.visible)
        p.styleOpen = true
        compare(p.styleTab, "picture", "the dialog reopens on its last tab")
        compare(named(p, "backgroundChoice").chosen, "picture")
        compare(named(p, "choosePicture").text, "Change picture")
        var framing = named(p, "backgroundFraming")
        verify(framing.visible)
        compare(String(framing.source), String(back.source))
        // Remove: the picture and its framing go, the background is never left at "picture".
        p.setStyle("background", row.before)
        echo()
        tapOn(w, named(p, "removePicture"))
        s = lastList()[0].style
        compare([s.picture, s.picture_frame, s.background], ["", null, row.after])
        echo()
        verify(!p.backgroundPicture)
        verify(!back.visible)
        compare(named(p, "backgroundChoice").chosen, row.after)
    }
    function test_removeFromPictureBackground() {
        var w = open({ background: "picture", picture: stage.pictureName })
        var p = w.dashboardPage
        verify(p.backgroundPicture)
        p.styleTab = "picture"
        tapOn(w, named(p, "removePicture"))
        compare(lastList()[0].style.background, "apart")
    }

    // What the background shows of a style's picture and framing.
    function test_backgroundPicture_data() {
        return [
            { tag: "kept", picture: "3f9a0c1d2e4b5a69.png", frame: [7, -1, 2], shown: true, used: [5, 0, 1] },
            { tag: "a path", picture: "/home/u/3f9a0c1d2e4b5a69.png", frame: [0.5, 0.2, 0.3], shown: false, used: [0.5, 0.2, 0.3] },
            { tag: "upper case", picture: "3F9A0C1D2E4B5A69.png", frame: "x", shown: false, used: [1, 0.5, 0.5] },
            { tag: "two numbers", picture: "3f9a0c1d2e4b5a69.png", frame: [2, 0.5], shown: true, used: [1, 0.5, 0.5] }
        ]
    }
    function test_backgroundPicture(row) {
        var w = open({ background: "picture", picture: row.picture, picture_frame: row.frame })
        var p = w.dashboardPage
        verify(p.backgroundPicture)
        compare(p.backgroundFrame, row.used)
        compare(p.styleBackground.picture.visible, row.shown)
        compare(p.pictureUrl(row.picture) !== "", row.shown)
        compare(String(p.backgroundColor), "#e6eaee", "with a picture the colour is the apart one")
    }

    // The framing: a 16:10 page gives a 360 x 225 frame; a drag on it is saved rounded.
    function test_framing() {
        var w = open({ background: "picture", picture: stage.pictureName }, "1280x800")
        var p = w.dashboardPage
        p.styleTab = "picture"
        var f = named(p, "backgroundFraming")
        fuzzyCompare(f.aspect, p.width / p.height, 1e-9)
        compare(f.width, p.dialogs.styleDialog.card.width - 40)
        var t = f.tile
        compare(t.width, Math.min(f.width, 360, 240 * f.aspect))
        fuzzyCompare(t.height, t.width / f.aspect, 1e-9)
        tryCompare(findChild(t, "picture"), "status", Image.Ready, 5000)
        var q = t.mapToItem(w.contentItem, t.width / 2, t.height / 2)
        mouseWheel(w.contentItem, q.x, q.y, 0, 240)
        tryVerify(function () { return saves() === 1 }, 3000)
        var fr = lastList()[0].style.picture_frame
        compare(fr.length, 3)
        verify(fr[0] > 1, "zoomed in")
        fr.forEach(function (x) { compare(Math.round(x * 1000) / 1000, x) })
        echo()
        compare(p.backgroundFrame, fr)
        compare(p.styleBackground.picture.zoom, fr[0])
    }

    // A drag shows every step on the board and saves once, on release, even off the track.
    function test_sliderDrag() {
        var w = open()
        var p = w.dashboardPage
        tapOn(w, named(p, "tab_tiles"))
        var s = named(p, "slider_gap")
        var tr = s.track
        var b = tileItem(p, "t2")
        var from = tr.mapToItem(w.contentItem, 16 + 6 / 36 * (tr.width - 32), tr.height / 2)
        var to = tr.mapToItem(w.contentItem, 16 + 20 / 36 * (tr.width - 32), tr.height / 2)
        mousePress(w.contentItem, from.x, from.y)
        var seen = []
        for (var i = 1; i <= 14; i++) {
            mouseMove(w.contentItem, from.x + (to.x - from.x) * i / 14, from.y)
            if (p.styleDragged) seen.push(p.tileGap)
        }
        compare(p.styleDragged, { key: "gap", value: 20 })
        compare(p.tileGap, 20)
        compare(b.x, Math.round(3 * p.grid.cellW + 10), "the tiles move apart while the finger moves")
        compare(saves(), 0, "nothing is saved during the drag")
        verify(seen.length > 5)
        // Let go below the track: the last value is still saved, once.
        mouseMove(w.contentItem, to.x, to.y + 200)
        mouseRelease(w.contentItem, to.x, to.y + 200)
        compare(p.styleDragged, null)
        compare(saves(), 1)
        compare(lastList()[0].style.gap, 20)
        echo()
        compare(p.tileGap, 20)
        // A tap at either end of the track: its ends, whatever its width.
        tapOn(w, tr, 1, tr.height / 2)
        compare(lastList()[0].style.gap, 0)
        tapOn(w, tr, tr.width - 1, tr.height / 2)
        compare(lastList()[0].style.gap, 36)
        compare(saves(), 3)
    }

    // The number box: Enter or leaving the box takes a number in range; one out of range is put back.
    function test_numberBox() {
        var w = open()
        var p = w.dashboardPage
        p.styleTab = "tiles"
        var box = named(p, "styleNumber_gap")
        function type(keys) {
            box.input.forceActiveFocus()
            compare(box.input.selectedText, box.input.text, "gaining the focus selects it all")
            keys.forEach(function (k) { keyClick(k) })
        }
        type([Qt.Key_5, Qt.Key_0, Qt.Key_Return])
        compare(saves(), 0, "50 is beyond the range")
        named(p, "styleNumber_border").input.forceActiveFocus()
        compare(saves(), 0)
        compare(box.input.text, "6", "out of range and left: the old value is back")
        type([Qt.Key_2, Qt.Key_0])
        named(p, "styleNumber_border").input.forceActiveFocus()
        compare(saves(), 1, "left without Enter: the typed number is kept")
        compare(lastList()[0].style.gap, 20)
        echo()
        compare(box.input.text, "20")
        type([Qt.Key_2, Qt.Key_4, Qt.Key_Return])
        compare(saves(), 2)
        compare(lastList()[0].style.gap, 24)
        verify(!box.input.activeFocus, "Enter gives up the focus")
        compare(box.input.doneText, "Set")
        echo()
        compare(box.input.text, "24")
        compare(p.tileGap, 24)
    }

    // The dialog keeps its size across tabs, and the tab survives closing.
    function test_tabsKeepTheSize() {
        var w = open({ picture: stage.pictureName })
        var p = w.dashboardPage
        var card = p.dialogs.styleDialog.card
        var heights = []
        ;["colors", "names", "tiles", "picture"].forEach(function (t) {
            tapOn(w, named(p, "tab_" + t))
            compare(p.styleTab, t)
            ;["colors", "names", "tiles", "picture"].forEach(function (o) {
                compare(named(p, o + "Tab").enabled, o === t)
            })
            heights.push(card.height)
        })
        compare(heights, [heights[0], heights[0], heights[0], heights[0]])
        verify(card.width <= 480)
        // The ✕ closes it; it opens again on the tab last shown.
        p.styleOpen = false
        p.styleOpen = true
        compare(p.styleTab, "picture")
        compare(saves(), 0, "switching tabs and closing save nothing")
    }

    // The style is saved with the dashboard and is what a new window starts with.
    function test_survivesReload() {
        var w = open()
        var p = w.dashboardPage
        choose(w, "colors", "colorsChoice", "choice_dark")
        echo()
        choose(w, "names", "layoutChoice", "choice_far")
        echo()
        p.styleTab = "tiles"
        var box = named(p, "styleNumber_radius")
        box.input.forceActiveFocus()
        keyClick(Qt.Key_2); keyClick(Qt.Key_4); keyClick(Qt.Key_Return)
        echo()
        var kept = values["dashboards.list"]
        compare(kept[0].style, { colors: "dark", layout: "far", radius: 24 })
        compare(kept[0].name, "One")
        compare(kept[0].layouts[0].tiles.length, 2, "the tiles are saved with the style")
        w.destroy()
        wait(0)
        feed.clearCommands()
        state()
        var w2 = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        tryVerify(function () { return w2.contentItem.width > 0 && w2.dashboardPage.width > 0 })
        var p2 = w2.dashboardPage
        tryCompare(p2.tileRepeater, "count", 2)
        compare([p2.tilePalette, p2.tileLayout, p2.tileRadius], ["dusk", "far", 24])
        compare(tileItem(p2, "t1").item.radius, 24)
        p2.editing = true
        p2.styleOpen = true
        p2.styleTab = "tiles"
        compare(findChild(p2.dialogs.styleDialog, "styleNumber_radius").input.text, "24")
    }
}

    // The controls on their own, as the tile setups use them.
    Component { id: choiceComponent; StyleChoice { width: 440 } }
    Component { id: sliderComponent; StyleSlider { width: 440; title: "Text size"; low: 12; high: 120; value: 40 } }
    Component { id: framingComponent; Item { width: 440; height: 400; property alias f: pf; PictureFraming { id: pf } } }
    SignalSpy { id: spy }

TestCase {
    name: "DashStyleControls"
    when: windowShown

    function test_choices() {
        var c = createTemporaryObject(choiceComponent, stage, { title: "Look", chosen: "nothing",
            choices: [{ id: "bar", text: "Bar" }, { id: "ring", text: "Ring", off: true }] })
        spy.target = c; spy.signalName = "picked"; spy.clear()
        waitForRendering(c)
        var bar = findChild(c, "choice_bar"), ring = findChild(c, "choice_ring")
        verify(!bar.filled && !ring.filled, "a chosen id of no choice fills none")
        // Not to be had, it is greyed, not faded: its words still stand 4.5:1 on the card.
        compare(ring.opacity, 1)
        verify(Theme.contrast(ring.children[0].color, Qt.color("#ffffff")) >= 4.5)
        verify(Theme.contrast(bar.children[0].color, Qt.color("#ffffff")) > Theme.contrast(ring.children[0].color, Qt.color("#ffffff")))
        mouseClick(ring)
        compare(spy.count, 0, "a choice not to be had takes no tap")
        mouseClick(bar)
        compare(spy.signalArguments[0][0], "bar")
        // As pictures, the same choice takes taps.
        c.pictureType = "percent"
        c.chosen = "ring"
        waitForRendering(c)
        ring = findChild(c, "choice_ring")
        compare([ring.width, ring.height, ring.border.width], [112, 104, 2.5])
        mouseClick(ring)
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], "ring")
    }

    // Without a key the slider reports each whole step and never writes a style.
    function test_sliderWithoutKey() {
        var s = createTemporaryObject(sliderComponent, stage)
        spy.target = s; spy.signalName = "moved"; spy.clear()
        waitForRendering(s)
        var tr = s.track
        mouseClick(tr, tr.width - 2, tr.height / 2)
        compare(spy.signalArguments[0][0], 120)
        var from = tr.mapToItem(stage, 16 + (40 - 12) / 108 * (tr.width - 32), tr.height / 2)
        var to = tr.mapToItem(stage, 16 + (50 - 12) / 108 * (tr.width - 32), tr.height / 2)
        mousePress(stage, from.x, from.y)
        for (var i = 1; i <= 40; i++) mouseMove(stage, from.x + (to.x - from.x) * i / 40, from.y)
        mouseRelease(stage, to.x, to.y)
        var steps = spy.signalArguments.slice(1).map(function (a) { return a[0] })
        compare(steps[steps.length - 1], 50)
        steps.forEach(function (v, i) { if (i > 0) verify(v === steps[i - 1] + 1, "every whole step once: " + steps) })
        // Typed: only a number in range, and Enter.
        s.box.input.forceActiveFocus()
        keyClick(Qt.Key_7); keyClick(Qt.Key_Return)
        compare(spy.signalArguments[spy.count - 1][0], 50, "7 is below the range")
        s.box.input.selectAll()
        keyClick(Qt.Key_6); keyClick(Qt.Key_6); keyClick(Qt.Key_Return)
        compare(spy.signalArguments[spy.count - 1][0], 66)
    }

    function test_framingSize_data() {
        return [{ tag: "16:10", aspect: 1.6, w: 360, h: 225 }, { tag: "square", aspect: 1, w: 240, h: 240 },
                { tag: "tall", aspect: 0.5, w: 120, h: 240 }, { tag: "nonsense", aspect: NaN, w: 240, h: 240 }]
    }
    function test_framingSize(row) {
        var f = createTemporaryObject(framingComponent, stage).f
        f.aspect = row.aspect
        compare(f.width, 440)
        compare([f.tile.width, f.tile.height], [row.w, row.h])
        compare(f.tile.x, (440 - row.w) / 2)
    }
}
}
