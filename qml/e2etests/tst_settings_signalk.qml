import QtQuick
import QtTest
import Navorin
import NavorinTest

// The real window over the real core and a real signalk-server on 127.0.0.1 with security on:
// a Signal K server added on the Settings page, its access request approved on the server,
// then its certificate replaced and trusted again on the page. Run by settings_signalk_test.py,
// which reads the lines "E2E approve" and "E2E new certificate" this test logs and acts on them.
TestCase {
    id: test
    name: "SettingsSignalKEndToEnd"
    when: windowShown

    RealCore { id: real }
    ScriptedFeed { id: env }
    TestStyles { id: styleMaker }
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
    function shot(w, name) {
        if (env.env("NAVORIN_SHOTS") !== "") grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/" + name + ".png")
    }

    function test_signalKAccessAndCertificate() {
        var port = env.env("NAVORIN_E2E_PORT")
        var dir = env.env("NAVORIN_E2E_DIR")
        verify(port !== "" && dir !== "", "run by settings_signalk_test.py")
        real.open(dir + "/settings.db", dir + "/charts")
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        var page = w.settingsPage
        var conn = page.connPage
        tryVerify(function () { return conn.unlocked }, 15000, "on no Wi-Fi, the section is open")

        tap(named(conn, "addButton"))
        var panel = conn.addPanel
        tap(named(panel, "kind-signalk"))
        compare(panel.addPort.text, "3000")
        typeInto(panel.addHost, "127.0.0.1")
        typeInto(panel.addPort, port)
        tap(named(panel, "addConfirm"))
        var entry = null
        tryVerify(function () {
            entry = (w.core.connectionList || []).filter(function (e) { return e.type === "signalk" })[0] || null
            return entry !== null
        }, 10000, "the core lists the Signal K server")
        function card() {
            var l = w.core.connectionList
            for (var i = 0; i < l.length; i++) if (l[i].id === entry.id) return conn.cards.itemAt(i)
            return null
        }
        function st() { return page.statusOf(entry.id) || {} }

        // The access request: the card waits for approval and says which device to approve.
        tryVerify(function () { return st().status === "waiting" && typeof w.core.connectionList.filter(function (e) { return e.id === entry.id })[0].device_code === "string" }, 30000,
                  "the server asks for approval")
        entry = w.core.connectionList.filter(function (e) { return e.id === entry.id })[0]
        var note = named(card(), "note").text
        verify(note.indexOf("Identifier starts " + entry.device_code) > 0, note)
        // Grey while it waits, standing out from the card.
        var light = named(card(), "light").color
        verify(light.hslSaturation < 0.2 && Theme.contrast(light, card().color) >= 3, String(light))
        tap(named(card(), "title"))
        verify(all(card(), function (i) { return typeof i.text === "string" && i.text.indexOf("Identifier starts " + entry.device_code + ".") > 0 && shown(i) }).length > 0,
               "the open card names the device code")
        shot(w, "e2e-signalk-waiting")
        tap(named(card(), "cancel"))
        console.log("E2E approve")
        tryVerify(function () { return st().status === "receiving" }, 40000, "approved, the stream is read")
        tryVerify(function () { return w.core.connectionList.filter(function (e) { return e.id === entry.id })[0].approved === true }, 10000)
        verify(st().encrypted === true, "the server's redirect led to TLS")
        tryVerify(function () { return named(card(), "note").text.indexOf("Signal K") >= 0 || named(card(), "note").text.indexOf(", encrypted · Receiving") > 0 }, 10000)
        shot(w, "e2e-signalk-receiving")

        // The certificate question: the server comes back with a new self-signed certificate.
        console.log("E2E new certificate")
        tryVerify(function () { return st().status === "cert_changed" }, 60000, "the changed certificate is asked about")
        var fingerprintShown = st().detail
        verify(/SHA-256 [0-9a-fA-F:]+$/.test(fingerprintShown), fingerprintShown)
        tap(named(card(), "details"))
        compare(named(card(), "details").text, "Details: " + fingerprintShown)
        shot(w, "e2e-signalk-certificate")
        tap(named(card(), "trustIt"))
        tryVerify(function () { return st().status === "receiving" }, 30000, "trusted, the stream is read again")
        shot(w, "e2e-signalk-trusted")
    }
}
