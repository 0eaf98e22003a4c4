.pragma library
// The Settings page's words for states the core publishes, and its small number forms.

// Asks the Settings page holding the item to scroll it into view.
function revealUp(item) {
    for (var p = item; p; p = p.parent) {
        if (p.isSettingsPage === true) { p.reveal(item); return }
    }
}

// A number as text without binary noise (0.1 + 0.2 reads 0.3).
function clean(v) { return parseFloat(Number(v).toPrecision(12)) }
function numberText(v) { return String(clean(v)) }

function listWords(items) {
    if (!items || items.length === 0) return ""
    if (items.length === 1) return String(items[0])
    return items.slice(0, -1).join(", ") + " and " + items[items.length - 1]
}

// Rounded to the nearest whole number, halves up.
function R(x) { return Math.floor(Number(x) + 0.5) }

function statusWords(c) {
    if (!c) return ""
    var err = c.last_error
    switch (c.status) {
    case "receiving": {
        var what = Array.isArray(c.data) && c.data.length > 0 ? listWords(c.data) : "data"
        var n = R(c.rate || 0)
        var rate = ""
        if (n >= 1) {
            var one = n === 1
            var unit = c.kind === "signalk" ? (one ? " update a second" : " updates a second")
                     : c.nmea2000 === true ? (one ? " message a second" : " messages a second")
                     : (one ? " sentence a second" : " sentences a second")
            rate = ", " + n + unit
        }
        var bad = c.bad_sentences ? " (" + c.bad_sentences + " damaged)" : ""
        return "Receiving " + what + rate + bad
    }
    case "silent": return "Connected, but no data"
    case "unreadable": return "Data arrives, but none of it can be read" + (c.bad_sentences ? " (" + c.bad_sentences + " damaged)" : "")
    case "retrying": return (err ? err : "Can't connect.") + " Trying again…"
    case "waiting": return err ? err : "Waiting to connect to your boat network"
    case "refused": return err ? err : "The Signal K server said no."
    case "cert_changed": return err ? err : "The Signal K server doesn't match the one first connected to."
    default: return "Connecting…"
    }
}

function endsWith(s, tail) { return typeof s === "string" && s.length >= tail.length && s.slice(-tail.length) === tail }
function isNetworkType(t) { return endsWith(t, "_tcp") || endsWith(t, "_udp") || t === "signalk" }
function hasHostType(t) { return endsWith(t, "_tcp") || t === "signalk" }

// The combined status of the USB receivers, or the one device's own.
function usbStatus(list) {
    var devs = (list || []).filter(function (s) { return typeof s.id === "string" && s.id.indexOf("usb_gps/") === 0 })
    devs.sort(function (a, b) { var x = String(a.address), y = String(b.address); return x < y ? -1 : x > y ? 1 : 0 })
    if (devs.length === 0) return null
    if (devs.length === 1) return devs[0]
    var status = devs[0].status
    var order = ["receiving", "unreadable", "silent", "connecting", "retrying", "waiting"]
    for (var i = 0; i < order.length; i++) {
        if (devs.some(function (d) { return d.status === order[i] })) { status = order[i]; break }
    }
    var signal = null
    for (var j = 0; j < devs.length; j++) if (devs[j].signal) { signal = devs[j].signal; break }
    return { id: "usb_gps", kind: devs[0].kind, label: devs.map(function (d) { return d.label }).join(" and "),
             status: status, signal: signal, devices: devs }
}

function statusOf(list, id) {
    if (id === "usb_gps") return usbStatus(list)
    var l = list || []
    for (var i = 0; i < l.length; i++) if (l[i].id === id) return l[i]
    return null
}

function entryNote(e, st) {
    var named = typeof e.name === "string" && e.name.trim() !== ""
    var protocol = (st && st.nmea2000 === true) || (typeof e.type === "string" && e.type.indexOf("nmea2000") === 0) ? "NMEA 2000" : "NMEA 0183"
    var where = ""
    if (endsWith(e.type, "_tcp")) {
        where = (named ? protocol + " from " : "From ") + e.host + ", port " + e.port
    } else if (e.type === "signalk") {
        where = (named ? "Signal K at " : "") + e.host + ", port " + e.port
        if (st && st.encrypted === true) where += ", encrypted"
    } else if (endsWith(e.type, "_udp")) {
        var addr = st && st.address ? String(st.address).replace(/^udp from /, "") : ""
        var sender = addr !== "" ? " from " + addr : " to everyone"
        where = (named ? protocol + " broadcast" : "Broadcast") + sender + ", port " + e.port
    } else {
        where = st && st.address ? String(st.address) : ""
    }
    if (e.on !== true) return where !== "" ? where + " · Off" : "Off"
    if (!st) return e.type === "usb_gps" ? "Not plugged in" : "Starting…"
    if (st.devices) return st.devices.map(function (d) { return d.address + " · " + statusWords(d) }).join("\n")
    var words = statusWords(st)
    return where !== "" ? where + " · " + words : words
}

function megabytes(mb) {
    if (mb === undefined || mb === null) return ""
    if (mb >= 1024) return (mb / 1024).toFixed(1) + " GB"
    return R(mb) + " MB"
}
function duration(s) {
    var h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60)
    if (h > 0) return h + " h " + m + " min"
    if (m > 0) return m + " min " + (s % 60) + " s"
    return s + " s"
}

function wifiNote(n, joining) {
    if (joining !== undefined && joining !== null && joining === n.ssid) return "Joining…"
    if (n.in_use) return "Connected"
    if (!n.supported && String(n.security || "").indexOf("802.1X") >= 0) return "Needs a user name as well: not supported yet"
    if (!n.supported) return "Uses old, unsafe security (WEP): can't be joined"
    if (n.saved) return "Saved"
    if (n.secure) return ""
    return "Open network, no password"
}

function regionsOf(all) {
    var seen = {}, out = []
    for (var i = 0; i < (all || []).length; i++) {
        var id = String(all[i]), at = id.indexOf("/")
        if (at < 0) continue
        var r = id.slice(0, at)
        if (!seen[r]) { seen[r] = true; out.push(r) }
    }
    return out
}
function zoneLabel(id, region) {
    return id.slice(region.length + 1).split("_").join(" ").split("/").join(", ")
}
