.pragma library
.import "DashLayout.js" as L

// Time zones of the sky tiles: a tile's zone is "" (this device's), "boat" (the sky's zone
// where the boat is), "utc" or a zone name. A NaN offset stands for this device's own zone, and
// every function then leaves the work to the device's own date functions.

function two(n) { return n < 10 ? "0" + n : "" + n }
function has(sky) { return !!sky && sky.at !== undefined && sky.at !== null }

// ask(name, ms) is the core's zoneOffset: {valid, offset_s}.
function offsetAt(zone, unix, sky, ask) {
    if (zone === undefined || zone === null || zone === "") return NaN
    if (zone === "utc") return 0
    var name = zone === "boat" ? (has(sky) && sky.zone ? String(sky.zone) : "") : String(zone)
    if (name === "" || !ask || !isFinite(unix)) return NaN
    var r = ask(name, unix * 1000)
    return r && r.valid && typeof r.offset_s === "number" ? r.offset_s : NaN
}

function dayWith(off, at) {
    if (isNaN(off)) {
        var d = new Date(at * 1000)
        return [new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() / 1000,
                new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime() / 1000]
    }
    var start = Math.floor((at + off) / 86400) * 86400 - off
    return [start, start + 86400]
}

var DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
function dayNameWith(off, unix) {
    if (isNaN(off)) return Qt.formatDate(new Date(unix * 1000), "ddd d")
    var u = new Date((unix + off) * 1000)
    return DAYS[u.getUTCDay()] + " " + u.getUTCDate()
}

// The time of day in a zone; hm(h, m) writes hours and minutes, local(unix) the device's time.
function timeWith(off, unix, hm, local) {
    if (unix === null || unix === undefined || isNaN(unix)) return "--"
    if (isNaN(off)) return local(unix)
    var u = new Date((unix + off) * 1000)
    return hm(u.getUTCHours(), u.getUTCMinutes())
}

function utcText(offset) {
    var m = Math.round(offset / 60), a = Math.abs(m)
    if (m === 0) return "UTC"
    var s = "UTC" + (m > 0 ? "+" : "\u2212") + Math.floor(a / 60)
    if (a % 60 !== 0) s += ":" + two(a % 60)
    return s
}

// What a time in this device's zone adds to say so, when the boat's zone keeps another time then:
// the device's offset ("UTC", "UTC+1"); empty while the boat's zone is not known or agrees.
function deviceMark(unix, sky, ask) {
    if (unix === null || unix === undefined || !isFinite(unix)) return ""
    var boat = offsetAt("boat", unix, sky, ask)
    if (isNaN(boat)) return ""
    var own = -new Date(unix * 1000).getTimezoneOffset() * 60
    return Math.round(boat / 60) === Math.round(own / 60) ? "" : utcText(own)
}
function marked(text, mark) { return mark === "" || text === "" || text === "--" ? text : text + " " + mark }

function zoneCity(zone) {
    var parts = String(zone === undefined || zone === null ? "" : zone).split("/")
    return parts[parts.length - 1].replace(/_/g, " ")
}

function zoneLineWith(zone, off) {
    if (zone === undefined || zone === null || zone === "") return ""
    if (zone === "utc") return "Times in UTC"
    if (isNaN(off)) return zone === "boat" ? "This device's time (no GPS)" : ""
    return (zone === "boat" ? "Boat" : zoneCity(zone)) + " time " + utcText(off)
}

// The names listed for what is typed: spaces as "_", any case, anywhere in the name.
function zoneRows(list, search) {
    var q = String(search || "").trim().toLowerCase().replace(/ /g, "_")
    var all = list || []
    if (q === "") return all.slice()
    return all.filter(function (n) { return String(n).toLowerCase().indexOf(q) >= 0 })
}

// The day of the sky in a zone and the sun's heights over it.
function sunDayWith(sky, day) {
    if (!has(sky)) return { day: [NaN, NaN], samples: [] }
    return { day: day, samples: L.sunPathIn(sky.sun_path, sky.sun_path_from, sky.sun_path_step_s, day[0], day[1]) }
}

// The sooner of the next full and new moon, full on a tie; null when neither is known.
function nextMoon(moon) {
    if (!moon) return null
    var f = typeof moon.next_full === "number" && isFinite(moon.next_full) ? moon.next_full : Infinity
    var n = typeof moon.next_new === "number" && isFinite(moon.next_new) ? moon.next_new : Infinity
    if (!isFinite(f) && !isFinite(n)) return null
    return f <= n ? { full: true, unix: f } : { full: false, unix: n }
}
