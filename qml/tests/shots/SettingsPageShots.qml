import QtQuick
import QtTest
import Navorin
import NavorinTest

// Pictures of every section of the Settings page over a scripted state, day and night. Not
// part of the test run: run as
//   NAVORIN_SHOTS=<dir> NAVORIN_SHOTS_DATA=<dir> navorin_qml_test -input qml/tests/shots/SettingsPageShots.qml
TestCase {
    id: test
    name: "SettingsPageShots"
    when: windowShown

    ScriptedFeed { id: feed }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: testChartStyles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: ""
            bench: false
            benchMode: "panzoom"
            scripted: true
            startPage: "settings"
            buildInfo: ({ version: "0.9.0", commit: "5542c06a", commitDate: "2026-12-27", qt: "6.4.2", platform: "offscreen",
                          os: "Debian GNU/Linux 12", settingsFile: "/home/sailor/.local/share/navorin/settings.db",
                          chartsFolder: "/home/sailor/.local/share/navorin/charts", dataFolder: "/home/sailor/.local/share/navorin" })
        }
    }
    function doc(palette) {
        var values = {}
        JSON.parse(feed.coreSchema()).settings.forEach(function (d) { values[d.key] = d["default"] })
        values["display.palette"] = palette
        values["boat.safety_depth"] = 2.5
        values["boat.mast_height"] = 14.5
        return {
            settings: { ready: true, values: values, last_error: "" },
            connection_list: [
                { id: "c1", type: "nmea0183_tcp", label: "Masthead gateway", name: "Masthead gateway", host: "192.168.1.100", port: 10110, on: true },
                { id: "c2", type: "signalk", label: "Signal K server", name: "", host: "openplotter.local", port: 3000, on: true, client_id: "5f1c9e2a-1", device_code: "5f1c9e2a", approved: false },
                { id: "c3", type: "nmea2000_udp", label: "NMEA 2000 gateway", name: "", port: 1457, on: false },
                { id: "usb_gps", type: "usb_gps", label: "USB GPS or AIS receiver", on: true },
                { id: "gpsd", type: "gpsd", label: "gpsd", on: true }
            ],
            network: { wifi: ["Sea Breeze"], boat_wifi: "Sea Breeze", trusted: true },
            connections: [
                { id: "c1", kind: "network", label: "Masthead gateway", address: "192.168.1.100:10110", status: "receiving", data: ["position", "depth", "wind", "AIS"], rate: 14.2, bad_sentences: 2, signal: { level: "good", satellites: 9 } },
                { id: "c2", kind: "signalk", label: "Signal K server", address: "openplotter.local:3000", status: "cert_changed", last_error: "The Signal K server at openplotter.local doesn't match the one Tidelark first connected to, so reading from it has stopped. If the server was reinstalled or set up again, tap Trust it.", detail: "new certificate SHA-256 3A:7F:11:C2:98:0B:5E:44" },
                { id: "usb_gps/ttyACM0", kind: "usb_gps", label: "u-blox GNSS receiver", address: "/dev/ttyACM0", status: "receiving", data: ["position"], rate: 1, signal: { level: "fair", satellites: 6 } }
            ],
            wifi: { device: "wlan0", enabled: true, connected: "Sea Breeze", scanning: false, joining: null,
                    error: "Couldn't join “Marina Guest”. The password wasn't accepted. Check it and try again.", detail: "Error: Connection activation failed: Secrets were required, but not provided.",
                    networks: [
                        { ssid: "Sea Breeze", signal: 86, security: "WPA2", secure: true, supported: true, saved: true, in_use: true },
                        { ssid: "Marina Guest", signal: 61, security: "WPA2", secure: true, supported: true, saved: false, in_use: false },
                        { ssid: "Harbour Cafe", signal: 40, security: "", secure: false, supported: true, saved: false, in_use: false },
                        { ssid: "Office 802.1X", signal: 22, security: "WPA2 802.1X", secure: true, supported: false, saved: false, in_use: false }] },
            time_zone: { zone: "America/New_York", name: "Eastern (Boston, Miami)", error: null, detail: null },
            system: { device: "Raspberry Pi 5 Model B", os: "Debian GNU/Linux 12", cpus: 4, cpu_app: 12.4, cpu_all: 31.7, temperature_c: 52.3,
                      throttled: null, memory_app_mb: 312.5, memory_used_mb: 1480, memory_total_mb: 8064, disk_free_mb: 40960, running_s: 5432,
                      chart_format: 52, tide_data: "2026-11-02" },
            charts: { chartset: "", installed_count: 0, installed_size: 0 }
        }
    }
    function test_shots_data() {
        var rows = []
        ;["boat", "connections", "wifi", "time", "display", "units", "alarms", "about"].forEach(function (s) {
            ;["day", "night"].forEach(function (p) { rows.push({ tag: s + "-" + p, section: s, palette: p }) })
        })
        return rows
    }
    function test_shots(row) {
        feed.setTimeZones(JSON.stringify({ all: ["America/Anchorage", "America/Chicago", "America/New_York", "Europe/London", "Pacific/Honolulu"],
                                           common: [{ zone: "America/Anchorage", name: "Alaska (Anchorage)" }, { zone: "America/Chicago", name: "Central (Chicago, New Orleans)" },
                                                    { zone: "America/New_York", name: "Eastern (Boston, Miami)" }] }))
        feed.setState(JSON.stringify(doc(row.palette)))
        feed.poll()
        var w = createTemporaryObject(mainComponent, test, { startSize: "1280x800" })
        verify(w)
        tryCompare(w.contentItem, "width", 1280)
        w.settingsPage.section = row.section
        if (row.section === "boat") w.settingsPage.showAdvanced = true
        if (row.section === "connections") w.settingsPage.connPage.openCard(w.core.connectionList[1])
        if (row.section === "about") w.settingsPage.aboutPage.openLicence("MIT.txt")
        wait(600)
        grabImage(w.contentItem).save(shotsDir + "/settings-" + row.tag + ".png")
        if (row.section === "wifi") {
            w.settingsPage.joinSsid = "Marina Guest"
            wait(300)
            grabImage(w.contentItem).save(shotsDir + "/settings-wifi-join-" + row.palette + ".png")
        }
    }
}
