import QtQuick
import QtTest
import Navorin
import NavorinTest

// The real window over the real core at 800x480, with sources that fail: a GPS that sends fixes
// and then goes away shows no bars while it is retrying; a peer of random bytes says its data
// can't be read; the refusal of a seventeenth connection stays on the Connections section.
// Run by settings_connection_faults_test.py, which serves the sources on 127.0.0.1 and tells
// their ports in NAVORIN_E2E_GPS_PORT and NAVORIN_E2E_NOISE_PORT.
TestCase {
    id: test
    name: "SettingsConnectionFaults"
    when: windowShown

    RealCore { id: real }
    TestStyles { id: styleMaker }
    ScriptedFeed { id: env }
    Component {
        id: mainComponent
        Main {
            core: real.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: styleMaker.blankStyleUrl(env.env("NAVORIN_SHOTS_DATA"))
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "settings/connections"
        }
    }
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
    // Scrolls the Settings page so that the item is on the screen (a tap elsewhere misses it).
    function inView(page, item) {
        tryVerify(function () { return !page.revealTimer.running })
        waitForRendering(page)   // the column places what just appeared
        var top = item.mapToItem(page.flick.contentItem, 0, 0).y
        if (top < page.flick.contentY || top + item.height > page.flick.contentY + page.flick.height)
            page.flick.contentY = Math.max(0, Math.min(top - page.flick.height / 2, page.flick.contentHeight - page.flick.height))
        waitForRendering(page)
    }
    function tap(item) {
        verify(item, "item to tap")
        waitForRendering(item)
        mouseClick(item, item.width / 2, item.height / 2)
    }
    function typeInto(field, text) {
        tap(field.box)
        tryVerify(function () { return field.input.activeFocus })
        field.input.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; i++) keyClick(text[i])
        compare(field.text, text)
    }
    function shot(w, name) {
        if (env.env("NAVORIN_SHOTS") !== "") grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/" + name)
    }

    function test_failingSources() {
        var gps = env.env("NAVORIN_E2E_GPS_PORT"), noise = env.env("NAVORIN_E2E_NOISE_PORT")
        var dir = env.env("NAVORIN_E2E_DIR")
        verify(gps !== "" && noise !== "" && dir !== "", "run by settings_connection_faults_test.py")
        real.open(dir + "/settings.db", dir + "/charts")
        var w = createTemporaryObject(mainComponent, test, { startSize: "800x480" })
        verify(w)
        var page = w.settingsPage
        var conn = page.connPage
        compare(page.section, "connections")
        tryVerify(function () { return w.core.settingsReady }, 10000)
        w.core.connectionAdd("127.0.0.1", Number(gps), "Masthead GPS", "")
        w.core.connectionAdd("127.0.0.1", Number(noise), "Old plotter", "")
        tryVerify(function () { return (w.core.connectionList || []).length === 4 }, 10000, "both sources listed")
        function cardOf(name) {
            var l = w.core.connectionList
            for (var i = 0; i < l.length; i++) if (l[i].name === name) return conn.cards.itemAt(i)
            return null
        }
        function statusOf(name) {
            var l = w.core.connectionList
            for (var i = 0; i < l.length; i++) if (l[i].name === name) return page.statusOf(l[i].id)
            return null
        }
        var gpsCard = cardOf("Masthead GPS"), noiseCard = cardOf("Old plotter")

        // While fixes come: bars and nine satellites.
        tryVerify(function () { var b = named(gpsCard, "signalBars"); return b && b.text === "9 satellites" }, 15000, "the fix's bars")
        shot(w, "e2e-connections-fix.png")
        // The GPS goes away: retrying, and neither bars nor satellites of its last fix.
        tryVerify(function () { var s = statusOf("Masthead GPS"); return s && s.status === "retrying" }, 30000, "the GPS is retried")
        compare(named(gpsCard, "signalBars"), null)
        verify(named(gpsCard, "note").text.indexOf("Trying again") > 0, named(gpsCard, "note").text)
        // Random bytes: the card says none of it can be read, never that data is received.
        var s = statusOf("Old plotter")
        compare(s.status, "unreadable")
        verify(named(noiseCard, "note").text.indexOf("Data arrives, but none of it can be read (") > 0, named(noiseCard, "note").text)
        inView(page, noiseCard)
        shot(w, "e2e-connections-failing.png")

        // As many connections as there can be, then one more by the page's own Add.
        for (var i = 0; i < 12; i++) w.core.connectionAdd("127.0.0.1", 9, "Spare " + (i + 1), "")
        tryVerify(function () { return w.core.connectionList.length === 16 }, 10000, "sixteen listed")
        tryVerify(function () { return conn.here === "Boat" }, 15000, "the core read the Wi-Fi names")
        inView(page, named(conn, "makeBoatNetwork"))
        tap(named(conn, "makeBoatNetwork"))
        tryVerify(function () { return conn.unlocked }, 10000, "the boat network is set")
        inView(page, named(conn, "addButton"))
        tap(named(conn, "addButton"))
        inView(page, conn.addPanel.addHost)
        typeInto(conn.addPanel.addHost, "127.0.0.1")
        inView(page, named(conn.addPanel, "addConfirm"))
        tap(named(conn.addPanel, "addConfirm"))
        tryVerify(function () { return w.core.settingsError === "That's as many connections as there can be." }, 10000)
        tryVerify(function () { return named(page, "settingsError") !== null })
        compare(named(page, "settingsError").text, "That's as many connections as there can be.")
        inView(page, named(page, "settingsError"))
        shot(w, "e2e-connections-full.png")
        // It belongs to the Connections section: not shown on Units.
        tap(all(page, function (i) { return i.text === "Units" && shown(i) })[0])
        tryCompare(page, "section", "units")
        waitForRendering(w.contentItem)
        compare(named(page, "settingsError"), null)
        page.flick.contentY = Math.max(0, page.flick.contentHeight - page.flick.height)
        waitForRendering(w.contentItem)
        shot(w, "e2e-units-after-refusal.png")
    }
}
