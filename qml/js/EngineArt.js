.pragma library
// The figures behind the engine and battery tiles: each engine part's scale, zones and danger
// rule in the SI units the boat sends, the names of unnamed engines and banks, and a bank's
// rough time left. Pure functions and constant tables only.

var C0 = 273.15
var BAR = 100000
var LITRE_H = 0.001 / 3600

var PARTS = [
    { id: "revolutions", label: "RPM", lo: 0, hi: null, danger: "redline" },
    { id: "temperature", label: "Temp", lo: C0 + 40, hi: C0 + 120, normal: [C0 + 70, C0 + 95], danger: [C0 + 103, C0 + 120] },
    { id: "oilPressure", label: "Oil", lo: 0, hi: 7 * BAR, normal: [2 * BAR, 5 * BAR], danger: [0, 1 * BAR], whileRunning: true },
    { id: "alternatorVoltage", label: "Alternator", lo: 10, hi: 16, normal: [13.5, 14.8], danger: [10, 13], whileRunning: true },
    { id: "engineLoad", label: "Load", lo: 0, hi: 1, danger: [0.9, 1] },
    { id: "fuel.rate", label: "Fuel", lo: 0, hi: 30 * LITRE_H },
    { id: "oilTemperature", label: "Oil temp", lo: C0 + 40, hi: C0 + 150, normal: [C0 + 80, C0 + 120], danger: [C0 + 130, C0 + 150] },
    { id: "exhaustTemperature", label: "Exhaust", lo: C0, hi: C0 + 700, danger: [C0 + 550, C0 + 700] },
    { id: "runTime", label: "Hours" },
    { id: "transmission.gear", label: "Gear" }
]
for (var fi = 0; fi < PARTS.length; ++fi) Object.freeze(PARTS[fi])
Object.freeze(PARTS)

var DEFAULT_PARTS = Object.freeze(["revolutions", "temperature", "oilPressure"])

function isNum(v) { return typeof v === "number" && !isNaN(v) }

function part(id) {
    for (var i = 0; i < PARTS.length; ++i) if (PARTS[i].id === id) return PARTS[i]
    return null
}

function defaultRedline(engineId) {
    return String(engineId).toLowerCase().indexOf("gen") >= 0 ? 2000 : 3600
}

function row(partId, v, redlineRpm, running) {
    var out = { fraction: -1, zones: [], danger: false }
    var p = part(partId)
    if (!p || p.lo === undefined) return out
    var lo = p.lo
    var r = isNum(redlineRpm) && redlineRpm !== 0 ? redlineRpm : 3600
    var red = Math.max(1, r) / 60
    var high = p.danger === "redline" ? red * 1.15 : p.hi
    var place = function (x) { return Math.max(0, Math.min(1, (x - lo) / (high - lo))) }
    var zone = p.danger === "redline" ? [red, high] : (p.danger || null)
    if (p.normal) out.zones.push({ from: place(p.normal[0]), to: place(p.normal[1]), kind: "normal" })
    if (zone) out.zones.push({ from: place(zone[0]), to: place(zone[1]), kind: "danger" })
    if (!isNum(v)) return out
    out.fraction = place(v)
    if (zone && (!p.whileRunning || running === true))
        out.danger = zone[0] <= lo ? v < zone[1] : v >= zone[0]
    return out
}

function idsUnder(paths, prefix) {
    var out = []
    var list = paths || []
    for (var i = 0; i < list.length; ++i) {
        var s = String(list[i])
        if (s.indexOf(prefix) !== 0) continue
        var rest = s.substring(prefix.length)
        var dot = rest.indexOf(".")
        var id = dot >= 0 ? rest.substring(0, dot) : rest
        if (id !== "" && out.indexOf(id) < 0) out.push(id)
    }
    return out
}

function capital(s) { return s.charAt(0).toUpperCase() + s.substring(1) }

function engineName(id) {
    var s = String(id)
    if (s === "main" || s === "0") return "Engine"
    if (/^[0-9]+$/.test(s)) return "Engine " + (parseInt(s, 10) + 1)
    if (s === "port") return "Port engine"
    if (s === "starboard") return "Starboard engine"
    if (/^gen/i.test(s)) return "Generator"
    return capital(s) + " engine"
}

function bankName(id) {
    var s = String(id)
    if (s === "start" || s === "starter" || s === "engine") return "Engine battery"
    if (/^[0-9]+$/.test(s)) return "Battery " + (parseInt(s, 10) + 1)
    return capital(s) + " battery"
}

function timeLeft(seconds) {
    if (!isNum(seconds) || !(seconds > 0)) return ""
    if (seconds < 3600) return "about " + Math.max(1, Math.round(seconds / 60)) + " min left"
    if (seconds < 48 * 3600) return "about " + Math.round(seconds / 3600) + " h left"
    return "about " + Math.round(seconds / 86400) + " days left"
}
