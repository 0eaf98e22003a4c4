import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H

// The Settings page in the real window over a scripted core that answers with the core's own
// settings schema: every key's row, connections, Wi-Fi and the time zone.
TestCase {
    id: test
    name: "SettingsPage"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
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
            startPage: "settings"
        }
    }

    readonly property var schema: JSON.parse(feed.coreSchema()).settings
    function def(key) { return schema.filter(function (d) { return d.key === key })[0] }
    // As the core publishes them: every key, at its default unless given.
    function state(sections, values) {
        var all = {}
        schema.forEach(function (d) { all[d.key] = d["default"] })
        for (var k in values) all[k] = values[k]
        var doc = JSON.parse(H.state(sections || {}, all))
        if (sections && sections.settings) doc.settings.values = Object.assign(all, sections.settings.values)
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function sent(cmd) { return feed.sent(cmd) }
    function open(sections, values) {
        state(sections, values)
        var w = createTemporaryObject(mainComponent, test, {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        feed.clearCommands()
        return w
    }
    // Every item under root (Repeater items included) for which pred holds.
    function all(root, pred, out) {
        out = out || []
        if (!root) return out
        if (pred(root)) out.push(root)
        var kids = root.children || []
        for (var i = 0; i < kids.length; i++) all(kids[i], pred, out)
        return out
    }
    function shown(item) {
        for (var p = item; p; p = p.parent) if (!p.visible) return false
        return true
    }
    function named(root, name) {
        var l = all(root, function (i) { return i.objectName === name && shown(i) })
        return l.length > 0 ? l[0] : null
    }
    // The visible body of a setting's key on the page, or null.
    function bodyOf(page, key) {
        var l = all(page.content, function (i) { return i.def !== undefined && i.isDefault !== undefined && i.def.key === key && shown(i) })
        return l.length > 0 ? l[0] : null
    }
    // Taps the middle of an item, scrolling the page first when it lies outside the view.
    function tap(item) {
        verify(item, "item to tap")
        waitForRendering(item)   // rows made just now are laid out by the next frame
        for (var f = item.parent; f; f = f.parent) {
            if (f.contentY !== undefined && f.contentHeight !== undefined) {
                var y = item.mapToItem(f.contentItem, 0, 0).y
                if (y < f.contentY || y + item.height > f.contentY + f.height)
                    f.contentY = Math.max(0, Math.min(y - 40, f.contentHeight - f.height))
                break
            }
        }
        waitForRendering(item)
        mouseClick(item, item.width / 2, item.height / 2)
    }

    // ---- every key of the core's schema
    readonly property var sectionOf: ({ "boat.": "boat", "display.": "display", "units.": "units", "alarms.": "alarms" })
    function test_schemaKeys_data() {
        var rows = []
        schema.forEach(function (d) {
            var prefix = d.key.slice(0, d.key.indexOf(".") + 1)
            rows.push({ tag: d.key, key: d.key, section: sectionOf[prefix] || "" })
        })
        return rows
    }
    function test_schemaKeys(row) {
        verify(schema.length > 0, "the core's schema was read")
        var w = open({}, {})
        var page = w.settingsPage
        var d = def(row.key)
        var words = page.words[row.key]
        var sub = words && words.dependsOn !== undefined
        if (row.section === "") {
            // Keys of other pages: no section of this page shows them.
            ["boat", "display", "units", "alarms"].forEach(function (s) {
                page.section = s
                page.showAdvanced = true
                compare(bodyOf(page, row.key), null, row.key + " is not shown in " + s)
            })
            return
        }
        page.section = row.section
        var body = bodyOf(page, row.key)
        if (d.advanced === true && !sub) {
            compare(body, null, "an advanced key is hidden until Advanced is opened")
            var toggle = named(page.content, "advancedToggle")
            verify(toggle, "the section has its Advanced toggle")
            tap(toggle)
            verify(page.showAdvanced)
            body = bodyOf(page, row.key)
        }
        verify(body, row.key + " is shown in " + row.section + (sub ? ", in its switch's panel" : ""))
        verify(body.title !== row.key, "the key has its words")
        verify(body.isDefault, "at its default: no Reset")
        compare(named(body, "reset"), null)

        // Edited: the control sends one settings_set for the key, within its range.
        var control = all(body, function (i) { return (i.minus !== undefined || i.on !== undefined || i.def !== undefined) && i !== body && i.value !== undefined || (i.def === d && i !== body) })[0]
        if (d.type === "number") {
            var st = all(body, function (i) { return i.plus !== undefined })[0]
            verify(st, "a stepper")
            tap(d["default"] >= d.max ? st.minus : st.plus)
            var s = H.lastSent(feed, "settings_set")
            verify(s, "a step is sent")
            compare(s.key, row.key)
            verify(s.value >= d.min && s.value <= d.max && s.value !== d["default"], "stepped to " + s.value)
        } else if (d.type === "choice") {
            var buttons = all(body, function (i) { return i.chosen !== undefined && i.text !== undefined })
            compare(buttons.length, d.choices.length)
            compare(buttons.filter(function (b) { return b.chosen }).length, 1, "the default is chosen")
            tap(buttons[buttons.length - 1])
            compare(H.lastSent(feed, "settings_set").value, d.choices[d.choices.length - 1])
        } else if (d.type === "bool") {
            var sw = all(body, function (i) { return i.on !== undefined && i.toggled !== undefined })[0]
            compare(sw.on, d["default"] === true)
            tap(sw)
            compare(H.lastSent(feed, "settings_set").value, !(d["default"] === true))
        }
        var before = body.value

        // Refused: the core's sentence shows at the row, in the row's own words, and the
        // stored value stays.
        var refusal = row.key + " must be from 0 to 1 m"
        var values = {}
        values[row.key] = d["default"]
        state({ settings: { ready: true, values: values, last_error: refusal } })
        body = bodyOf(page, row.key)
        var line = named(body, "refusal")
        verify(line, "the refusal shows next to the row")
        compare(line.text, body.title + " must be from 0 to 1 m")
        compare(JSON.stringify(body.value), JSON.stringify(before))
        compare(named(page.content, "settingsError").text, refusal)
    }

    function test_stepperReadings_data() {
        return [
            { tag: "safety depth", key: "boat.safety_depth", want: "5.0 m" },
            { tag: "mast not set", key: "boat.mast_height", want: "Not set" },
            { tag: "speed", key: "boat.cruise_speed", want: "5.0 kn" },
            { tag: "fuel not set", key: "boat.fuel_per_hour", want: "Not set" },
            { tag: "look ahead", key: "boat.look_ahead_minutes", want: "12 min" },
            { tag: "watch width", key: "boat.look_ahead_width", want: "100.0 m" },
            { tag: "brightness", key: "display.brightness", want: "100%", section: "display" },
            { tag: "closer than", key: "alarms.ships_distance", want: "0.5 nm", section: "alarms" },
            { tag: "closer than mph", key: "alarms.ships_distance", want: "0.6 mi", section: "alarms", values: { "units.speed": "mph" } },
            { tag: "closer than kmh", key: "alarms.ships_distance", want: "0.9 km", section: "alarms", values: { "units.speed": "kmh" } },
            { tag: "safety depth in feet", key: "boat.safety_depth", want: "16 ft", values: { "units.depth": "feet" } },
            { tag: "no float noise", key: "boat.look_ahead_minutes", want: "0.3 min", values: { "boat.look_ahead_minutes": 0.1 + 0.2 } }
        ]
    }
    function test_stepperReadings(row) {
        var w = open({}, row.values || {})
        w.settingsPage.section = row.section || "boat"
        var body = bodyOf(w.settingsPage, row.key)
        verify(body)
        compare(named(body, "value").text, row.want)
    }

    // Steppers in metres land on their own step: the track point spacing goes by 5 m, in feet too.
    function test_metreSteps_data() {
        return [
            { tag: "spacing up", key: "boat.track_spacing", value: 20, dir: 1, depth: "metres", want: 25 },
            { tag: "spacing up in feet", key: "boat.track_spacing", value: 20, dir: 1, depth: "feet", want: 25 },
            { tag: "spacing down from off-grid", key: "boat.track_spacing", value: 22, dir: -1, depth: "metres", want: 15 },
            { tag: "width up", key: "boat.look_ahead_width", value: 100, dir: 1, depth: "metres", want: 110 },
            { tag: "width at max", key: "boat.look_ahead_width", value: 1000, dir: 1, depth: "metres", want: 1000 },
            { tag: "mast from not set", key: "boat.mast_height", value: 0, dir: 1, depth: "metres", want: 0.1 },
            { tag: "mast below zero", key: "boat.mast_height", value: 0, dir: -1, depth: "metres", want: 0 }
        ]
    }
    function test_metreSteps(row) {
        var values = { "units.depth": row.depth }
        values[row.key] = row.value
        var w = open({}, values)
        w.stepLength(def(row.key), row.dir)
        var s = H.lastSent(feed, "settings_set")
        compare(s.key, row.key)
        compare(s.value, row.want)
    }

    function test_resetAndSubPanel() {
        var w = open({}, { "boat.safety_depth": 5.5, "boat.look_ahead": false })
        var page = w.settingsPage
        var body = bodyOf(page, "boat.safety_depth")
        tap(named(body, "reset"))
        compare(H.lastSent(feed, "settings_reset").key, "boat.safety_depth")
        compare(bodyOf(page, "boat.look_ahead_minutes"), null, "the switch is off: no panel")
        state({}, { "boat.look_ahead": true })
        verify(bodyOf(page, "boat.look_ahead_minutes"))
        verify(bodyOf(page, "boat.look_ahead_width"))
        tap(named(page.content, "advancedToggle"))
        compare(all(page.content, function (i) { return i.def !== undefined && i.isDefault !== undefined && shown(i) })
                .map(function (b) { return b.def.key }).filter(function (k) { return k === "boat.track_spacing" }).length, 1)
    }

    function test_chartsIsALink() {
        var w = open({}, {})
        var page = w.settingsPage
        page.showAdvanced = true
        tap(named(page.list, "section-charts"))
        compare(page.section, "boat")
        compare(page.showAdvanced, false)
        compare(w.page, "charts")
    }

    // A field scrolled into view 120 ms after it takes the focus, only as far as needed.
    function test_reveal() {
        var w = open({}, {})
        var page = w.settingsPage
        page.showAdvanced = true
        waitForRendering(page)
        var flick = page.flick
        verify(flick.contentHeight > flick.height, "Boat with Advanced is taller than the page")
        var last = bodyOf(page, "boat.track_spacing")
        var first = bodyOf(page, "boat.safety_depth")
        page.reveal(first)
        verify(H.fire(page.revealTimer))
        compare(flick.contentY, 0, "in view with room to spare: no scroll")
        page.reveal(first)
        page.reveal(last)
        verify(H.fire(page.revealTimer))
        var top = last.mapToItem(page.content, 0, 0).y + page.content.y
        compare(flick.contentY, Math.min(top + last.height + 24 - flick.height, flick.contentHeight - flick.height),
                "the second item of two quick calls is brought up, its lower edge 24 px above the bottom")
        page.reveal(first)
        verify(H.fire(page.revealTimer))
        compare(flick.contentY, Math.max(0, first.mapToItem(page.content, 0, 0).y + page.content.y - 24))
    }

    // ---- the boat's screen: 800x480, by a finger
    function openSmall(sections, values) {
        state(sections, values)
        var w = createTemporaryObject(mainComponent, test, { startSize: "800x480" })
        verify(w)
        tryVerify(function () { return w.contentItem.width === 800 && w.contentItem.height === 480 })
        feed.clearCommands()
        return w
    }
    function sceneY(item) { return item.mapToItem(null, 0, 0).y }
    // With the Wi-Fi and Time zone rows the list is taller than the window: it scrolls by a
    // finger's drag, says there is more, and every row can then be tapped whole.
    function test_sectionListScrollsAtSmallSize() {
        var w = openSmall({ wifi: wifiState(), time_zone: { zone: "UTC", name: "UTC", error: null, detail: null } }, {})
        var page = w.settingsPage
        var about = named(page.list, "section-about")
        verify(about)
        waitForRendering(page)
        verify(sceneY(about) + about.height > w.contentItem.height, "About starts below the edge")
        verify(named(page.list, "moreBelow"), "a hint says there is more below")
        mouseDrag(page.list, page.list.width / 2, page.list.height - 40, 0, -300)
        tryVerify(function () { return sceneY(about) + about.height <= w.contentItem.height }, 2000, "About is dragged into reach")
        tryVerify(function () { return !named(page.list, "moreBelow") })
        waitForRendering(page)
        mouseClick(about, about.width / 2, about.height / 2)
        compare(page.section, "about")
    }
    // Each section opens at its top, whatever was scrolled in the one before.
    function test_sectionOpensAtItsTop() {
        var w = openSmall({}, {})
        var page = w.settingsPage
        var flick = page.flick
        page.section = "about"
        waitForRendering(page)
        verify(flick.contentHeight > flick.height, "About is taller than the small page")
        flick.contentY = flick.contentHeight - flick.height
        tap(named(page.list, "section-boat"))
        waitForRendering(page)
        compare(flick.contentY, 0)
        var depth = bodyOf(page, "boat.safety_depth")
        verify(sceneY(depth) >= 0 && sceneY(depth) + depth.height <= w.contentItem.height, "Safety depth is in sight")
    }
    // Turning "Warn of dangers ahead" off at the foot of the page collapses its panel without
    // moving the switch: the next tap there lands on it again, not on Average speed.
    function test_switchStaysPutWhenItsPanelCloses() {
        var w = openSmall({}, { "boat.look_ahead": true })
        var page = w.settingsPage
        var flick = page.flick
        waitForRendering(page)
        flick.contentY = flick.contentHeight - flick.height
        waitForRendering(page)
        var body = bodyOf(page, "boat.look_ahead")
        var sw = all(body, function (i) { return i.toggled !== undefined && i.on !== undefined && shown(i) })[0]
        verify(sw)
        var y0 = sceneY(sw)
        verify(y0 > 0 && y0 + sw.height < w.contentItem.height, "the switch is in view")
        mouseClick(sw, sw.width / 2, sw.height / 2)
        compare(H.lastSent(feed, "settings_set").key, "boat.look_ahead")
        state({}, { "boat.look_ahead": false })
        waitForRendering(page)
        compare(bodyOf(page, "boat.look_ahead_minutes"), null, "the panel closed")
        compare(sceneY(sw), y0, "the switch stays under the finger")
        // Scrolling back up gives the room under the page back.
        flick.contentY = 0
        waitForRendering(page)
        compare(flick.contentHeight, page.content.implicitHeight + 32)
    }

    function test_startPageSection() {
        state({}, {})
        var w = createTemporaryObject(mainComponent, test, { startPage: "settings/units" })
        verify(w)
        compare(w.page, "settings")
        compare(w.settingsPage.section, "units")
        compare(named(w.settingsPage.content, "sectionTitle").text, "Units")
        verify(named(w.settingsPage.list, "section-units").color !== "transparent")
    }

    // ---- connections
    readonly property var list: [
        { id: "c1", type: "nmea0183_tcp", label: "Mast", name: "Mast", host: "10.0.0.5", port: 10110, on: true },
        { id: "c2", type: "signalk", label: "Signal K server", name: "", host: "pi.local", port: 3000, on: true, client_id: "abcdef12-x", device_code: "abcdef12", approved: false },
        { id: "usb_gps", type: "usb_gps", label: "USB GPS or AIS receiver", on: true },
        { id: "gpsd", type: "gpsd", label: "gpsd", on: true },
        { id: "c3", type: "nmea0183_udp", label: "NMEA 0183 gateway", name: "", port: 10110, on: true }
    ]
    readonly property var trusted: ({ wifi: ["Boat"], boat_wifi: "Boat", trusted: true })
    function connOpen(extra) {
        var s = { connection_list: list, network: trusted, connections: [
            { id: "c1", kind: "network", label: "Mast", address: "10.0.0.5:10110", status: "receiving", data: ["position", "depth", "AIS"], rate: 12.4, bad_sentences: 0 }] }
        for (var k in extra) s[k] = extra[k]
        var w = open(s, {})
        w.settingsPage.section = "connections"
        return w
    }
    function cardOf(page, id) {
        var c = page.connPage.cards
        for (var i = 0; i < c.count; i++) if (c.itemAt(i).e.id === id) return c.itemAt(i)
        return null
    }

    function test_connectionCards() {
        var w = connOpen()
        var page = w.settingsPage
        var c1 = cardOf(page, "c1")
        compare(named(c1, "title").text, "Mast  ▸")
        compare(named(c1, "note").text, "NMEA 0183 from 10.0.0.5, port 10110 · Receiving position, depth and AIS, 12 sentences a second")
        compare(named(cardOf(page, "c3"), "note").text, "Starting…")
        compare(cardOf(page, "gpsd").visible, false, "gpsd shows only while it runs")
        compare(named(cardOf(page, "usb_gps"), "note").text, "Not plugged in")
        tap(named(c1, "onSwitch"))
        compare(H.lastSent(feed, "connection_set"), { cmd: "connection_set", id: "c1", on: false })
    }

    function test_editSurvivesNewList() {
        var w = connOpen()
        var page = w.settingsPage
        tap(named(cardOf(page, "c1"), "title"))
        compare(page.connPage.openId, "c1")
        var port = named(cardOf(page, "c1"), "port")
        port.text = "2000"
        verify(named(cardOf(page, "c1"), "save").enabled)
        // The core's list changes while the card is being edited (another entry's label).
        var l2 = JSON.parse(JSON.stringify(list))
        l2[1].label = "Pi"
        state({ connection_list: l2, network: trusted })
        var card = cardOf(page, "c1")
        compare(page.connPage.openId, "c1")
        compare(named(card, "port").text, "2000", "what was typed is still there")
        named(card, "name").text = "  Masthead  "
        tap(named(card, "save"))
        compare(H.lastSent(feed, "connection_set"), { cmd: "connection_set", id: "c1", host: "10.0.0.5", name: "Masthead", port: 2000 })
        compare(page.connPage.openId, "")
    }

    function test_saveRules() {
        var w = connOpen()
        var page = w.settingsPage
        tap(named(cardOf(page, "c1"), "title"))
        var card = cardOf(page, "c1")
        var save = named(card, "save")
        compare(save.enabled, false, "nothing changed")
        named(card, "port").text = ""
        compare(save.enabled, false, "no port")
        named(card, "port").text = "10110"
        named(card, "name").text = "Other"
        compare(save.enabled, true, "a name alone")
        named(card, "name").text = "Mast"
        compare(save.enabled, false, "the saved values typed back")
        tap(named(card, "remove"))
        compare(H.lastSent(feed, "connection_remove").id, "c1")
        compare(page.connPage.openId, "")
    }

    function test_addByAddress_data() {
        return [
            { tag: "NMEA 0183", kind: "", button: "", port: "10110" },
            { tag: "NMEA 2000", kind: "nmea2000", button: "kind-nmea2000", port: "1457" },
            { tag: "Signal K", kind: "signalk", button: "kind-signalk", port: "3000" }
        ]
    }
    function test_addByAddress(row) {
        var w = connOpen()
        var page = w.settingsPage
        tap(named(page.connPage, "addButton"))
        var panel = page.connPage.addPanel
        verify(panel.visible)
        compare(panel.addPort.text, "10110")
        if (row.button !== "") tap(named(panel, row.button))
        compare(panel.addPort.text, row.port)
        compare(named(panel, "addConfirm").enabled, false, "no address yet")
        panel.addHost.text = "  192.168.1.7 "
        panel.addName.text = " Nav "
        tap(named(panel, "addConfirm"))
        var a = H.lastSent(feed, "connection_add")
        compare(a.host, "192.168.1.7")
        compare(a.port, Number(row.port))
        compare(a.name, "Nav")
        compare(a.kind, row.kind === "" ? undefined : row.kind)
        compare(panel.visible, false)
    }

    function test_findOpensAndStops() {
        var w = connOpen({ find: { active: false, looked: true, computer: "helm", found: [
            { kind: "signalk", nmea2000: false, name: "", host: "localhost", port: 3000, data: ["position"] }] } })
        var page = w.settingsPage
        tap(named(page.connPage, "findButton"))
        compare(sent("connections_find").length, 1)
        tap(all(page.connPage.findPanel, function (i) { return i.text === "Add" && shown(i) })[0])
        var a = H.lastSent(feed, "connection_add")
        compare(a.host, "localhost"); compare(a.kind, "signalk")
        page.section = "boat"
        compare(sent("connections_find_stop").length, 1, "leaving the section stops the search")
    }

    // A card dragged by its grip moves in the full list, hidden entries counted.
    function test_dragReorder_data() {
        return [
            { tag: "first below second", from: "c1", to: "c2", by: 1 },
            { tag: "first to the end, across hidden gpsd", from: "c1", to: "c3", by: 4 },
            { tag: "last to the top", from: "c3", to: "c1", by: -4 },
            { tag: "no move", from: "c2", to: "c2", by: 0 }
        ]
    }
    function test_dragReorder(row) {
        var w = connOpen()
        var page = w.settingsPage
        var conn = page.connPage
        waitForRendering(page)
        var a = cardOf(page, row.from), b = cardOf(page, row.to)
        var dy = (b.y + b.height / 2) - (a.y + a.height / 2) + (row.by > 0 ? 10 : row.by < 0 ? -10 : 0)
        var g = a.grip
        var start = a.mapToItem(conn, 20, a.height / 2)
        mousePress(g, 20, a.height / 2)
        // The card moves under the finger: the moves are given in the column's coordinates.
        for (var i = 1; i <= 5; i++) mouseMove(conn, start.x, start.y + dy * i / 5)
        mouseRelease(conn, start.x, start.y + dy)
        if (row.by === 0) {
            compare(sent("connection_move").length, 0)
            compare(conn.dragFrom, -1)
            return
        }
        var m = H.lastSent(feed, "connection_move")
        compare(m.id, row.from)
        compare(m.by, row.by)
        verify(conn.dragFrom >= 0, "the card stays where it was let go until the new list")
        verify(H.fire(conn.dropTimer))
        compare(conn.dragFrom, -1)
    }

    function test_trustSendsTheFingerprintShown() {
        var fp = "AB:CD:EF:01"
        var w = connOpen({ connections: [{ id: "c2", kind: "signalk", label: "Signal K server", address: "pi.local:3000", status: "cert_changed",
                                            last_error: "The Signal K server at pi.local doesn't match.", detail: "new certificate SHA-256 " + fp }] })
        var page = w.settingsPage
        var card = cardOf(page, "c2")
        var d = named(card, "details")
        tap(d)
        compare(d.text, "Details: new certificate SHA-256 " + fp)
        tap(named(card, "trustIt"))
        compare(H.lastSent(feed, "connection_trust_server"), { cmd: "connection_trust_server", fingerprint: fp, id: "c2" })
    }

    function test_boatNetwork() {
        var w = connOpen({ network: { wifi: ["Marina"], boat_wifi: "Boat", trusted: false } })
        var page = w.settingsPage
        compare(named(page.connPage, "boxTitle").text, "“Marina” isn't your boat network")
        compare(named(page.connPage, "addButtons"), null, "no adding off the boat network")
        compare(cardOf(page, "c1").enabled, false)
        tap(named(page.connPage, "makeBoatNetwork"))
        compare(sent("boat_wifi_trust").length, 1)
        state({ connection_list: list, network: trusted })
        tap(named(page.connPage, "wrongNetwork"))
        verify(page.wrongNetwork.visible)
        tap(named(page.wrongNetwork, "disconnect"))
        compare(H.lastSent(feed, "settings_reset").key, "connections.boat_wifi")
        compare(sent("settings_reset").length, 1)
    }

    // ---- Wi-Fi
    function wifiState(extra) {
        var wf = { device: "wlan0", enabled: true, connected: "Boat", scanning: false, joining: null, error: null, detail: null, networks: [
            { ssid: "Boat", signal: 80, security: "WPA2", secure: true, supported: true, saved: true, in_use: true },
            { ssid: "Marina <b>Free</b>", signal: 60, security: "WPA2", secure: true, supported: true, saved: false, in_use: false },
            { ssid: "Cafe", signal: 30, security: "", secure: false, supported: true, saved: false, in_use: false },
            { ssid: "Old", signal: 20, security: "WEP", secure: true, supported: false, saved: false, in_use: false }] }
        for (var k in extra) wf[k] = extra[k]
        return wf
    }
    function test_wifiJoin() {
        var w = open({ wifi: wifiState() }, {})
        var page = w.settingsPage
        page.section = "wifi"
        compare(H.lastSent(feed, "wifi_watch"), { cmd: "wifi_watch", on: true })
        var wp = page.wifiPage
        compare(wp.networkModel.count, 4)
        compare(named(wp, "network-1").children.length > 0, true)
        compare(page.wifiNote(wp.networkModel.get(3)), "Uses old, unsafe security (WEP): can't be joined")
        tap(named(wp, "network-3"))
        compare(page.joinSsid, "", "an unsupported network can't be joined")
        tap(named(wp, "network-2"))
        compare(H.lastSent(feed, "wifi_connect"), { cmd: "wifi_connect", ssid: "Cafe" })
        tap(named(wp, "network-1"))
        compare(page.joinSsid, "Marina <b>Free</b>")
        var panel = page.joinPanel
        verify(panel.visible)
        compare(named(panel, "joinTitle").text, "Join “Marina <b>Free</b>”")
        tryVerify(function () { return panel.password.activeFocus })
        keyClick("h"); keyClick("u"); keyClick("n")
        verify(named(panel, "hint"), "the hint shows under 8 characters")
        compare(named(panel, "joinButton").enabled, false)
        keyClick(Qt.Key_Return)
        compare(sent("wifi_connect").length, 1, "Enter sends nothing under 8 characters")
        "ter2 xy".split("").forEach(function (ch) { keyClick(ch) })
        compare(panel.password.text, "hunter2 xy")
        tap(named(panel, "joinButton"))
        compare(H.lastSent(feed, "wifi_connect"), { cmd: "wifi_connect", password: "hunter2 xy", ssid: "Marina <b>Free</b>" })
        compare(panel.password.text, "", "the password is gone from its field once sent")
        tryCompare(page, "joinSsid", "")
        // Joining: the core's state never carries the password, and the page shows none of it.
        state({ wifi: wifiState({ joining: "Marina <b>Free</b>" }) }, {})
        compare(named(wp, "statusLine").text, "Joining Marina <b>Free</b>…")
        compare(all(page, function (i) { return typeof i.text === "string" && i.text.indexOf("hunter2") >= 0 }).length, 0)
        tap(named(wp, "network-1"))
        compare(page.joinSsid, "", "no second join while one is under way")
        // The panel opened again is empty; leaving the section drops what was typed.
        state({ wifi: wifiState({ error: "Couldn't join “Marina <b>Free</b>”. The password wasn't accepted. Check it and try again." }) }, {})
        tap(named(wp, "network-1"))
        compare(panel.password.text, "")
        keyClick("s"); keyClick("e"); keyClick("c")
        page.section = "boat"
        compare(panel.password.text, "")
        compare(page.joinSsid, "")
        compare(H.lastSent(feed, "wifi_watch"), { cmd: "wifi_watch", on: false })
        compare(sent("wifi_connect").length, 2)
    }

    function test_wifiRowsInPlace() {
        var w = open({ wifi: wifiState() }, {})
        var page = w.settingsPage
        page.section = "wifi"
        var first = named(page.wifiPage, "network-0")
        tap(first)
        compare(page.openSsid, "Boat")
        var n = wifiState().networks
        state({ wifi: wifiState({ networks: [n[2], n[0]] }) }, {})
        compare(page.wifiPage.networkModel.count, 2)
        compare(named(page.wifiPage, "network-0"), first, "the row stays, with another network's values")
        compare(page.wifiPage.networkModel.get(1).ssid, "Boat")
        state({ wifi: { device: "", enabled: false } }, {})
        compare(page.section, "connections", "the Wi-Fi device went away")
    }

    // ---- time zone
    function test_timeZone() {
        feed.setTimeZones(JSON.stringify({ all: ["America/New_York", "America/St_Johns", "America/Argentina/Buenos_Aires", "Europe/Paris", "UTC"],
                                           common: [{ zone: "America/New_York", name: "Eastern (Boston, Miami)" }, { zone: "America/St_Johns", name: "Newfoundland (St. John's)" }] }))
        var w = open({ time_zone: { zone: "America/New_York", name: "Eastern (Boston, Miami)", error: null, detail: null } }, {})
        var page = w.settingsPage
        page.section = "time"
        var tp = page.timePage
        compare(tp.regions, ["America", "Europe"])
        verify(named(tp, "clockLine").text.indexOf("  ·  Eastern (Boston, Miami)") > 0)
        compare(named(tp, "common-America/New_York").inUse, true)
        tap(named(tp, "common-America/St_Johns"))
        compare(H.lastSent(feed, "time_zone_set").zone, "America/St_Johns")
        tap(named(tp, "region-America"))
        compare(named(tp, "zone-America/St_Johns").label, "St Johns")
        compare(named(tp, "zone-America/Argentina/Buenos_Aires").label, "Argentina, Buenos Aires")
        compare(named(tp, "zone-America/New_York").inUse, true)
        tap(named(tp, "zone-America/Argentina/Buenos_Aires"))
        compare(H.lastSent(feed, "time_zone_set").zone, "America/Argentina/Buenos_Aires")
        compare(tp.region, "America", "the region stays open after a choice")
        state({ time_zone: { zone: "America/New_York", name: "Eastern (Boston, Miami)", error: "The time zone couldn't be changed on this device.", detail: "Access denied" } }, {})
        compare(named(tp, "timeError").text, "The time zone couldn't be changed on this device.")
        tap(tp.details)
        compare(tp.details.text, "Details: Access denied")
        tap(named(tp, "back"))
        compare(tp.region, "")
    }

    // ---- About
    function test_aboutDiagnostics() {
        var w = open({ connections: [{ id: "c1", label: "Mast", status: "receiving", rate: 9.5 }] }, {})
        var page = w.settingsPage
        page.section = "about"
        compare(H.lastSent(feed, "diagnostics").on, true)
        var rows = page.aboutPage.diagnosticRows
        var byLabel = {}
        rows.forEach(function (r) { byLabel[r[0]] = r[1] })
        compare(byLabel["CPU"], "Measuring…")
        compare(byLabel["Connections"], "Mast: receiving 10/s")
        compare(byLabel["Position"], "none")
        var rep = page.aboutPage.report()
        compare(rep.split("\n")[0], "Tidelark Navorin diagnostics")
        verify(rep.indexOf("Settings: {") > 0 && rep.slice(-1) === "\n")
        var about = page.aboutPage
        tap(named(about, "licence-MIT.txt"))
        verify(about.licenceText.indexOf("MIT License") === 0, "the built-in licence text")
        compare(named(about, "licence-MIT.txt").light, false)
        tap(named(about, "licence-MIT.txt"))
        compare(about.licenceOpen, "")
        // The loaded libraries' notices: a list of packages, each opened alone.
        tap(named(about, "licence-LIBRARIES.txt"))
        compare(about.licenceText, "")
        var names = about.libraryNotices.map(function (n) { return n.name })
        verify(names.indexOf("qt6-base") >= 0 && names.indexOf("mesa") >= 0 && names.indexOf("freetype") >= 0, names.join(" "))
        verify(names.indexOf("LGPL-2.1 (common licence)") >= 0, "the common licences the notices refer to")
        var qt = about.libraryNotices[names.indexOf("qt6-base")]
        verify(qt.libraries.indexOf("libQt6Core.so.6") >= 0, qt.libraries)
        verify(qt.text.indexOf("Copyright") >= 0)
        tap(named(about, "library-qt6-base"))
        compare(about.libraryOpen, "qt6-base")
        tap(named(about, "licence-LIBRARIES.txt"))
        compare([about.licenceOpen, about.libraryOpen, about.libraryNotices.length], ["", "", 0])
        tap(named(about, "copy"))
        compare(named(about, "copy").text, "Copied")
        verify(H.fire(about.copiedTimer))
        compare(named(about, "copy").text, "Copy")
        page.section = "boat"
        compare(H.lastSent(feed, "diagnostics").on, false)
    }

    // ---- by a finger at 800x480
    function openAt800(sections, values) {
        state(sections, values)
        var w = createTemporaryObject(mainComponent, test, { startSize: "800x480" })
        verify(w)
        tryVerify(function () { return w.contentItem.width === 800 && w.contentItem.height === 480 })
        feed.clearCommands()
        return w
    }
    // A five-digit port stays readable beside the keyboard button at the field's end (at
    // 110 px its last digit touched the button).
    function test_portBesideKeyboardButton() {
        var w = openAt800({ connection_list: list, network: trusted }, {})
        var page = w.settingsPage
        page.section = "connections"
        tap(named(cardOf(page, "c1"), "title"))
        tap(named(page.connPage, "addButton"))
        var fields = [named(cardOf(page, "c1"), "port"), page.connPage.addPanel.addPort]
        for (var i = 0; i < fields.length; i++) {
            var f = fields[i]
            verify(f, "port field " + i)
            f.text = "65535"
            f.input.forceActiveFocus()
            var button = all(w.contentItem, function (it) { return it.field !== undefined && typeof it.place === "function" })[0]
            verify(button, "the keyboard button")
            tryVerify(function () { return button.visible && button.field === f.input })
            button.place()
            f.input.cursorPosition = f.input.text.length
            var end = f.input.mapToItem(w.contentItem, f.input.contentWidth + f.input.cursorRectangle.width, 0).x
            var start = f.input.mapToItem(w.contentItem, 0, 0).x
            verify(start >= f.box.mapToItem(w.contentItem, 0, 0).x, "the digits start inside the field")
            // Clear of the button by the field's own padding, as the first digit is of its edge.
            verify(end + f.input.x <= button.mapToItem(w.contentItem, 0, 0).x, "the last digit ends at " + end + ", the button starts at " + button.mapToItem(w.contentItem, 0, 0).x)
            verify(f.input.mapToItem(w.contentItem, 0, 0).x + f.input.width >= end, "no digit scrolled away")
        }
    }

    // Links that are the only way to act take a finger's tap beside their words: a target at
    // least 48 px high around 13-16 px words, tapped here 20 px above the words' middle.
    function tapBeside(item) {
        verify(item, "link to tap")
        tap(item)   // scrolls it into view first; the tap toggles or sends, undone below
    }
    function tapAbove(item) {
        verify(item, "link to tap")
        waitForRendering(item)
        verify(item.height < 40, "the words alone are smaller than a finger")
        mouseClick(item, item.width / 2, item.height / 2 - 20)
    }
    function test_linksTakeAFinger() {
        feed.setTimeZones(JSON.stringify({ all: ["UTC"], common: [] }))
        var w = openAt800({ connection_list: list, network: trusted, wifi: wifiState({ detail: "nmcli: exit 4" }),
                            time_zone: { zone: "UTC", name: "UTC", error: "The time zone couldn't be changed on this device.", detail: "Access denied" },
                            connections: [{ id: "c1", kind: "network", label: "Mast", address: "10.0.0.5:10110", status: "retrying",
                                            last_error: "Nothing answers at 10.0.0.5.", detail: "connect: refused" }] },
                          { "boat.safety_depth": 5.5 })
        var page = w.settingsPage
        // Reset
        var reset = named(bodyOf(page, "boat.safety_depth"), "reset")
        tap(reset); feed.clearCommands()
        tapAbove(reset)
        compare(H.lastSent(feed, "settings_reset").key, "boat.safety_depth")
        // Wrong network? and a card's Details
        page.section = "connections"
        var wrong = named(page.connPage, "wrongNetwork")
        tap(wrong); page.wrongNetwork.opened = false
        tapAbove(wrong)
        verify(page.wrongNetwork.visible)
        page.wrongNetwork.opened = false
        var card = cardOf(page, "c1")
        var d = named(card, "details")
        tap(d); tap(d)
        compare(d.text, "Details")
        tapAbove(d)
        compare(d.text, "Details: connect: refused")
        // Wi-Fi's Details and Look again
        page.section = "wifi"
        var wd = page.wifiPage.details
        tap(wd); tap(wd)
        compare(wd.text, "Details")
        tapAbove(wd)
        compare(wd.text, "Details: nmcli: exit 4")
        var look = named(page.wifiPage, "lookAgain")
        tap(look); feed.clearCommands()
        tapAbove(look)
        compare(sent("wifi_scan").length, 1)
        // The time zone's Details
        page.section = "time"
        var td = page.timePage.details
        tap(td); tap(td)
        compare(td.text, "Details")
        tapAbove(td)
        compare(td.text, "Details: Access denied")
    }

    // A tap just past the drawn edge of a control smaller than a finger still reaches it at
    // 800x480: the Advanced toggle, a switch and the text buttons.
    function tapPast(item, dy) {
        verify(item, "control to tap")
        waitForRendering(item)
        for (var f = item.parent; f; f = f.parent) {
            if (f.contentY !== undefined && f.contentHeight !== undefined) {
                f.contentY = Math.max(0, Math.min(item.mapToItem(f.contentItem, 0, 0).y - 40, f.contentHeight - f.height))
                break
            }
        }
        waitForRendering(item)
        feed.clearCommands()
        verify(item.height < 48, "drawn smaller than a finger: " + item.height)
        mouseClick(item, item.width / 2, dy < 0 ? dy : item.height + dy)
    }
    function test_smallControlsTakeAFinger() {
        var w = openAt800({ connection_list: list, network: trusted, connections: [
            { id: "c1", kind: "network", label: "Mast", address: "10.0.0.5:10110", status: "receiving", data: ["position"], rate: 1 }] }, {})
        var page = w.settingsPage
        var adv = named(page.content, "advancedToggle")
        tapPast(adv, -1 - (48 - adv.height) / 2 + 2)
        verify(page.showAdvanced, "Advanced opened by a tap above its words")
        page.section = "alarms"
        var sound = all(bodyOf(page, "alarms.sound"), function (i) { return i.on !== undefined && i.toggled !== undefined && shown(i) })[0]
        tapPast(sound, -4)
        compare(H.lastSent(feed, "settings_set").key, "alarms.sound")
        page.section = "connections"
        var card = cardOf(page, "c1")
        tapPast(named(card, "onSwitch"), 4)
        compare(H.lastSent(feed, "connection_set"), { cmd: "connection_set", id: "c1", on: false })
        tapPast(named(page.connPage, "findButton"), -1)
        verify(page.connPage.finding)
        page.connPage.finding = false
        tapPast(named(page.connPage, "addButton"), 1)
        verify(page.connPage.adding, "Add by address opened by a tap just below it")
        page.section = "about"
        tapPast(named(page.aboutPage, "licence-MIT.txt"), -1)
        compare(page.aboutPage.licenceOpen, "MIT.txt")
    }

    // Link words read on every ground of the page in each palette, with the real colours.
    function test_linksReadInEachPalette() {
        var sections = { connection_list: list, network: trusted, connections: [
            { id: "c1", kind: "network", label: "Mast", address: "10.0.0.5:10110", status: "retrying",
              last_error: "Nothing answers at 10.0.0.5.", detail: "connect: refused" }] }
        var w = openAt800(sections, { "boat.safety_depth": 5.5 })
        var page = w.settingsPage
        var fake = Theme.styles
        Theme.styles = testChartStyles
        try {
            ;["day", "dusk", "night"].forEach(function (p) {
                state(sections, { "boat.safety_depth": 5.5, "display.palette": p })
                tryCompare(Theme, "palette", p)
                page.section = "boat"
                var grounds = [page.color, Theme.c("#e9edf0"), Theme.c("#ffffff")]
                var links = [named(bodyOf(page, "boat.safety_depth"), "reset")]
                page.section = "connections"
                links.push(named(cardOf(page, "c1"), "details"), named(page.connPage, "wrongNetwork"))
                links.forEach(function (l) {
                    verify(l, "link shown")
                    grounds.forEach(function (g) {
                        var got = Theme.contrast(Qt.color(l.color), Qt.color(g))
                        verify(got >= 4.5, p + ": '" + l.text + "' " + l.color + " on " + g + " is " + got.toFixed(2) + ":1")
                    })
                })
            })
        } finally {
            Theme.styles = fake
        }
    }

    // At 800x480 every section scrolls to its last row whole inside the window: a row cut at
    // the view's foot is only a row not scrolled to yet.
    function test_everyRowScrollsIntoTheWindow() {
        var w = openAt800({ connection_list: list, network: trusted }, { "boat.look_ahead": true, "alarms.ships": true })
        var page = w.settingsPage
        page.sections.forEach(function (sec) {
            if (sec.id === "charts") return
            page.section = sec.id
            page.showAdvanced = true
            waitForRendering(page.content)
            var f = page.flick
            f.contentY = Math.max(0, f.contentHeight - f.height)
            var kids = Array.prototype.filter.call(page.content.children, function (k) { return k.visible && k.height > 0 })
            var last = kids[kids.length - 1]
            var bottom = last.mapToItem(w.contentItem, 0, last.height).y
            verify(bottom <= Math.min(w.height, f.mapToItem(w.contentItem, 0, f.height).y) + 0.5,
                   sec.id + ": the last row ends at " + bottom + " in a window " + w.height + " high")
            verify(f.mapToItem(w.contentItem, 0, f.height).y <= w.height + 0.5, sec.id + ": the view ends inside the window")
        })
    }
}
