import QtQuick
import QtTest
import Navorin
import NavorinTest

// The Dashboard page in the real window over a scripted core: the starting dashboards, the
// board's geometry, saving, values in the user's units, editing by touch and swiping.
TestCase {
    id: test
    name: "Dashboard"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: "", contours: [], bounds: [] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return String(day) }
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

    property var values: ({ "app.notice_accepted": true, "connections.boat_wifi_asked": true })
    property var boat: []
    function push(change) {
        var v = JSON.parse(JSON.stringify(values))
        for (var k in change) v[k] = change[k]
        values = v
        state()
    }
    function state() {
        feed.setState(JSON.stringify({ settings: { ready: true, values: values }, boat_values: boat }))
        feed.poll()
    }
    // The list the page last wrote, as the core would store it.
    function lastList() {
        var s = feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.list" })
        return s.length ? s[s.length - 1].value : null
    }
    function echo() {
        var s = feed.sent("settings_set")
        var v = JSON.parse(JSON.stringify(values))
        s.forEach(function (c) { v[c.key] = c.value })
        values = v
        state()
    }
    function open(size) {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true }
        boat = []
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: size || "1280x800" })
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 && w.dashboardPage.width > 0 })
        w.dashboardPage.pixelDensity = 96 / 25.4
        return w
    }
    function tileItem(page, tid) {
        var r = page.tileRepeater
        for (var i = 0; i < r.count; i++) if (r.itemAt(i).tid === tid) return r.itemAt(i)
        return null
    }
    function overlay(page, tid) {
        for (var i = 0; i < page.overlays.count; i++) if (page.overlays.itemAt(i).tid === tid) return page.overlays.itemAt(i)
        return null
    }
    function handle(page, tid) {
        for (var i = 0; i < page.handles.count; i++) if (page.handles.itemAt(i).tid === tid) return page.handles.itemAt(i)
        return null
    }
    function drag(item, x, y, dx, dy) {
        var t = touchEvent(item)
        t.press(0, item, x, y).commit()
        for (var i = 1; i <= 10; i++) { t.move(0, item, x + dx * i / 10, y + dy * i / 10).commit(); wait(5) }
        t.release(0, item, x + dx, y + dy).commit()
    }
    function tap(item, x, y) {
        var t = touchEvent(item)
        t.press(0, item, x, y).commit()
        t.release(0, item, x, y).commit()
    }

    // The board on the Parts' screens: the window less the rail.
    function test_geometry_data() {
        return [
            { tag: "1280x800", size: "1280x800", cols: 31, rows: 21 },
            { tag: "800x480", size: "800x480", cols: 18, rows: 12 },
            { tag: "480x800 portrait", size: "480x800", cols: 12, rows: 19 }
        ]
    }
    function test_geometry(row) {
        var w = open(row.size)
        var p = w.dashboardPage
        compare([p.screenGrid.cols, p.screenGrid.rows], [row.cols, row.rows])
        compare(p.dash.id, "default")
        compare(p.dashes.map(function (d) { return d.id }), ["default", "anchoring"])
        // Every tile of the Default stands on whole pixels, half the gap inside its cells.
        var l = p.layout
        compare([l.cols, l.rows], [row.cols, row.rows])
        tryCompare(p.tileRepeater, "count", l.tiles.length)
        l.tiles.forEach(function (t) {
            var item = tileItem(p, t.id)
            compare(item.x, Math.round(t.x * p.grid.cellW + 3))
            compare(item.width, Math.round((t.x + t.w) * p.grid.cellW - 3) - item.x)
            verify(item.x + item.width <= p.width && item.y + item.height <= p.height)
        })
    }
    function test_tileBoxOn712x480() {
        var w = open("800x480")
        var p = w.dashboardPage
        compare(p.width, 712)
        fuzzyCompare(p.grid.cellW, 706 / 18, 1e-9)
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 18, rows: 12, tiles: [{ id: "t1", type: "number", x: 2, y: 1, w: 3, h: 2 }] }] }] })
        tryCompare(p.tileRepeater, "count", 1)
        var b = tileItem(p, "t1")
        compare([b.x, b.y, b.width, b.height], [81, 43, 112, 73])
    }

    // Live values in the user's units, and "--" for what the boat does not send.
    function test_unitsOnTheNumberTile() {
        var w = open()
        var p = w.dashboardPage
        tryCompare(p.tileRepeater, "count", 3)
        var sog = tileItem(p, "t2").item
        compare(sog.name, "Speed over ground")
        compare(sog.shown.text, "--")
        boat = [{ path: "environment.depth.belowTransducer", name: "Depth below transducer", short: "DBT", kind: "depth", value: 3.2, stale: false }]
        state()
        // The Default follows what the boat sends: the depth takes the first value tile.
        tryVerify(function () { var t = tileItem(p, "t2"); return t && t.path === "environment.depth.belowTransducer" })
        var depth = tileItem(p, "t2").item
        compare(depth.shown.text, "3.2")
        compare(depth.shown.unit, "m")
        compare(depth.name, "Depth below transducer")
        push({ "units.depth": "feet" })
        tryCompare(depth.shown, "text", "10")
        compare(depth.shown.unit, "ft")
        boat = [{ path: "environment.depth.belowTransducer", name: "Depth below transducer", short: "DBT", kind: "depth", value: 3.2, stale: true }]
        state()
        tryCompare(depth, "stale", true)
        // While the timeline shows another time, no value reads as now.
        w.timeOffset = 3600
        tryCompare(depth.shown, "text", "--")
    }

    // A change is written whole at once, kept on screen until the core echoes it: a poll that
    // brings the old list back in between does not undo it.
    function test_savingKeepsTheEdit() {
        var w = open()
        var p = w.dashboardPage
        tryCompare(p.tileRepeater, "count", 3)
        p.editing = true
        var id = p.addTile("number", 0, 0, { path: "navigation.headingTrue", label: "" })
        compare(id, "", "the chart covers the top-left cell")
        p.removeTile("t3")
        var list = lastList()
        verify(list)
        compare(list.map(function (d) { return d.id }), ["default", "anchoring"])
        verify(list[0].made === undefined, "the Default is stored without made")
        compare(list[0].layouts[0].tiles.length, 2)
        // The state before the core applied it: still the built-in pair.
        state()
        state()
        compare(p.tiles.length, 2, "a poll in between never reverts the edit")
        compare(p.tileModel.count, 2)
        echo()
        compare(Object.keys(p.pending).length, 0)
        compare(p.tiles.length, 2)
        // A refused write (the store's error names the key) lets the stored list show again.
        id = p.addTile("number", 30, 20, { path: "navigation.headingTrue" })
        verify(id !== "")
        compare(p.tiles.length, 3)
        feed.setState(JSON.stringify({ settings: { ready: true, values: values, last_error: "dashboards.list has a dashboard with more than 64 tiles" }, boat_values: boat }))
        feed.poll()
        compare(p.tiles.length, 2)
    }
    function test_pendingGivesUpWhenNeverEchoed() {
        var w = open()
        var p = w.dashboardPage
        var now = 1000
        p.clockMs = function () { return now }
        p.newDashboard(false)
        compare(p.dashes.length, 3)
        compare(p.dash.name, "Dashboard 3")
        compare(p.dash.id, "d1")
        now += 6000
        tryVerify(function () { return p.dashes.length === 2 }, 3000, "an unconfirmed write is dropped after its time")
    }

    function test_dashboardOperations() {
        var w = open()
        var p = w.dashboardPage
        p.newDashboard(true)
        echo()
        compare(p.allDashes.map(function (d) { return d.name }), ["Default", "Anchoring", "Dashboard 3"])
        compare(p.dash.id, "d1")
        p.renameDash("d1", "   ")
        p.renameDash("d1", "x".repeat(50))
        echo()
        compare(p.dash.name, "x".repeat(40))
        p.hideDash("d1", true)
        echo()
        compare(p.dash.id, "default")
        compare(values["dashboards.shown"], "default")
        p.show(-1)
        compare(p.dash.id, "anchoring")
        p.show(2)
        compare(p.dash.id, "default")
        p.deleteDash("default")
        echo()
        compare(p.dash.id, "anchoring")
        p.editing = true
        p.deleteDash("anchoring")
        p.deleteDash("d1")
        echo()
        compare(p.editing, false)
        compare(p.dashes.map(function (d) { return d.id }), ["default", "anchoring"])
    }

    function test_startPageOpensTheSetup() {
        var w = open()
        var p = w.dashboardPage
        p.testOpen(["add"])
        verify(p.testTimer.running)
        p.testTimer.triggered()
        compare(p.editing, true)
        compare(p.addAt, { x: 0, y: 0 })
    }

    // "dashboard/<bars tile>/<path>" opens that tile's setup with that bar's own dialog on top.
    function test_startPageOpensABar() {
        values = { "app.notice_accepted": true, "connections.boat_wifi_asked": true,
                   "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
                       { id: "b1", type: "bars", x: 0, y: 0, w: 6, h: 4, paths: ["tanks.fuel.0.currentLevel", "tanks.freshWater.0.currentLevel"] }] }] }] }
        boat = [{ path: "tanks.fuel.0.currentLevel", name: "Fuel", kind: "percent", value: 0.5, stale: false },
                { path: "tanks.freshWater.0.currentLevel", name: "Fresh water", kind: "percent", value: 0.8, stale: false }]
        feed.clearCommands()
        state()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800", startPage: "dashboard/b1/tanks.freshWater.0.currentLevel" })
        var p = w.dashboardPage
        tryCompare(p.testTimer, "running", false, 3000)
        verify(p.editing)
        compare(p.tileDraft.type, "bars")
        verify(p.barEdit !== null)
        compare(p.barEdit.path, "tanks.freshWater.0.currentLevel")
        tryVerify(function () { return p.setup.barDialog.visible })
        compare(p.setup.barDialog.title, "Fresh water")
    }

    // The controls' reset of lows and highs is the drawn reset icon, in the button's ink.
    function test_controlsResetIcon() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: "navigation.speedOverGround", minmax: true }] }] }] })
        tryCompare(p.rangeTiles, "length", 1)
        p.poke()
        var b = findNamed(p, "resetLowsButton")
        verify(b)
        tryVerify(function () { return b.visible && b.width > 0 })
        var icon = findNamed(b, "resetIcon")
        verify(icon, "a ResetIcon, not a glyph")
        compare(String(icon.ink), String(b.ink))
        compare(findText(b, "↻"), null)
        tap(b, b.width / 2, b.height / 2)
        verify(p.resetting)
    }

    // Editing by touch: a tile moves by whole cells, a resize stops at the kind's least size,
    // an overlap is refused, the ✕ removes at once, an empty cell opens the Add dialog.
    function test_editingByTouch() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 18, rows: 12, tiles: [
            { id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2 },
            { id: "t2", type: "chart", x: 6, y: 0, w: 8, h: 6 }] }] }] })
        tryCompare(p.tileRepeater, "count", 2)
        p.editing = true
        var ov = overlay(p, "t1")
        // 80 page pixels right: 80 / 39.22 = 2.04 cells, so two.
        drag(ov, ov.width / 2, ov.height / 2 + 10, 80, 0)
        var list = lastList()
        verify(list, "the move was saved")
        var t1 = list[0].layouts[0].tiles.filter(function (t) { return t.id === "t1" })[0]
        compare([t1.x, t1.y], [2, 0])
        echo()
        tryCompare(overlay(p, "t1"), "cx", 2)
        compare(p.wanted, null)
        // Onto the chart: red, and the tile stays.
        feed.clearCommands()
        ov = overlay(p, "t1")
        drag(ov, ov.width / 2, ov.height / 2 + 10, 3 * 39.22, 0)
        compare(lastList(), null, "an overlap is refused")
        compare(overlay(p, "t1").cx, 2)
        // The chart's corner pulled far in stops at 6 x 4.
        var hb = handle(p, "t2")
        var corner = hb.children[1]
        drag(corner, corner.width / 3, corner.height / 3, -300, -300)
        var c = lastList()[0].layouts[0].tiles.filter(function (t) { return t.id === "t2" })[0]
        compare([c.w, c.h], [6, 4])
        echo()
        // The ✕ removes at once.
        tap(handle(p, "t1").children[0], 10, 10)
        compare(lastList()[0].layouts[0].tiles.map(function (t) { return t.id }), ["t2"])
        echo()
        // An empty cell opens the Add dialog for that cell.
        var b = p.board
        tap(b, 1.5 * p.grid.cellW, 9.5 * p.grid.cellH)
        compare(p.addAt, { x: 1, y: 9 })
        p.addAt = null
        var added = p.addTile("number", 1, 9, { path: "navigation.speedOverGround" })
        compare(added, "t1")
        var n = lastList()[0].layouts[0].tiles.filter(function (t) { return t.id === "t1" })[0]
        compare([n.x, n.y, n.w, n.h], [1, 9, 3, 2])
        // Done locks; every change is already saved.
        tap(p.doneButton, 10, 10)
        compare(p.editing, false)
    }

    // At 800x480 the handles of small tiles are a finger wide, their ✕ lies clear of the tile's
    // name, the targets of tiles meeting at a corner do not meet, and the faces keep their colours.
    function test_editHandlesBesideTheName() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 18, rows: 12, tiles: [
            { id: "t1", type: "number", x: 0, y: 0, w: 3, h: 2, path: "navigation.speedOverGround" },
            { id: "t2", type: "number", x: 3, y: 2, w: 3, h: 2, path: "navigation.speedThroughWater" }] }] }] })
        tryCompare(p.tileRepeater, "count", 2)
        p.editing = true
        function onScreen(i) { var r = i.mapToItem(null, 0, 0, i.width, i.height); return r }
        function nameOf(i) {
            if (i.holds === "name" && i.visible) return i
            for (var k = 0; k < i.children.length; k++) { var n = nameOf(i.children[k]); if (n) return n }
            return null
        }
        function crossing(a, b) {
            return Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) > 3 &&
                   Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) > 3
        }
        var targets = {}
        for (var tid of ["t1", "t2"]) {
            var hb = handle(p, tid)
            var remove = hb.children[0], resize = hb.children[1]
            compare(remove.objectName, "remove_" + tid)
            for (var h of [remove, resize]) {
                var r = onScreen(h)
                verify(Math.min(r.width, r.height) >= 47.5, h.objectName + " is " + r.width + " px on the screen")
            }
            targets[tid] = [onScreen(remove), onScreen(resize)]
            var name = nameOf(tileItem(p, tid))
            verify(name && name.text.length > 0, "the tile has its name")
            // The ✕ stays clear of the name (its round face may graze the name's box corner).
            var mark = findNamed(remove, "removeMark")
            verify(mark)
            var m = onScreen(mark), n = onScreen(name)
            var cx = m.x + m.width / 2, cy = m.y + m.height / 2
            verify(cx <= n.x && cy <= n.y, "the ✕ is centred above and before the name of " + tid)
            compare(findText(remove, "✕"), null, "drawn, not a glyph")
            compare(overlay(p, tid).children[0].color.a, 0, "the face under the edit frame is not tinted")
        }
        verify(!crossing(targets.t1[1], targets.t2[0]), "the resize of one tile meets the ✕ of the next")
        // The ✕ still removes, tapped on its drawn circle.
        var x = handle(p, "t2").children[0].children[0]
        tap(x, x.width / 2, x.height / 2)
        compare(lastList()[0].layouts[0].tiles.map(function (t) { return t.id }), ["t1"])
    }

    function test_controlsAndPadlock() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 4, rows: 4, tiles: [] }] }] })
        tap(p.board, 20, 20)
        compare(p.controlsShown, true)
        compare(w.dashControlsUp, true)
        compare(p.prevButton.opacity, 0.35)
        verify(p.controlsTimer.running)
        compare(p.controlsTimer.interval, 4000)
        p.controlsTimer.triggered()
        compare(p.controlsShown, false)
        p.showLock()
        compare(p.controlsTimer.interval, 12000)
        p.controlsTimer.triggered()
        compare(p.lockHint, false)
        p.poke()
        tryCompare(p.controls, "opacity", 1)
        tap(p.lockButton, 28, 28)
        compare(p.editing, true)
        compare(p.controlsShown, false)
        w.page = "chart"
        compare(p.editing, false, "leaving the page locks it")
    }

    // A dashboard made at 1280x800 whose chart fills it, opened at 800x480: a tap on the chart is
    // the chart's and never brings the controls; the rail's Dashboard button or a tap on the
    // page's edge does, and they, Move view among them, lie in the window.
    function inWindow(w, item) {
        var r = item.mapToItem(w.contentItem, 0, 0)
        return item.visible && r.x >= 0 && r.y >= 0 && r.x + item.width <= w.width && r.y + item.height <= w.height
    }
    function railButton(w, label) {
        var t = findText(w.contentItem, label)
        while (t && !t.hasOwnProperty("fullScreenAvailable")) t = t.parent
        return t ? findText(t, label) : null
    }
    function test_chartFillingTheWindowKeepsTheControls_data() {
        return [{ tag: "the rail's button", at: "rail" }, { tag: "on the edge", at: "edge" }]
    }
    function test_chartFillingTheWindowKeepsTheControls(row) {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "Big", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "c1", type: "chart", x: 0, y: 0, w: 31, h: 21 }] }] }] })
        tryCompare(p.tileRepeater, "count", 1)
        verify(p.oversized)
        compare(p.controlsShown, false)
        // The taps of the board and the chart run as the finger lifts.
        tap(p, p.width / 2, p.height / 2)
        compare(p.controlsShown, false, "a tap on the chart is the chart's")
        if (row.at === "rail") {
            var b = railButton(w, "Dashboard")
            verify(b, "the rail's Dashboard button")
            tap(b, b.width / 2, b.height / 2)
        } else {
            tap(p, p.width / 2, 1)
        }
        compare(p.controlsShown, true)
        tryCompare(p.controls, "opacity", 1)
        ;[p.prevButton, p.nextButton, p.moveViewButton, p.lockButton].forEach(function (b) {
            verify(inWindow(w, b), "a control lies outside the window")
            verify(b.width >= 48 && b.height >= 48)
        })
        tap(p.moveViewButton, 28, 28)
        compare(p.viewPicking, true)
        p.viewPicking = false
        tap(p.lockButton, 28, 28)
        compare(p.editing, true)
        verify(inWindow(w, p.doneButton))
    }

    // A dashboard made at 1280x800 opened at 800x480: a finger drawn over the board brings its
    // far corner into view, locked and editing, the edges say where more lies, and a tap there
    // reaches the tile.
    function test_largerBoardPansUnderTheFinger_data() {
        return [{ tag: "locked", editing: false }, { tag: "editing", editing: true }]
    }
    function test_largerBoardPansUnderTheFinger(row) {
        var w = open("800x480")
        var p = w.dashboardPage
        var speed = "navigation.speedOverGround"
        push({ "dashboards.list": [{ id: "d1", name: "Big", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "near", type: "number", x: 0, y: 0, w: 3, h: 2, path: speed },
            { id: "far", type: "number", x: 27, y: 18, w: 3, h: 2, path: speed }] }] },
            { id: "d2", name: "Two", layouts: [{ cols: 4, rows: 4, tiles: [] }] }] })
        tryCompare(p.tileRepeater, "count", 2)
        p.editing = row.editing
        var far = row.editing ? overlay(p, "far") : tileItem(p, "far")
        verify(far)
        verify(!inWindow(w, far))
        verify(findNamed(p, "edge_right").visible && findNamed(p, "edge_bottom").visible)
        verify(!findNamed(p, "edge_left").visible && !findNamed(p, "edge_top").visible)
        // From an empty cell near the bottom right, up and to the left.
        drag(p, p.width - 20, p.height - 10, -560, -430)
        tryVerify(function () { return inWindow(w, far) }, 2000, "the far tile comes into view")
        compare(p.index, 0, "the finger panned the board and did not swipe to the next dashboard")
        // A setting written meanwhile brings a new copy of the list: the view stays.
        push({ "units.depth": "m" })
        wait(50)
        verify(inWindow(w, far), "the view stays where the finger left it")
        verify(findNamed(p, "edge_left").visible && findNamed(p, "edge_top").visible)
        verify(!findNamed(p, "edge_right").visible && !findNamed(p, "edge_bottom").visible)
        var c = far.mapToItem(p, far.width / 2, far.height / 2)
        tap(p, c.x, c.y)
        if (row.editing) tryVerify(function () { return p.tileDraft && p.tileDraft.id === "far" }, 2000, "the tap opens the far tile's setup")
        else tryCompare(p, "controlsShown", true)
        // The edge's arrow steps back towards the start.
        p.closeDialogs()
        var x = p.boardView.contentX
        var arrow = findNamed(findNamed(p, "edge_left"), "edgeArrow")
        tap(arrow, 24, 24)
        tryVerify(function () { return p.boardView.contentX < x - 100 }, 2000, "the left arrow pans left")
    }

    // A tile held at the page's edge while editing pans the board, and goes where the view did
    // not reach.
    function test_tileHeldAtTheEdgePansTheBoard() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "Big", layouts: [{ cols: 31, rows: 21, tiles: [
            { id: "near", type: "number", x: 0, y: 0, w: 3, h: 2, path: "navigation.speedOverGround" },
            { id: "far", type: "number", x: 27, y: 18, w: 3, h: 2, path: "navigation.speedOverGround" }] }] }] })
        tryCompare(p.tileRepeater, "count", 2)
        p.editing = true
        verify(p.boardView.maxX > 400)
        var ov = overlay(p, "near")
        var a = ov.mapToItem(p, ov.width / 2, ov.height / 2)
        var t = touchEvent(p)
        t.press(0, p, a.x, a.y).commit()
        var edgeX = p.width - 10
        for (var i = 1; i <= 10; i++) { t.move(0, p, a.x + (edgeX - a.x) * i / 10, a.y).commit(); wait(5) }
        // Held there until the board has panned as far as it goes.
        tryVerify(function () { t.move(0, p, edgeX, a.y).commit(); return p.boardView.contentX >= p.boardView.maxX - 0.5 }, 3000)
        t.release(0, p, edgeX, a.y).commit()
        var moved = lastList()[0].layouts[0].tiles.filter(function (x) { return x.id === "near" })[0]
        compare([moved.x, moved.y], [27, 0], "the tile went to the board's far edge (30 cells across)")
        verify(p.boardView.drive.x === 0 && p.boardView.drive.y === 0, "the pan stops with the finger's release")
    }

    // The edit bar on the narrow page: no button under another, every one inside the bar.
    function test_editBarFits_data() {
        return [{ tag: "800x480", size: "800x480", name: "Big", short: true },
                { tag: "800x480 long name", size: "800x480", name: "A very long name for the boat's dashboard", short: true },
                { tag: "1280x800", size: "1280x800", name: "Big", short: false }]
    }
    function test_editBarFits(row) {
        var w = open(row.size)
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: row.name, layouts: [{ cols: 40, rows: 30, tiles: [
            { id: "c1", type: "chart", x: 0, y: 0, w: 31, h: 21 }] }] }, { id: "d2", name: "Two", layouts: [{ cols: 4, rows: 4, tiles: [] }] }] })
        tryCompare(p.tileRepeater, "count", 1)
        p.editing = true
        var items = []
        for (var i = 0; i < p.editRow.children.length; i++) if (p.editRow.children[i].visible) items.push(p.editRow.children[i])
        items.push(p.editMoveView, p.doneButton)
        compare(items.length, 6)
        function boxes() { return items.map(function (it) { var r = it.mapToItem(w.contentItem, 0, 0); return { l: r.x, r: r.x + it.width, h: it.height } }) }
        function fits() {
            var b = boxes()
            for (var j = 0; j < b.length; j++) {
                if (b[j].h < 48 || b[j].r - b[j].l < 48 || b[j].r > w.width) return false
                if (j > 0 && b[j].l < b[j - 1].r + 8) return false
            }
            return true
        }
        tryVerify(fits, 2000, "the edit bar's buttons overlap or leave the window: " + JSON.stringify(boxes()))
        compare(items[2].text, row.short ? "New" : "New dashboard")
        compare(items[3].text, row.short ? "Hide" : "Hide dashboard")
    }

    // A notice while editing comes under the edit bar, not over its buttons.
    function test_noticeUnderTheEditBar() {
        var w = open("800x480")
        var p = w.dashboardPage
        p.editing = true
        w.showNotice("Saved")
        tryVerify(function () { return w.noticeChip.visible })
        var chip = w.noticeChip.mapToItem(w.contentItem, 0, 0)
        var bar = p.editBarItem.mapToItem(w.contentItem, 0, 0)
        verify(chip.y >= bar.y + p.editBarItem.height, "the chip covers the edit bar")
        p.editing = false
        tryVerify(function () { return w.noticeChip.mapToItem(w.contentItem, 0, 0).y < bar.y + p.editBarItem.height })
    }

    // A swipe past the threshold shows the next dashboard; a short one springs back.
    function test_swipe() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [
            { id: "d1", name: "One", layouts: [{ cols: 4, rows: 4, tiles: [] }] },
            { id: "d2", name: "Two", layouts: [{ cols: 4, rows: 4, tiles: [] }] },
            { id: "d3", name: "Three", layouts: [{ cols: 4, rows: 4, tiles: [] }] }] })
        compare(p.dash.id, "d1")
        // 712 px wide: the threshold is 142.4.
        drag(p, 500, 240, -100, 0)
        compare(p.swipe, 0)
        compare(p.dash.id, "d1")
        drag(p, 500, 240, -150, 0)
        tryCompare(p, "swipe", 0)
        compare(p.dash.id, "d2")
        drag(p, 200, 240, 200, 0)
        tryCompare(p, "swipe", 0)
        compare(p.dash.id, "d1")
        drag(p, 200, 240, 200, 0)
        tryCompare(p, "swipe", 0)
        compare(p.dash.id, "d3", "the previous of the first is the last")
        // Mostly vertical: nothing.
        drag(p, 300, 100, 10, 250)
        compare(p.dash.id, "d3")
        // Editing: nothing swipes.
        p.editing = true
        drag(p, 500, 300, -300, 0)
        compare(p.dash.id, "d3")
    }

    function findNamed(item, name) {
        if (item.objectName === name) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = findNamed(kids[i], name); if (f) return f }
        return null
    }
    function findText(item, text) {
        if (item.visible === false) return null
        if (item.text === text) return item
        var kids = item.children
        for (var i = 0; i < kids.length; i++) { var f = findText(kids[i], text); if (f) return f }
        return null
    }

    // A tap on an empty cell, "Single number", then a value: the tile is added at that cell.
    function test_addingATileByTouch() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] })
        p.editing = true
        tap(p.board, 4.5 * p.grid.cellW, 3.5 * p.grid.cellH)
        compare(p.addAt, { x: 4, y: 3 })
        var d = p.dialogs
        verify(d.addDialog.visible)
        var number = findNamed(d.addDialog, "addCard_number")
        verify(number)
        verify(findText(number, "4 values to choose from"), "the usual four are offered before the boat sends them")
        compare(findText(findNamed(d.addDialog, "addCard_percent"), "None sent yet") !== null, true)
        // A percentage sent while the cards are up is counted; new numbers alone change nothing.
        boat = [{ path: "tanks.fuel.0.currentLevel", name: "Fuel", kind: "percent", value: 0.5, stale: false }]
        state()
        tryVerify(function () { return findText(findNamed(d.addDialog, "addCard_percent"), "1 value to choose from") !== null })
        verify(findText(number, "5 values to choose from"))
        boat = [{ path: "tanks.fuel.0.currentLevel", name: "Fuel", kind: "percent", value: 0.4, stale: false }]
        state()
        verify(findText(findNamed(d.addDialog, "addCard_percent"), "1 value to choose from"))
        boat = []
        state()
        tryVerify(function () { return findText(findNamed(d.addDialog, "addCard_percent"), "None sent yet") !== null })
        // "Tools" opens its page; its chart fits here, and the back link returns.
        waitForItemPolished(number.parent)
        tap(findNamed(d.addDialog, "addCard_tools"), 20, 20)
        compare(p.addCategory, "tools")
        verify(findNamed(d.addDialog, "addCard_chart"))
        p.addCategory = ""
        waitForItemPolished(findNamed(d.addDialog, "addCard_number").parent)
        tap(findNamed(d.addDialog, "addCard_number"), 20, 20)
        verify(d.valueDialog.visible)
        verify(!d.addDialog.visible)
        compare(d.valueModel.count, 4)
        compare(p.addAt, { x: 4, y: 3 })
        // Back without a choice, tapped where it is drawn: the Add dialog again, nothing picked.
        waitForItemPolished(d.valueDialog.card)
        var back = findNamed(d.valueDialog, "valueBack")
        tap(back, back.width / 2, back.height / 2)
        verify(!d.valueDialog.visible)
        verify(d.addDialog.visible)
        compare(p.tileDraft, null)
        p.addKind("number")
        tryCompare(d.valueModel, "count", 4)
        compare(d.valueModel.get(3).path, "navigation.headingTrue")
        compare(p.addAt, { x: 4, y: 3 }, "no tap on a dialog reaches the board under it")
        p.pickValue({ path: "navigation.headingTrue", name: "Heading", "short": "HDG" })
        // The value chosen, its setup shows; Save adds the tile.
        verify(p.setup.setupDialog.visible)
        compare(p.tileDraft.path, "navigation.headingTrue")
        p.saveDraft()
        var list = lastList()
        var t = list[0].layouts[0].tiles[0]
        compare([t.type, t.x, t.y, t.w, t.h, t.path, t.name], ["number", 4, 3, 3, 2, "navigation.headingTrue", "Heading"])
        echo()
        compare(p.tiles.length, 1)
        compare(p.addAt, null)
        compare(p.tileDraft, null)
    }
    // The value list's parts stand one under the other, none under the rows, at both sizes.
    function test_valueListParts_data() { return [{ tag: "1280x800", size: "1280x800" }, { tag: "800x480", size: "800x480" }] }
    function test_valueListParts(row) {
        var w = open(row.size)
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] })
        p.editing = true
        p.addAt = { x: 0, y: 0 }
        p.addKind("number")
        var d = p.dialogs
        verify(d.valueDialog.visible)
        tryCompare(d.valueModel, "count", 4)
        waitForItemPolished(d.valueDialog.card)
        var list = findNamed(d.valueDialog, "valueList")
        tryVerify(function () { return list.height > 0 })
        waitForItemPolished(d.valueDialog.card)
        var back = findNamed(d.valueDialog, "valueBack"), sw = findNamed(d.valueDialog, "signalkNamesRow")
        var backBottom = back.mapToItem(d.valueDialog, 0, back.height).y
        var swTop = sw.mapToItem(d.valueDialog, 0, 0).y, swBottom = sw.mapToItem(d.valueDialog, 0, sw.height).y
        var listTop = list.mapToItem(d.valueDialog, 0, 0).y
        verify(backBottom + 10 * 3 + 44 + 40 <= swTop + 0.5, "search and sort between back and the switch")
        verify(swBottom + 10 <= listTop + 0.5, "the switch above the rows: " + [backBottom, swTop, swBottom, listTop])
        // The switch tapped where it is drawn writes the setting; nothing is picked.
        feed.clearCommands()
        var knob = findNamed(sw, "knob")
        var at = knob.mapToItem(d.valueDialog, knob.width / 2, knob.height / 2)
        if (at.y < d.valueDialog.card.y + d.valueDialog.card.height) {
            tap(d.valueDialog, at.x, at.y)
            compare(feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.signalk_names" }).length, 1)
            compare(p.tileDraft.path, "")
        }
    }

    // At 800x480 the Add dialog scrolls: a category opened far down the list opens at its
    // top, with its heading and the way back in sight; back on the list, the sailor is where
    // they left it; the dialog opened again starts at its top.
    function test_addCategoryOpensAtItsTop_data() {
        return [{ tag: "environment", id: "environment", title: "Environment" },
                { tag: "systems", id: "systems", title: "Systems" }]
    }
    function test_addCategoryOpensAtItsTop(row) {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] })
        p.editing = true
        p.addAt = { x: 0, y: 0 }
        var d = p.dialogs
        var flick = d.addDialog.flick
        waitForItemPolished(findNamed(d.addDialog, "addCard_number").parent)
        verify(flick.contentHeight > flick.height + 100, "the list scrolls at 800x480")
        function inSight(item) {
            var r = item.mapToItem(flick, 0, 0)
            return item.visible && r.y >= 0 && r.y + item.height <= flick.height
        }
        var card = findNamed(d.addDialog, "addCard_" + row.id)
        flick.contentY = Math.min(flick.contentHeight - flick.height, card.mapToItem(flick.contentItem, 0, 0).y - 8)
        verify(flick.contentY > 300 && inSight(card), "the card is in sight far down the list")
        var listY = flick.contentY
        tap(card, 20, 20)
        compare(p.addCategory, row.id)
        waitForItemPolished(findNamed(d.addDialog, "addBack").parent)
        compare(flick.contentY, 0)
        verify(inSight(findText(d.addDialog, row.title)), "the heading is in sight")
        var back = findNamed(d.addDialog, "addBack")
        verify(inSight(back), "‹ All tiles is in sight")
        tap(back, back.width / 2, back.height / 2)
        compare(p.addCategory, "")
        tryVerify(function () { return Math.abs(flick.contentY - listY) < 1 }, 2000, "back where the list was left")
        p.addAt = null
        verify(!d.addDialog.visible)
        p.addAt = { x: 0, y: 0 }
        compare(flick.contentY, 0)
    }

    // The Add dialog's cards show their tiles: a value category its looks, any other card its
    // first three kinds, one on a category's page; each a picture that draws something.
    function test_addCardsPictures() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 31, rows: 21, tiles: [] }] }] })
        p.editing = true
        p.addAt = { x: 0, y: 0 }
        var d = p.dialogs
        verify(d.addDialog.visible)
        waitForItemPolished(findNamed(d.addDialog, "addCard_number").parent)
        function previews(card) {
            var holder = findNamed(card, "pictures"), out = []
            for (var i = 0; i < holder.children.length; i++) if (holder.children[i].picture !== undefined) out.push(holder.children[i])
            return out.sort(function (a, b) { return a.index - b.index })
        }
        var want = { number: [["gauge", ""], ["gauge", "half"], ["gauge", "dial"], ["gauge", "graph"]],
                     percent: [["percent", "none"], ["percent", "bar"], ["percent", "ring"]],
                     bars: [["bars", "vertical"], ["bars", "horizontal"]],
                     tools: [["anchor", ""], ["chart", ""], ["timeline", ""]],
                     systems: [["engine", ""], ["battery", ""], ["plotter", ""]],
                     yours: [["text", ""], ["image", ""]] }
        for (var id in want) {
            var card = findNamed(d.addDialog, "addCard_" + id)
            var got = previews(card)
            compare(got.map(function (t) { return [t.type, t.shape] }), want[id], id)
            var space = findNamed(card, "pictures").width, n = got.length
            fuzzyCompare(got[0].width, space / (0.8 * n + 0.2), 0.01, id)
            fuzzyCompare(got[n - 1].x + got[n - 1].width, space, 0.01, id + " fills the width")
            got.forEach(function (t) { compare(t.picture.status, Loader.Ready, id); verify(t.picture.item, id) })
        }
        // A category's page: one picture per card, of its own kind.
        p.addCategory = "systems"
        ;["engine", "battery", "plotter"].forEach(function (k) {
            var got = previews(findNamed(d.addDialog, "addCard_" + k))
            compare(got.map(function (t) { return t.type }), [k])
            verify(got[0].picture.item)
        })
        // Drawn: a card's picture holds more than one colour.
        var card = findNamed(d.addDialog, "addCard_battery")
        waitForItemPolished(card.parent)
        function colours() {
            var img = grabImage(w.contentItem), seen = {}
            var o = card.mapToItem(w.contentItem, 0, 0)
            for (var x = 12; x < card.width - 12; x += 4) seen[img.pixel(Math.round(o.x + x), Math.round(o.y + card.height * 0.35)).toString()] = true
            return Object.keys(seen).length
        }
        tryVerify(function () { return colours() > 3 }, 5000)
    }

    function test_addWhy() {
        var w = open("800x480")
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 18, rows: 12, tiles: [
            { id: "t1", type: "chart", x: 0, y: 0, w: 6, h: 4 }, { id: "t2", type: "chart", x: 6, y: 0, w: 6, h: 4 },
            { id: "t3", type: "timeline", x: 0, y: 9, w: 18, h: 3 }] }] }] })
        p.editing = true
        p.addAt = { x: 14, y: 1 }
        compare(p.addWhy("chart"), "Two per dashboard")
        compare(p.addWhy("timeline"), "One per dashboard")
        compare(p.addWhy("anchor"), "")
        p.addAt = { x: 0, y: 6 }
        compare(p.addWhy("anchor"), "Needs 4 \u00d7 4 spaces")
        compare(p.addWhy("number"), "")
        p.addKind("follow")
        compare(p.addAt, null)
        var f = lastList()[0].layouts[0].tiles[3]
        compare([f.type, f.x, f.y, f.w, f.h], ["follow", 0, 6, 3, 2])
    }

    // The remembered answers have a limit in the store: past it the user is told.
    function test_rememberedFullSaysSo() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.remembered": JSON.stringify({ big: { text: "x".repeat(19990) } }) })
        verify(!p.remember("number", { path: "navigation.headingTrue" }))
        compare(w.noticeText, "The remembered tile answers are full, so these aren't remembered.")
        compare(feed.sent("settings_set").filter(function (c) { return c.key === "dashboards.remembered" }).length, 0)
        push({ "dashboards.remembered": "{}" })
        verify(p.remember("number", { path: "navigation.headingTrue" }))
    }

    // A number typed into the Style dialog is kept when the box loses the focus, without Enter;
    // a number beyond the slider's range is taken neither way.
    function test_typedNumberKeptOnLeaving() {
        var w = open()
        var p = w.dashboardPage
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 4, rows: 4, tiles: [] }] }] })
        p.editing = true
        p.styleOpen = true
        p.styleTab = "tiles"
        var gap = findNamed(p.dialogs.styleDialog, "styleNumber_gap")
        verify(gap)
        gap.input.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_0)
        compare(lastList(), null, "nothing is written while typing")
        findNamed(p.dialogs.styleDialog, "styleNumber_border").input.forceActiveFocus()
        compare(lastList()[0].style.gap, 10, "a number left without Enter is kept")
        echo()
        compare(gap.input.text, "10")
        feed.clearCommands()
        gap.input.forceActiveFocus()
        keyClick(Qt.Key_5)
        keyClick(Qt.Key_0)
        findNamed(p.dialogs.styleDialog, "styleNumber_border").input.forceActiveFocus()
        compare(lastList(), null, "one out of range is put back")
        compare(gap.input.text, "10")
        gap.input.forceActiveFocus()
        keyClick(Qt.Key_9)
        keyClick(Qt.Key_9)
        keyClick(Qt.Key_Return)
        compare(lastList(), null)
        compare(gap.input.text, "99", "the box keeps what was typed for mending")
        gap.input.selectAll()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        compare(lastList()[0].style.gap, 12)
        echo()
        compare(p.tileGap, 12)
    }

    // Graphs count time by the page's monotonic clock: a wall clock set back an hour neither
    // freezes them nor makes them spin.
    function test_graphHistoryByTheMonotonicClock() {
        var w = open()
        var p = w.dashboardPage
        var now = 5000
        p.clockMs = function () { return now }
        boat = [{ path: "environment.depth.belowTransducer", name: "Depth", kind: "depth", value: 3, stale: false }]
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 8, rows: 4, tiles: [
            { id: "t1", type: "number", shape: "graph", every: 1, path: "environment.depth.belowTransducer", x: 0, y: 0, w: 3, h: 2 }] }] }] })
        compare(p.graphPaths, ["environment.depth.belowTransducer"])
        compare(p.historyBack, 719)
        compare(w.earliestOffset, -719)
        p.sampleHistory()
        now += 1000
        p.sampleHistory()
        compare(p.history["environment.depth.belowTransducer"].rings[1], [3, 3])
        // Each sample reaches the graph once, with the new sample.
        tryVerify(function () { return p.tileRepeater.count === 1 && p.tileRepeater.itemAt(0).item })
        var graph = p.tileRepeater.itemAt(0).item
        var draws = 0
        var drawn = function () { draws++ }
        graph.pointsChanged.connect(drawn)
        now += 1000
        p.sampleHistory()
        graph.pointsChanged.disconnect(drawn)
        compare(p.history["environment.depth.belowTransducer"].rings[1].length, 3)
        compare(graph.points.length, 3)
        compare(draws, 1, "one sample, one new drawing")
        verify(p.clockMs() !== Date.now(), "the page times by its own clock")
    }

    // A graph of ten-second samples draws anew when its ring takes one, not at every second.
    function test_graphOfTenSecondsDrawsWhenItsRingChanges() {
        var w = open()
        var p = w.dashboardPage
        var now = 5000
        p.clockMs = function () { return now }
        boat = [{ path: "environment.depth.belowTransducer", name: "Depth", kind: "depth", value: 4, stale: false }]
        push({ "dashboards.list": [{ id: "d1", name: "One", layouts: [{ cols: 8, rows: 4, tiles: [
            { id: "t1", type: "number", shape: "graph", every: 10, path: "environment.depth.belowTransducer", x: 0, y: 0, w: 3, h: 2 }] }] }] })
        tryVerify(function () { return p.tileRepeater.count === 1 && p.tileRepeater.itemAt(0).item })
        var graph = p.tileRepeater.itemAt(0).item
        p.sampleHistory()
        now += 1000
        var draws = 0
        var drawn = function () { draws++ }
        graph.pointsChanged.connect(drawn)
        for (var i = 0; i < 24; ++i) {
            p.sampleHistory()
            now += 1000
        }
        graph.pointsChanged.disconnect(drawn)
        compare(graph.points, [4, 4])
        compare(draws, 2, "a new drawing for each ten-second sample")
    }

    function test_showAnotherDashboardWithCharts() {
        var w = open()
        var p = w.dashboardPage
        tryCompare(p.tileRepeater, "count", 3)
        verify(p.chartView, "the Default's chart is the chart in use")
        compare(w.dashChart, p.chartView)
        p.currentId = "anchoring"
        compare(p.dash.id, "anchoring")
        wait(300)
        compare(p.dash.id, "anchoring")
        tryCompare(p.tileRepeater, "count", 7)
        compare(p.chartView.viewName, "dash_anchoring_t3")
    }
}
