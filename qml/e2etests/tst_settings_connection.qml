import QtQuick
import QtTest
import Navorin
import NavorinTest

// The real window over the real core: a TCP NMEA 0183 gateway added on the Settings page, by
// taps and typing, to a replayed log on 127.0.0.1, and then the chart page shows the boat and
// the AIS ships. Run by settings_connection_test.py, which starts the gateway and tells its
// port in NAVORIN_E2E_PORT and a private folder in NAVORIN_E2E_DIR.
TestCase {
    id: test
    name: "SettingsConnectionEndToEnd"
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

    function test_addGatewayOnThePage() {
        var port = env.env("NAVORIN_E2E_PORT")
        var dir = env.env("NAVORIN_E2E_DIR")
        verify(port !== "" && dir !== "", "run by settings_connection_test.py")
        real.open(dir + "/settings.db", dir + "/charts")
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        var page = w.settingsPage
        var conn = page.connPage
        compare(w.page, "settings")
        compare(page.section, "connections")

        // The stand-in nmcli says this device is on the Wi-Fi "Boat": no boat network yet.
        tryVerify(function () { return conn.here === "Boat" }, 15000, "the core read the Wi-Fi names")
        compare(named(conn, "boxTitle").text, "No boat network yet")
        tap(named(conn, "makeBoatNetwork"))
        tryVerify(function () { return conn.unlocked }, 10000, "the boat network is set")

        tap(named(conn, "addButton"))
        var panel = conn.addPanel
        verify(panel.visible)
        typeInto(panel.addHost, "127.0.0.1")
        typeInto(panel.addPort, port)
        typeInto(panel.addName, "Nav station")
        tap(named(panel, "addConfirm"))
        tryVerify(function () {
            var l = w.core.connectionList || []
            return l.some(function (e) { return e.type === "nmea0183_tcp" && e.host === "127.0.0.1" && e.port === Number(port) })
        }, 10000, "the core lists the new gateway")
        var entry = w.core.connectionList.filter(function (e) { return e.type === "nmea0183_tcp" })[0]
        compare(entry.name, "Nav station")
        compare(entry.on, true)
        tryVerify(function () { var s = page.statusOf(entry.id); return s && s.status === "receiving" }, 20000, "the gateway is read")
        var card = conn.cards.itemAt(w.core.connectionList.indexOf(entry) >= 0 ? w.core.connectionList.map(function (e) { return e.id }).indexOf(entry.id) : 0)
        tryVerify(function () { return named(card, "note").text.indexOf("NMEA 0183 from 127.0.0.1, port " + port + " · Receiving ") === 0 }, 10000)
        // The kinds of data grow as the log's sentences arrive.
        tryVerify(function () { return named(card, "note").text.indexOf("AIS") > 0 }, 10000, "the card says AIS is received")
        if (env.env("NAVORIN_SHOTS") !== "") grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/e2e-settings-connections.png")

        // The chart page: the boat where the log puts it, and the ships the log's AIS sends.
        tap(named(w.contentItem, "rail-chart") || all(w.contentItem, function (i) { return i.text === "Chart" && shown(i) })[0])
        compare(w.page, "chart")
        tryVerify(function () { return w.core.hasPosition }, 10000)
        var overlay = all(w.chartView, function (i) { return i.boatArrow !== undefined })[0]
        tryVerify(function () { return overlay.visible && (overlay.boatArrow.visible || overlay.boatCircle.visible) }, 10000, "the boat is drawn")
        tryVerify(function () { return JSON.parse(w.chartView.styleObjects.aisSource.currentData() || "{\"features\":[]}").features.length > 0 }, 10000, "the AIS ships are on the map")
        verify(w.core.shipList.length > 0)
        if (env.env("NAVORIN_SHOTS") === "") return
        // For the picture: the log's ships are on the Rhine, 260 km from the boat on the
        // IJsselmeer; the map is drawn out to hold both.
        var ship = w.core.shipList[0].position
        w.chartView.following = false
        w.map.easeTo({ center: [(ship.lat + w.core.latitude) / 2, (ship.lon + w.core.longitude) / 2], zoom: 6.6 }, { duration: 0 })
        wait(1500)   // the map's pictures settle; nothing is decided by this wait
        grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/e2e-chart.png")
        w.map.easeTo({ center: [ship.lat, ship.lon], zoom: 13 }, { duration: 0 })
        wait(1500)
        grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/e2e-chart-ships.png")
    }
}
