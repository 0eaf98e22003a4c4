.pragma library
// Unit tables and the texts every page writes. Values arrive in metres, knots, litres, degrees
// true and Unix seconds; only what is shown changes. "To n decimals" is toFixed (halves away
// from zero on the stored value); "rounded" is Math.round (halves toward +infinity).

var depthUnits = {
    "metres": { factor: 1, symbol: "m", step: 0.5, decimals: 1 },
    "feet": { factor: 3.28084, symbol: "ft", step: 1, decimals: 0 },
    "fathoms": { factor: 1 / 1.8288, symbol: "fm", step: 0.5, decimals: 1 }
}
var speedUnits = {
    "knots": { factor: 1, symbol: "kn" },
    "kmh": { factor: 1.852, symbol: "km/h" },
    "mph": { factor: 1.150779, symbol: "mph" }
}
var fuelUnits = {
    "gallons": { factor: 0.264172, symbol: "gal", rate: "gal/h", step: 0.5 },
    "liters": { factor: 1, symbol: "L", rate: "L/h", step: 0.5 }
}

function depthU(depthUnit) { return depthUnits[depthUnit] || depthUnits["metres"] }
function heightU(depthUnit) { return depthUnit === "metres" ? depthUnits["metres"] : depthUnits["feet"] }
function boatU(depthUnit) {
    return depthUnit === "metres" ? { factor: 1, symbol: "m", step: 0.1, decimals: 1 } : heightU(depthUnit)
}
function distanceU(speedUnit) {
    if (speedUnit === "mph") return { factor: 1 / 1609.344, symbol: "mi", step: 0.1, decimals: 1 }
    if (speedUnit === "kmh") return { factor: 1 / 1000, symbol: "km", step: 0.1, decimals: 1 }
    return { factor: 1 / 1852, symbol: "nm", step: 0.1, decimals: 1 }
}
function speedU(speedUnit) { return speedUnits[speedUnit] || speedUnits["knots"] }
function fuelU(fuelUnit) { return fuelUnits[fuelUnit] || fuelUnits["gallons"] }

function known(v) { return v !== undefined && v !== null }
function finite(v) { return known(v) && typeof v === "number" && isFinite(v) }

function unitText(v, u) { return (v * u.factor).toFixed(u.decimals) + " " + u.symbol }

function lengthUnit(key, depthUnit, speedUnit) {
    if (key === "boat.safety_depth" || key === "boat.mast_height") return boatU(depthUnit)
    if (key === "alarms.ships_distance") return distanceU(speedUnit)
    return heightU(depthUnit)
}

function speedText(knots, speedUnit) {
    var u = speedU(speedUnit)
    return (knots * u.factor).toFixed(1) + " " + u.symbol
}
function fuelText(litres, fuelUnit) {
    var u = fuelU(fuelUnit)
    var v = litres * u.factor
    return (v < 10 ? v.toFixed(1) : String(Math.round(v))) + " " + u.symbol
}
function fuelRateText(lph, fuelUnit) {
    var u = fuelU(fuelUnit)
    return (lph * u.factor).toFixed(1) + " " + u.rate
}
function tideHeightText(metres, depthUnit) {
    var u = heightU(depthUnit)
    return (metres * u.factor).toFixed(1) + " " + u.symbol
}

function smallNumber(v) { return v < 1 ? v.toFixed(2) : v < 10 ? v.toFixed(1) : String(Math.round(v)) }
function nmText(m, speedUnit) {
    if (speedUnit === "mph") {
        var mi = m / 1609.344
        if (mi < 0.1) return (Math.round(m * 3.28084 / 10) * 10) + " ft"
        return smallNumber(mi) + " mi"
    }
    if (speedUnit === "kmh") {
        var km = m / 1000
        if (km < 0.1) return (Math.round(m / 5) * 5) + " m"
        return smallNumber(km) + " km"
    }
    return smallNumber(m / 1852) + " nm"
}

// The next value of a number setting one step up (1) or down (-1), in the unit it is shown in,
// limited to the setting's range; ctx holds the unit choices.
function nextStep(def, value, direction, depthUnit, speedUnit, fuelUnit) {
    var v = known(value) ? Number(value) : Number(def["default"])
    var next
    if (def.unit === "m" && !ownLengthStep(def.key) && def.step > 0) {
        // A length without a step of its own goes by the setting's step, in metres in either
        // unit, so the track spacing moves by 5 m and not by half a metre.
        next = Math.round((v + direction * def.step) / def.step) * def.step
    } else if (def.unit === "m") {
        var u = lengthUnit(def.key, depthUnit, speedUnit)
        var shown = v * u.factor
        next = Math.round((shown + direction * u.step) / u.step) * u.step / u.factor
    } else if (def.unit === "kn" || def.unit === "L/h") {
        var f = def.unit === "kn" ? speedU(speedUnit).factor : fuelU(fuelUnit).factor
        var step = def.unit === "kn" ? (speedUnit === "kmh" ? 0.1 : 0.5) : fuelU(fuelUnit).step
        next = Math.round((v * f + direction * step) / step) * step / f
    } else {
        next = v + direction * def.step
    }
    if (known(def.min) && next < def.min) next = def.min
    if (known(def.max) && next > def.max) next = def.max
    // No binary noise in what is stored (0.1 + 0.2 is sent as 0.3).
    return parseFloat(next.toPrecision(12))
}
// The lengths that step in their display unit: depth and mast by 0.1 m or 1 ft, the ship
// alarm's distance by 0.1 of its unit.
function ownLengthStep(key) {
    return key === "boat.safety_depth" || key === "boat.mast_height" || key === "alarms.ships_distance"
}

function pad(n, width) {
    var s = String(n)
    while (s.length < width) s = "0" + s
    return s
}
function bearingText(deg) {
    var r = Math.round(deg) % 360
    if (r < 0) r += 360
    return pad(r === 0 ? 0 : r, 3) + "° T"
}
var compassNames = ["north", "northeast", "east", "southeast", "south", "southwest", "west", "northwest"]
function windFromText(deg) {
    var d = ((deg % 360) + 360) % 360
    return "the " + compassNames[Math.round(d / 45) % 8]
}
function positionPart(v, pos, neg, width) {
    var a = Math.abs(v)
    var deg = Math.floor(a)
    var min = Math.round((a - deg) * 60000) / 1000
    if (min >= 60) { deg += 1; min -= 60 }
    var m = min.toFixed(3)
    while (m.length < 6) m = "0" + m
    return pad(deg, width) + "°" + m + "′ " + (v < 0 ? neg : pos)
}
function positionText(lat, lon) {
    return positionPart(lat, "N", "S", 2) + "  " + positionPart(lon, "E", "W", 3)
}

function two(n) { return n < 10 ? "0" + n : String(n) }
function hmText(h, m, clock12) {
    if (clock12) return ((h % 12) === 0 ? 12 : h % 12) + ":" + two(m) + (h < 12 ? " AM" : " PM")
    return two(h) + ":" + two(m)
}
function clockOf(date, clock12) { return hmText(date.getHours(), date.getMinutes(), clock12) }
function hourMark(date, clock12) {
    var h = date.getHours()
    if (clock12) return ((h % 12) === 0 ? 12 : h % 12) + (h < 12 ? " AM" : " PM")
    return two(h) + ":00"
}
function timeOfDay(unix, clock12) { return clockOf(new Date(unix * 1000), clock12) }
function midnight(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() }
function pastTime(unix, nowMs, clock12) {
    var at = new Date(unix * 1000)
    if (midnight(at) === midnight(new Date(nowMs))) return clockOf(at, clock12)
    return Qt.formatDate(at, "MMM d") + " " + clockOf(at, clock12)
}
function clockText(s, nowMs, clock12) {
    if (!finite(s)) return ""
    var at = new Date(nowMs + s * 1000)
    var days = Math.round((midnight(at) - midnight(new Date(nowMs))) / 86400000)
    if (days === 0) return clockOf(at, clock12)
    if (days < 7) return Qt.formatDate(at, "ddd") + " " + clockOf(at, clock12)
    return Qt.formatDate(at, "MMM d") + " " + clockOf(at, clock12)
}
function durationText(s) {
    if (!finite(s)) return "—"
    var m = Math.round(s / 60)
    if (m < 60) return m + " min"
    return Math.floor(m / 60) + " h " + two(m % 60)
}
function offsetText(seconds) {
    if (seconds === 0) return "Now"
    var m = Math.round(Math.abs(seconds) / 60)
    var h = Math.floor(m / 60)
    var d = Math.floor(h / 24)
    var amount
    if (d > 0) amount = d + " d " + (h % 24) + " h"
    else if (h > 0) amount = h + " h " + (m % 60) + " min"
    else if (m > 0) amount = m + " min"
    else amount = Math.round(Math.abs(seconds)) + " s"
    return (seconds > 0 ? "+" : "−") + amount
}
function countdown(seconds, aheadNow, aheadSince) {
    var t = Math.max(0, Math.round(seconds - (aheadNow - aheadSince) / 1000))
    return Math.floor(t / 60) + ":" + two(t % 60)
}
function agoText(unix, nowS) {
    var s = Math.max(0, nowS - unix)
    var n, word
    if (s < 3600) { n = Math.max(1, Math.round(s / 60)); word = "minute" }
    else if (s < 48 * 3600) { n = Math.round(s / 3600); word = "hour" }
    else { n = Math.round(s / 86400); word = "day" }
    return n + " " + word + (n === 1 ? "" : "s") + " ago"
}
function windNextDue(madeUnix, nowS) {
    var s = Math.max(0, madeUnix + 11 * 3600 - nowS)
    if (s < 3600) {
        var m = Math.max(1, Math.round(s / 60))
        return "in about " + m + (m === 1 ? " minute" : " minutes")
    }
    return "in about " + (s / 3600).toFixed(1) + " hours"
}
function windBehind(madeUnix, nowS) { return nowS > madeUnix + 11 * 3600 }
