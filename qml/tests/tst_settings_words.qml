import QtQuick
import QtTest
import Navorin
import "../js/Settings.js" as S
import "harness.js" as H

// The Settings page's words for the core's states and its number forms, and its small
// controls: what a sailor reads on a card, a row or a button.
TestCase {
    id: test
    name: "SettingsWords"
    when: windowShown
    width: 400
    height: 300
    visible: true

    function test_statusWords_data() {
        return [
            { tag: "receiving, named NMEA 0183", c: { status: "receiving", data: ["position", "depth", "AIS"], rate: 12.4, bad_sentences: 0 }, want: "Receiving position, depth and AIS, 12 sentences a second" },
            { tag: "under one a second", c: { status: "receiving", data: [], rate: 0.4 }, want: "Receiving data" },
            { tag: "half rounds up", c: { status: "receiving", data: ["wind"], rate: 0.5 }, want: "Receiving wind, 1 sentence a second" },
            { tag: "Signal K", c: { status: "receiving", kind: "signalk", data: ["position"], rate: 1.4 }, want: "Receiving position, 1 update a second" },
            { tag: "NMEA 2000", c: { status: "receiving", nmea2000: true, data: ["depth"], rate: 30 }, want: "Receiving depth, 30 messages a second" },
            { tag: "damaged", c: { status: "receiving", data: ["depth"], rate: 2, bad_sentences: 3 }, want: "Receiving depth, 2 sentences a second (3 damaged)" },
            { tag: "retrying without a sentence", c: { status: "retrying" }, want: "Can't connect. Trying again…" },
            { tag: "retrying", c: { status: "retrying", last_error: "Nothing answers at 10.0.0.5." }, want: "Nothing answers at 10.0.0.5. Trying again…" },
            { tag: "waiting", c: { status: "waiting" }, want: "Waiting to connect to your boat network" },
            { tag: "refused", c: { status: "refused" }, want: "The Signal K server said no." },
            { tag: "certificate", c: { status: "cert_changed" }, want: "The Signal K server doesn't match the one first connected to." },
            { tag: "silent", c: { status: "silent" }, want: "Connected, but no data" },
            { tag: "unreadable", c: { status: "unreadable", bad_sentences: 29500000 }, want: "Data arrives, but none of it can be read (29500000 damaged)" },
            { tag: "connecting", c: { status: "connecting" }, want: "Connecting…" }
        ]
    }
    function test_statusWords(row) { compare(S.statusWords(row.c), row.want) }

    function test_entryNote_data() {
        var gw = { type: "nmea0183_tcp", host: "10.0.0.5", port: 10110, on: true, name: "" }
        var bc = { type: "nmea0183_udp", port: 10110, on: true, name: "" }
        return [
            { tag: "named gateway", e: Object.assign({}, gw, { name: "Mast" }), st: { status: "silent" }, want: "NMEA 0183 from 10.0.0.5, port 10110 · Connected, but no data" },
            { tag: "unnamed gateway", e: gw, st: { status: "silent" }, want: "From 10.0.0.5, port 10110 · Connected, but no data" },
            { tag: "off", e: Object.assign({}, gw, { on: false }), st: { status: "receiving" }, want: "From 10.0.0.5, port 10110 · Off" },
            { tag: "broadcast to everyone", e: bc, st: { status: "silent" }, want: "Broadcast to everyone, port 10110 · Connected, but no data" },
            { tag: "broadcast heard", e: bc, st: { status: "silent", address: "udp from 192.168.1.9" }, want: "Broadcast from 192.168.1.9, port 10110 · Connected, but no data" },
            { tag: "Signal K encrypted", e: { type: "signalk", host: "pi.local", port: 3000, on: true, name: "Pi" }, st: { status: "silent", encrypted: true }, want: "Signal K at pi.local, port 3000, encrypted · Connected, but no data" },
            { tag: "no status yet", e: gw, st: null, want: "Starting…" },
            { tag: "USB not plugged in", e: { type: "usb_gps", on: true }, st: null, want: "Not plugged in" },
            { tag: "USB off", e: { type: "usb_gps", on: false }, st: null, want: "Off" }
        ]
    }
    function test_entryNote(row) { compare(S.entryNote(row.e, row.st), row.want) }

    function test_usbDevicesTogether() {
        var list = [{ id: "usb_gps/ttyUSB1", label: "AIS", address: "/dev/ttyUSB1", status: "retrying" },
                    { id: "usb_gps/ttyACM0", label: "GPS", address: "/dev/ttyACM0", status: "receiving", data: ["position"], rate: 1 }]
        var st = S.statusOf(list, "usb_gps")
        compare(st.label, "GPS and AIS")
        compare(st.status, "receiving")
        compare(S.entryNote({ type: "usb_gps", on: true }, st), "/dev/ttyACM0 · Receiving position, 1 sentence a second\n/dev/ttyUSB1 · Can't connect. Trying again…")
    }

    function test_numberForms_data() {
        return [
            { tag: "M just below 1024", got: S.megabytes(1023.6), want: "1024 MB" },
            { tag: "M 1024", got: S.megabytes(1024), want: "1.0 GB" },
            { tag: "M 1536", got: S.megabytes(1536), want: "1.5 GB" },
            { tag: "M 0", got: S.megabytes(0), want: "0 MB" },
            { tag: "M missing", got: S.megabytes(null), want: "" },
            { tag: "D 59", got: S.duration(59), want: "59 s" },
            { tag: "D 60", got: S.duration(60), want: "1 min 0 s" },
            { tag: "D 3599", got: S.duration(3599), want: "59 min 59 s" },
            { tag: "D 3600", got: S.duration(3600), want: "1 h 0 min" },
            { tag: "D 90061", got: S.duration(90061), want: "25 h 1 min" },
            { tag: "no float noise", got: S.numberText(0.1 + 0.2), want: "0.3" },
            { tag: "list of three", got: S.listWords(["a", "b", "c"]), want: "a, b and c" },
            { tag: "list of none", got: S.listWords([]), want: "" },
            { tag: "zone with two slashes", got: S.zoneLabel("America/Argentina/Buenos_Aires", "America"), want: "Argentina, Buenos Aires" },
            { tag: "regions", got: S.regionsOf(["UTC", "Europe/Paris", "America/Chicago", "Europe/Oslo"]).join(","), want: "Europe,America" }
        ]
    }
    function test_numberForms(row) { compare(row.got, row.want) }

    function test_wifiNote_data() {
        var n = { ssid: "A", secure: true, supported: true, saved: false, in_use: false, security: "WPA2" }
        return [
            { tag: "joining even in use", n: Object.assign({}, n, { in_use: true }), joining: "A", want: "Joining…" },
            { tag: "in use", n: Object.assign({}, n, { in_use: true }), joining: null, want: "Connected" },
            { tag: "802.1X", n: Object.assign({}, n, { supported: false, security: "WPA2 802.1X" }), joining: null, want: "Needs a user name as well: not supported yet" },
            { tag: "WEP", n: Object.assign({}, n, { supported: false, security: "WEP" }), joining: null, want: "Uses old, unsafe security (WEP): can't be joined" },
            { tag: "saved", n: Object.assign({}, n, { saved: true }), joining: null, want: "Saved" },
            { tag: "secure", n: n, joining: null, want: "" },
            { tag: "open", n: Object.assign({}, n, { secure: false, security: "" }), joining: null, want: "Open network, no password" }
        ]
    }
    function test_wifiNote(row) { compare(S.wifiNote(row.n, row.joining), row.want) }

    Component { id: roundButton; SettingRoundButton { width: 52; height: 52 } }
    Component { id: signalBars; SignalBars {} }
    Component { id: wifiBars; SettingWifiBars {} }
    Component { id: input; SettingLabelledInput { width: 200 } }

    // Held: a step at 450 ms, then every 90 ms, and none on release; a short press is one step.
    function test_roundButtonRepeats() {
        var b = createTemporaryObject(roundButton, test, { autoRepeat: true })
        var steps = 0
        b.clicked.connect(function () { steps++ })
        mousePress(b, 26, 26)
        tryVerify(function () { return b.holdTimer.running }, 1000, "holding starts the repeat")
        compare(b.holdTimer.interval, 450)
        verify(H.fire(b.holdTimer))
        compare(b.holdTimer.interval, 90)
        for (var i = 0; i < 6; i++) verify(H.fire(b.holdTimer))
        mouseRelease(b, 26, 26)
        compare(steps, 7, "held for a second: 450, 540, … 990 ms, nothing on release")
        compare(b.holdTimer.running, false)
        mouseClick(b, 26, 26)
        compare(steps, 8, "the next short press is one step")
        var plain = createTemporaryObject(roundButton, test, { autoRepeat: false })
        mousePress(plain, 26, 26)
        compare(plain.holdTimer.running, false, "no repeat without autoRepeat")
        mouseRelease(plain, 26, 26)
    }

    function test_signalBars_data() {
        return [
            { tag: "none", level: "none", sats: 9, text: "No GPS fix", lit: 0 },
            { tag: "weak", level: "weak", sats: undefined, text: "Weak GPS signal", lit: 1 },
            { tag: "good without satellites", level: "good", sats: undefined, text: "GPS fix", lit: 3 },
            { tag: "fair one", level: "fair", sats: 1, text: "1 satellite", lit: 2 },
            { tag: "good zero", level: "good", sats: 0, text: "0 satellites", lit: 3 },
            { tag: "unknown level", level: "", sats: undefined, text: "GPS fix", lit: 0 }
        ]
    }
    function test_signalBars(row) {
        var s = createTemporaryObject(signalBars, test, { level: row.level, satellites: row.sats })
        compare(s.text, row.text)
        compare(s.lit, row.lit)
    }

    function test_wifiBars_data() {
        return [[0, 0], [1, 1], [24, 1], [25, 2], [49, 2], [50, 3], [74, 3], [75, 4], [100, 4]].map(function (r) {
            return { tag: "strength " + r[0], strength: r[0], lit: r[1] }
        })
    }
    function test_wifiBars(row) { compare(createTemporaryObject(wifiBars, test, { strength: row.strength }).lit, row.lit) }

    // A port field commits only 1 to 65535 on Enter; commit() sends the trimmed text whatever it is.
    function test_portField_data() {
        return [
            { tag: "zero", text: "0", committed: false },
            { tag: "too high", text: "65536", committed: false },
            { tag: "empty", text: "", committed: false },
            { tag: "a port", text: "8080", committed: true }
        ]
    }
    function test_portField(row) {
        var f = createTemporaryObject(input, test, { number: true })
        var got = []
        f.done.connect(function (t) { got.push(t) })
        f.input.forceActiveFocus()
        f.text = row.text
        keyClick(Qt.Key_Return)
        compare(got.length, row.committed ? 1 : 0)
        if (row.committed) compare(got[0], row.text)
        f.text = "  x "
        f.commit()
        compare(got[got.length - 1], "x")
    }
}
