.pragma library
// The boat's values in the user's units. Values travel in SI units (metres per second, metres,
// radians, kelvin, pascals, revolutions per second, cubic metres per second, fractions); only
// these functions turn them into what a tile shows. `u` is the user's units:
// {speed: speedU record, depth: depthU record, distance: distanceU record, fuel: fuelU record,
// fahrenheit: bool}.
.import "DashLayout.js" as L

// d decimals, halves away from zero; a tiny nudge keeps 2.675 from reading 2.67.
function fixed(v, d) {
    var f = Math.pow(10, d)
    var a = Math.abs(v) * f
    var r = Math.round(a + 1e-9 * Math.max(1, a)) / f
    return (v < 0 && r !== 0 ? "-" : "") + r.toFixed(d)
}
function shortest(v) { return String(Math.round(v * 100 + (v < 0 ? -1e-9 : 1e-9)) / 100) }
function isNum(v) { return typeof v === "number" && isFinite(v) }
function sideAngle(path) { return path.indexOf("wind.angle") >= 0 || /nextPoint\.angle$/.test(path) }

function valueText(v, u) {
    if (!v || v.value === null || v.value === undefined) return { text: "--", unit: "", side: "" }
    var path = String(v.path || "")
    if (v.kind === "text") return { text: String(v.value), unit: "", side: "" }
    var x = Number(v.value)
    if (isNaN(x)) return { text: "--", unit: "", side: "" }
    switch (v.kind) {
    case "speed": return { text: fixed(x * 3600 / 1852 * u.speed.factor, 1), unit: u.speed.symbol, side: "" }
    case "bearing": {
        var deg = Math.round(((x * 180 / Math.PI) % 360 + 360) % 360)
        if (deg === 360) deg = 0
        return { text: deg + "°", unit: /Magnetic$/.test(path) ? "M" : "", side: "" }
    }
    case "angle": {
        var a = x * 180 / Math.PI
        if (sideAngle(path)) {
            // Within half a degree of the bow or of dead astern the wind is on neither side.
            var side = Math.abs(Math.abs(a) - 180) <= 0.5 ? "" : a < -0.5 ? "port" : a > 0.5 ? "starboard" : ""
            return { text: Math.round(Math.abs(a)) + "°", unit: side === "port" ? "P" : side === "starboard" ? "S" : "", side: side }
        }
        return { text: fixed(a, Math.abs(a) < 10 ? 1 : 0) + "°", unit: "", side: "" }
    }
    case "depth": return { text: fixed(x * u.depth.factor, u.depth.decimals), unit: u.depth.symbol, side: "" }
    case "distance": return { text: fixed(x * u.distance.factor, 1), unit: u.distance.symbol, side: "" }
    case "temperature":
        return u.fahrenheit ? { text: fixed((x - 273.15) * 9 / 5 + 32, 0), unit: "°F", side: "" }
                            : { text: fixed(x - 273.15, 1), unit: "°C", side: "" }
    case "voltage": return { text: fixed(x, Math.abs(x) < 100 ? 2 : 0), unit: "V", side: "" }
    case "current": return { text: fixed(x, 1), unit: "A", side: "" }
    case "percent": return { text: fixed(x * 100, 0), unit: "%", side: "" }
    case "pressure":
        return u.fahrenheit ? { text: fixed(x / 6894.757, 0), unit: "psi", side: "" } : { text: fixed(x / 100000, 1), unit: "bar", side: "" }
    case "air_pressure":
        return u.fahrenheit ? { text: fixed(x / 3386.389, 2), unit: "inHg", side: "" } : { text: fixed(x / 100, 0), unit: "hPa", side: "" }
    case "rpm": return { text: fixed(x * 60, 0), unit: "rpm", side: "" }
    case "flow": return { text: fixed(x * 3600000 * u.fuel.factor, 1), unit: u.fuel.rate, side: "" }
    case "hours": return { text: fixed(x / 3600, 1), unit: "h", side: "" }
    case "power": return { text: fixed(x, 0), unit: "W", side: "" }
    default: return { text: shortest(x), unit: "", side: "" }
    }
}

function unitConv(kind, u) {
    switch (kind) {
    case "speed": return { f: 3600 / 1852 * u.speed.factor, o: 0 }
    case "depth": return { f: u.depth.factor, o: 0 }
    case "distance": return { f: u.distance.factor, o: 0 }
    case "temperature": return u.fahrenheit ? { f: 1.8, o: -459.67 } : { f: 1, o: -273.15 }
    case "percent": return { f: 100, o: 0 }
    case "pressure": return { f: u.fahrenheit ? 1 / 6894.757 : 0.00001, o: 0 }
    case "air_pressure": return { f: u.fahrenheit ? 1 / 3386.389 : 0.01, o: 0 }
    case "rpm": return { f: 60, o: 0 }
    case "flow": return { f: 3600000 * u.fuel.factor, o: 0 }
    case "hours": return { f: 1 / 3600, o: 0 }
    case "angle": return { f: 180 / Math.PI, o: 0 }
    default: return { f: 1, o: 0 }
    }
}
function shownOf(kind, si, u) { var c = unitConv(kind, u); return si * c.f + c.o }
function siOf(kind, shown, u) { var c = unitConv(kind, u); return (shown - c.o) / c.f }

function gaugeStart(path, kind, now) {
    var kn = 1852 / 3600
    var s = { lo: 0, hi: 100, bands: [] }
    path = String(path || "")
    switch (kind) {
    case "speed": s.hi = (path.indexOf("environment.wind.") === 0 ? 40 : 10) * kn; break
    case "depth": s.hi = 30; break
    case "distance": s.hi = 18520; break
    case "temperature": s.lo = 273.15; s.hi = 373.15; break
    case "voltage":
        if (isNum(now) && now > 18) s = { lo: 20, hi: 30, bands: [{ c: "red", lo: 20, hi: 23.6 }, { c: "yellow", lo: 23.6, hi: 24.4 }, { c: "green", lo: 24.4, hi: 29.2 }] }
        else s = { lo: 10, hi: 15, bands: [{ c: "red", lo: 10, hi: 11.8 }, { c: "yellow", lo: 11.8, hi: 12.2 }, { c: "green", lo: 12.2, hi: 14.6 }] }
        break
    case "current": s.lo = -50; s.hi = 50; break
    case "percent": s.hi = 1; break
    case "pressure": s.hi = 600000; break
    case "air_pressure": s.lo = 96000; s.hi = 105000; break
    case "rpm": s.hi = 4000 / 60; s.bands = [{ c: "red", lo: 3600 / 60, hi: 4000 / 60 }]; break
    case "flow": s.hi = 30 / 3600000; break
    case "power": s.hi = 1000; break
    case "angle":
        if (path.indexOf("wind.angle") >= 0) { s.lo = -Math.PI; s.hi = Math.PI }
        else if (/nextPoint\.angle$/.test(path)) s = { lo: -Math.PI / 2, hi: Math.PI / 2, bands: [{ c: "red", lo: -Math.PI / 2, hi: 0 }, { c: "green", lo: 0, hi: Math.PI / 2 }] }
        else { s.lo = -Math.PI / 4; s.hi = Math.PI / 4 }
        break
    }
    if (isNum(now) && now > s.hi) s.hi = now * 1.25
    return s
}

function rangeLine(v, which, u) {
    if (!v || !isNum(v.low) || !isNum(v.high) || !which) return []
    function withValue(x) { var c = {}; for (var k in v) c[k] = v[k]; c.value = x; return c }
    var a = valueText(withValue(v.low), u), b = valueText(withValue(v.high), u)
    var unit = b.side ? "" : b.unit
    var us = unit ? " " + unit : ""
    if (which === "low") return ["Min " + a.text + us, "Min " + a.text]
    if (which === "high") return ["Max " + b.text + us, "Max " + b.text]
    var join = b.text.charAt(0) === "-" ? " to " : " – "
    return ["Min " + a.text + " · Max " + b.text + us, a.text + join + b.text + us, a.text + join + b.text]
}

function find(values, path) {
    if (!values) return null
    for (var i = 0; i < values.length; i++) if (values[i] && values[i].path === path) return values[i]
    return null
}

function barsOf(paths, labels, limitOf, values, shortLabels, u) {
    labels = labels || {}
    return (paths || []).map(function (p) {
        var v = find(values, p)
        var r = limitOf ? limitOf(p) || {} : {}
        var s = valueText(v, u)
        var label = labels[p] ? labels[p]
                  : shortLabels && v && v.short ? v.short
                  : L.barLabel(v ? v.name : L.nameFromPath(p))
        return {
            label: label,
            fraction: v && isNum(v.value) ? Math.max(0, Math.min(1, v.value)) : -1,
            text: s.text === "--" ? "--" : s.text + s.unit,
            side: r.side || "",
            level: isNum(r.level) ? r.level : 25,
            stale: !!(v && v.stale)
        }
    })
}
