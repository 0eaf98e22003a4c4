import QtQuick
import QtTest
import Navorin
import NavorinTest

// The Wi-Fi section in the real window over the real core and a stand-in nmcli: a network
// that needs a password is joined from the page; the first password is refused, the second
// works. Run by settings_wifi_test.py, which checks where the password went.
TestCase {
    id: test
    name: "SettingsWifiEndToEnd"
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
    function rowOf(page, ssid) {
        var m = page.wifiPage.networkModel
        for (var i = 0; i < m.count; i++) if (m.get(i).ssid === ssid) return named(page.wifiPage, "network-" + i)
        return null
    }
    // Nothing the page or the core shows carries the password.
    function noPassword(w, secret) {
        var c = w.core
        var texts = [JSON.stringify(c.wifi), JSON.stringify(c.settings), c.notice, c.settingsError, JSON.stringify(c.connectionList),
                     JSON.stringify(c.network), JSON.stringify(c.connections)]
        texts.forEach(function (t) { verify(String(t).indexOf(secret) < 0, "no password in " + String(t).slice(0, 80)) })
        compare(all(w.contentItem, function (i) { return typeof i.text === "string" && i.text.indexOf(secret) >= 0 }).length, 0)
    }
    function typePassword(page, text) {
        var panel = page.joinPanel
        tryVerify(function () { return panel.password.activeFocus })
        for (var i = 0; i < text.length; i++) keyClick(text[i])
        compare(panel.password.text, text)
        tryVerify(function () { return named(panel, "joinButton") !== null }, 10000, "the join button")
        tap(named(panel, "joinButton"))
        compare(panel.password.text, "", "the field is emptied once the password is sent")
        tryCompare(page, "joinSsid", "")
    }

    function test_joinWithAPassword() {
        var secret = env.env("NAVORIN_E2E_PASSWORD")
        var dir = env.env("NAVORIN_E2E_DIR")
        verify(secret !== "" && dir !== "", "run by settings_wifi_test.py")
        real.open(dir + "/settings.db", dir + "/charts")
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        var page = w.settingsPage
        tryVerify(function () { return page.hasWifi }, 15000, "the core found the Wi-Fi device")
        tap(named(page.list, "section-wifi"))
        tryVerify(function () { return rowOf(page, "Marina") !== null }, 15000, "the networks nearby are listed")

        tap(rowOf(page, "Marina"))
        compare(page.joinSsid, "Marina")
        typePassword(page, secret)
        tryVerify(function () { return !!w.core.wifi.error }, 20000, "the refusal comes back")
        compare(w.core.wifi.error, "Couldn't join “Marina”. The password wasn't accepted. Check it and try again.")
        compare(named(page.wifiPage, "errorLine").text, w.core.wifi.error)
        noPassword(w, secret)
        if (env.env("NAVORIN_SHOTS") !== "") grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/e2e-wifi-refused.png")

        // Again, with a fresh and empty panel; this time the network takes it. On a busy machine
        // the list may still be redrawing after the refusal.
        tryVerify(function () { return rowOf(page, "Marina") !== null }, 15000, "the network is listed again")
        tap(rowOf(page, "Marina"))
        compare(page.joinPanel.password.text, "")
        typePassword(page, secret)
        tryVerify(function () { return w.core.wifi.connected === "Marina" && !w.core.wifi.joining }, 20000, "joined")
        tryVerify(function () { return named(page.wifiPage, "statusLine").text === "Connected to Marina" }, 10000)
        noPassword(w, secret)
        if (env.env("NAVORIN_SHOTS") !== "") grabImage(w.contentItem).save(env.env("NAVORIN_SHOTS") + "/e2e-wifi-joined.png")
    }
}
