import QtQuick
import Navorin
import "../js/DashLayout.js" as L
import "../js/EngineArt.js" as Engine
import "../js/Dialogs.js" as Dialogs

// The tile draft of the Dashboard page: the answers of a tile's setup, from the tile's own or
// the ones remembered per value and per kind, held until Save writes them into the tile; with
// what the setup shows from them (the needle's scale, the engines and banks, the bars, the
// value list) and the test hook that opens a setup at start.
QtObject {
    id: tileDraftState
    required property var page
    readonly property string valueFor: page.tileDraft ? page.tileDraft.type : "number"
    readonly property var simpleTiles: ({
        position: { name: "Position", look: "dm" }, tide: { name: "Tide", look: "number" }, clock: { name: "Time", look: "" },
        sun: { name: "Sun", look: "" }, moon: { name: "Moon", look: "" }, sunpath: { name: "Sun path", look: "" },
        daylight: { name: "Day and night", look: "" }, plotter: { name: "This plotter", look: "rings" },
        tidetimes: { name: "Tide times", look: "" }, current: { name: "Current", look: "" },
        tidedepth: { name: "Depth with tide", look: "" }, eta: { name: "Arrival", look: "final" }
    })
    readonly property var zonedTiles: ["sun", "moon", "sunpath", "daylight"]
    readonly property string draftType: page.tileDraft ? String(page.tileDraft.type) : ""
    readonly property bool draftPercent: draftType === "percent"
    readonly property bool draftWind: draftType === "wind"
    readonly property bool draftDirection: draftType === "direction"
    readonly property bool draftBars: draftType === "bars"
    readonly property bool draftPosition: draftType === "position"
    readonly property bool draftTide: draftType === "tide"
    readonly property bool draftEngine: draftType === "engine"
    readonly property bool draftBattery: draftType === "battery"
    readonly property bool draftAnchor: draftType === "anchor"
    readonly property bool draftClock: draftType === "clock"
    readonly property bool draftSun: draftType === "sun"
    readonly property bool draftMoon: draftType === "moon"
    readonly property bool draftPlotter: draftType === "plotter"
    readonly property bool draftText: draftType === "text"
    readonly property bool draftImage: draftType === "image"
    readonly property bool draftEta: draftType === "eta"
    readonly property bool draftTimer: draftType === "timer"
    readonly property bool draftZoned: zonedTiles.indexOf(draftType) >= 0
    readonly property bool draftSunMore: draftType === "sunpath" || draftType === "daylight"
    readonly property bool draftTideMore: ["tidetimes", "current", "tidedepth", "eta", "timer"].indexOf(draftType) >= 0
    readonly property string draftKind: {
        if (!page.tileDraft) return ""
        var v = page.valueOf(page.tileDraft.path, page.coreValues)
        return v && v.kind ? String(v.kind) : page.tileDraft.kind ? String(page.tileDraft.kind) : "number"
    }
    readonly property bool draftRangeable: (draftType === "number" || draftType === "percent") && !!page.tileDraft.path
                                           && draftKind !== "text" && draftKind !== "bearing"
    readonly property bool draftGaugeable: draftRangeable && draftType === "number"
    readonly property bool draftNeedle: draftGaugeable && (page.tileDraft.shape === "half" || page.tileDraft.shape === "dial")
    readonly property bool draftFixed: draftWind || draftPosition || draftTide || draftEngine || draftBattery || draftAnchor
                                       || draftClock || draftSun || draftSunMore || draftMoon || draftPlotter || draftText
                                       || draftImage || draftTideMore
    readonly property real draftAspect: {
        if (!page.tileDraft) return 1
        var t = page.tileDraft.mode === "edit" ? page.tiles.filter(function (x) { return x.id === page.tileDraft.id })[0] : null
        var s = t ? [t.w, t.h] : L.kind(page.tileDraft.type).size
        return Math.max(0.2, Math.min(5, s[0] * page.grid.cellW / Math.max(1, s[1] * page.grid.cellH)))
    }
    // Where the anchor alarm's distance is set: the window's height unit.
    readonly property var anchorU: page.window && page.window.heightU ? page.window.heightU : { factor: 1, symbol: "m", step: 0.5, decimals: 1 }
    readonly property bool anchorFeet: anchorU.symbol === "ft"
    function num(v) { return typeof v === "number" && isFinite(v) }
    function has(o, k) { return !!o && typeof o === "object" && Object.prototype.hasOwnProperty.call(o, k) && o[k] !== undefined && o[k] !== null }
    function setDraft(key, value) {
        if (!page.tileDraft) return
        var d = Object.assign({}, page.tileDraft)
        d[key] = value
        page.tileDraft = d
    }
    function startDraft(type) {
        if (!page.addAt) return
        saving = null
        saveRefusal = ""
        var d = { type: type, mode: "add", x: page.addAt.x, y: page.addAt.y, path: "", name: "", "short": "", label: "", shape: "bar", side: "", level: 25 }
        var r = remembered[type] || {}
        var askValue = false
        if (type === "wind") {
            r = remembered.wind || {}
            Object.assign(d, { path: "wind", name: "Wind", label: r.label || "", shape: r.shape || "dial", source: r.source || "apparent" })
        } else if (type === "engine" || type === "battery") {
            var ids = type === "engine" ? engineIds : bankIds
            var last = (remembered[type] || {}).last
            var id = last && ids.indexOf(last) >= 0 ? last : ids.length ? ids[0] : type === "engine" ? "main" : "house"
            page.tileDraft = d
            chooseUnit(type, id)
            return
        } else if (type === "anchor") {
            r = remembered.anchor || {}
            Object.assign(d, anchorDraft(r.label || "", r.chart === true))
        } else if (type === "text") {
            Object.assign(d, { path: "text", name: "", label: "", text: "", shape: "center" })
        } else if (type === "timer") {
            Object.assign(d, { path: "timer", name: "Timer", label: "", seconds: boatTimerLength() || 300 })
        } else if (type === "image") {
            Object.assign(d, { path: "image", name: "", label: "", picture: "", frame: null })
        } else if (simpleTiles[type]) {
            Object.assign(d, { path: type, name: simpleTiles[type].name, label: r.label || "",
                               shape: has(r, "shape") ? String(r.shape) : simpleTiles[type].look })
            if (zonedTiles.indexOf(type) >= 0) d.zone = has(r, "zone") ? String(r.zone) : "boat"
        } else if (type === "bars") {
            r = remembered.bars || {}
            Object.assign(d, { paths: [], limits: {}, labels: {}, shape: r.shape || "vertical", label: r.label || "" })
            askValue = true
        } else askValue = true
        page.tileDraft = d
        if (askValue) page.choosingValue = true
    }
    function boatTimerLength() {
        var t = page.core && page.core.timer ? page.core.timer : null
        return t && num(t.length_s) && t.length_s > 0 ? t.length_s : 0
    }
    // The alarm distance's default and limits, as the core's settings schema gives them.
    readonly property var anchorRadiusDef: Dialogs.schemaDef(page.core ? page.core.settingsSchema : null, "anchor.radius")
    function anchorDraft(label, chart) {
        var def = anchorRadiusDef
        var m = Number(page.setting("anchor.radius", def ? def["default"] : NaN))
        if (!num(m) && def) m = Number(def["default"])
        var shown = m * anchorU.factor
        var distance = anchorFeet ? Math.round(shown / 5) * 5 : Math.round(shown)
        return { path: "anchor", name: "Anchor alarm", label: label, chart: chart, distance: distance }
    }
    function chooseUnit(kind, id) {
        if (!page.tileDraft) return
        var engine = kind === "engine"
        var r = remembered[(engine ? "engine:" : "battery:") + id] || {}
        var d = Object.assign({}, page.tileDraft)
        d.source = id
        d.path = (engine ? "propulsion." : "electrical.batteries.") + id
        d.name = unitName(kind, id)
        d.label = r.label || ""
        if (engine) {
            d.paths = r.parts && r.parts.length !== undefined ? r.parts.slice() : Engine.DEFAULT_PARTS.slice()
            d.redline = num(r.redline) ? r.redline : Engine.defaultRedline(id)
        } else {
            d.shape = r.shape || "ring"
            d.lowCharge = lowChargeOf(id)
        }
        page.tileDraft = d
    }
    function partIndex(id) {
        for (var i = 0; i < Engine.PARTS.length; i++) if (Engine.PARTS[i].id === id) return i
        return -1
    }
    function togglePart(id) {
        if (!page.tileDraft) return
        var list = page.tileDraft.paths && page.tileDraft.paths.length !== undefined ? page.tileDraft.paths.slice() : []
        var at = list.indexOf(id)
        if (at >= 0) list.splice(at, 1)
        else if (partIndex(id) >= 0) list.push(id)
        list.sort(function (a, b) { return partIndex(a) - partIndex(b) })
        setDraft("paths", list)
    }
    function limitFor(path) {
        var r = remembered[path]
        if (has(r, "side")) return { side: String(r.side), level: num(r.level) ? r.level : 25 }
        var s = L.suggestLimit(path)
        return s ? { side: s.side, level: s.level } : { side: "", level: 25 }
    }
    function lowChargeOf(id) {
        var l = limitFor("electrical.batteries." + id + ".capacity.stateOfCharge")
        return l.side === "below" ? l.level : 50
    }
    function valuePicked(row) {
        var d = page.tileDraft
        if (d && d.type === "bars") { barPicked(row); return }
        if (!d || row.path === d.path) return
        var r = remembered[row.path] || {}
        var s = d.type === "percent" ? L.suggestLimit(row.path) : null
        var n = { type: d.type, mode: d.mode, path: row.path, name: row.name, "short": row["short"] || "", label: r.label || "" }
        if (d.id !== undefined) n.id = d.id
        if (d.x !== undefined) { n.x = d.x; n.y = d.y }
        if (d.type === "direction") {
            n.shape = r.dirShape || L.directionShape(row.path)
            n.also = has(r, "also") ? String(r.also) : L.directionAlso(row.path)
        } else {
            n.shape = r.shape || "bar"
            n.also = ""
        }
        n.side = has(r, "side") ? String(r.side) : s ? s.side : ""
        n.level = num(r.level) ? r.level : s ? s.level : 25
        page.tileDraft = n
    }
    // A tile tapped while editing: its setup opens with the tile's own answers.
    function openTile(id) {
        var t = page.tiles.filter(function (x) { return x.id === id })[0]
        if (!t) return
        var type = String(t.type)
        if (type === "timeline" || type === "welcome" || type === "follow") return
        var d = { type: type, mode: "edit", id: t.id, label: t.label || "" }
        if (type === "engine" || type === "battery") {
            var engine = type === "engine"
            var src = t.source || (engine ? "main" : "house")
            Object.assign(d, { source: src, path: (engine ? "propulsion." : "electrical.batteries.") + src,
                               name: unitName(type, src), shape: t.shape || "ring",
                               paths: t.paths && t.paths.length !== undefined ? t.paths.slice() : Engine.DEFAULT_PARTS.slice(),
                               redline: num(t.redline) ? t.redline : Engine.defaultRedline(src), lowCharge: lowChargeOf(src) })
        } else if (type === "timer") {
            Object.assign(d, { path: "timer", name: "Timer", seconds: boatTimerLength() || (num(t.seconds) ? t.seconds : 300) })
        } else if (type === "image") {
            Object.assign(d, { path: "image", name: "", picture: t.picture || "", frame: t.frame || null })
        } else if (type === "text") {
            Object.assign(d, { path: "text", name: "", text: t.text || "", shape: t.shape || "center",
                               size: num(t.size) ? t.size : 0, box: t.box !== false })
        } else if (type === "anchor") {
            Object.assign(d, anchorDraft(t.label || "", t.chart === true))
        } else if (simpleTiles[type]) {
            Object.assign(d, { path: type, name: simpleTiles[type].name,
                               shape: has(t, "shape") ? String(t.shape) : simpleTiles[type].look,
                               zone: has(t, "zone") ? String(t.zone) : "boat" })
        } else if (type === "bars") {
            var paths = t.paths && t.paths.length !== undefined ? t.paths.slice() : []
            var limits = {}
            paths.forEach(function (p) { limits[p] = limitFor(p) })
            Object.assign(d, { path: "bars", paths: paths, limits: limits, labels: Object.assign({}, t.labels || {}),
                               shape: t.shape || "vertical" })
        } else if (L.VALUE_KINDS.indexOf(type) >= 0 || type === "wind") {
            var w = t.warn && typeof t.warn === "object" ? t.warn : {}
            Object.assign(d, { path: type === "wind" ? "wind" : t.path || "",
                               name: type === "wind" ? "Wind" : t.name || page.nameOf(t.path || ""),
                               "short": t["short"] || "", source: t.source || "apparent", also: t.also || "",
                               shape: t.shape || (type === "wind" ? "dial" : type === "direction" ? "rose" : "bar"),
                               side: w.side ? String(w.side) : "", level: num(w.level) ? w.level : 25,
                               minmax: t.minmax === true ? "both" : ["low", "high", "both"].indexOf(t.minmax) >= 0 ? t.minmax : "",
                               every: num(t.every) ? t.every : 10, points: num(t.points) ? t.points : 0, number: t.number || "above" })
            if (type === "number" && t.scale && typeof t.scale === "object") {
                var v = page.valueOf(d.path, page.coreValues)
                var kind = v && v.kind ? String(v.kind) : t.kind || "number"
                var r = function (x) { return Math.round(page.shownOf(kind, Number(x)) * 100) / 100 }
                d.kind = kind
                d.lo = r(t.scale.lo)
                d.hi = r(t.scale.hi)
                d.bands = (t.bands && t.bands.length !== undefined ? t.bands : []).map(function (b) { return { c: b.c, lo: r(b.lo), hi: r(b.hi) } })
            }
        } else {
            page.configuring = String(t.id)
            return
        }
        saving = null
        saveRefusal = ""
        page.tileDraft = d
    }
    function cancelDraft() { barEdit = null; page.tileDraft = null; page.addAt = null; saving = null; saveRefusal = "" }
    // The answers remembered per value path and per tile kind.
    readonly property var remembered: {
        var t = page.setting("dashboards.remembered")
        try { var o = JSON.parse(String(t)); return o && typeof o === "object" && !Array.isArray(o) ? o : {} } catch (e) { return {} }
    }
    readonly property int rememberedMost: 20000
    function remember(key, answers) { var b = {}; b[key] = answers; return rememberAll(b) }
    // Every answer of one save goes in one write: the page sees its own write only when the
    // core publishes it again, so a second write would start from the old answers. When the
    // answers would no longer fit the store, the user is told they are not kept.
    function rememberAll(byKey) {
        var o = JSON.parse(JSON.stringify(remembered))
        for (var k in byKey) o[k] = Object.assign({}, o[k] && typeof o[k] === "object" ? o[k] : {}, byKey[k])
        var text = JSON.stringify(o)
        if (text.length > rememberedMost) {
            page.window.showNotice("The remembered tile answers are full, so these aren't remembered.")
            return false
        }
        page.writeSetting("dashboards.remembered", text)
        return true
    }
    function within(v, lo, hi) { return Math.max(lo, Math.min(hi, v)) }
    // The keys a draft writes into its tile, the answers it remembers and what else it sets.
    function draftKeys(d) {
        var label = String(d.label || "").trim()
        var keys = { label: label }, mem = {}
        var t = d.type
        if (t === "number" || t === "percent" || t === "direction") {
            keys.path = d.path; keys.name = d.name; keys["short"] = d["short"] || ""
        }
        if (t === "number") {
            var shape = ["half", "dial", "graph"].indexOf(d.shape) >= 0 ? d.shape : ""
            keys.shape = shape
            keys.minmax = draftRangeable && shape !== "graph" ? d.minmax || "" : ""
            if (shape === "graph") {
                keys.every = [1, 10, 30, 60].indexOf(d.every) >= 0 ? d.every : 10
                keys.points = [60, 120, 360, 720].indexOf(d.points) >= 0 ? d.points : 0
                keys.number = ["above", "over", "none"].indexOf(d.number) >= 0 ? d.number : "above"
                keys.kind = draftKind
            }
            var sc = draftScale
            if ((shape === "half" || shape === "dial") && sc) {
                var si = function (x) { return page.siOf(sc.kind, Number(x)) }
                var lo = Math.min(Number(sc.lo), Number(sc.hi)), hi = Math.max(Number(sc.lo), Number(sc.hi))
                if (hi === lo) hi = lo + 1
                keys.kind = sc.kind
                keys.scale = { lo: si(lo), hi: si(hi) }
                keys.bands = sc.bands.map(function (b) {
                    return { c: b.c, lo: si(Math.min(Number(b.lo), Number(b.hi))), hi: si(Math.max(Number(b.lo), Number(b.hi))) }
                })
            }
            mem[d.path] = { label: label }
        } else if (t === "percent") {
            var level = within(Math.round(num(d.level) ? d.level : 25), 0, 100)
            keys.shape = d.shape || "bar"
            keys.warn = d.side ? { side: d.side, level: level } : null
            keys.minmax = d.minmax || ""
            mem[d.path] = { label: label, shape: keys.shape, side: d.side || "", level: level }
        } else if (t === "direction") {
            keys.shape = d.shape || "rose"
            keys.also = d.also || ""
            mem[d.path] = { label: label, dirShape: keys.shape, also: keys.also }
        } else if (t === "wind") {
            keys.shape = d.shape || "dial"
            keys.source = d.source || "apparent"
            mem.wind = { label: label, shape: keys.shape, source: keys.source }
        } else if (t === "bars") {
            var labels = {}
            ;(d.paths || []).forEach(function (p) {
                var own = d.labels && d.labels[p] ? String(d.labels[p]) : ""
                if (own !== "") labels[p] = own
                var lim = d.limits && d.limits[p] ? d.limits[p] : { side: "", level: 25 }
                mem[p] = { side: lim.side || "", level: within(Math.round(num(lim.level) ? lim.level : 25), 0, 100), barLabel: own }
            })
            keys = { paths: (d.paths || []).slice(), labels: labels, shape: d.shape || "vertical", label: label }
            mem.bars = { shape: keys.shape, label: label }
        } else if (t === "engine") {
            var parts = d.paths && d.paths.length ? d.paths.slice() : Engine.DEFAULT_PARTS.slice()
            var red = within(Math.round(num(d.redline) && d.redline > 0 ? d.redline : 3600), 500, 10000)
            keys = { source: d.source, paths: parts, redline: red, label: label }
            mem["engine:" + d.source] = { label: label, parts: parts, redline: red }
            mem.engine = { last: d.source }
        } else if (t === "battery") {
            var low = within(Math.round(num(d.lowCharge) ? d.lowCharge : 50), 0, 100)
            keys = { source: d.source, shape: d.shape || "ring", label: label }
            mem["battery:" + d.source] = { label: label, shape: keys.shape }
            mem.battery = { last: d.source }
            mem["electrical.batteries." + d.source + ".capacity.stateOfCharge"] = { side: "below", level: low }
        } else if (t === "anchor") {
            keys.chart = d.chart === true
            mem.anchor = { label: label, chart: keys.chart }
        } else if (t === "timer") {
            keys.seconds = Math.max(1, Math.round(num(d.seconds) && d.seconds > 0 ? d.seconds : 300))
        } else if (t === "text") {
            keys.text = String(d.text || "").trim().substring(0, 500)
            keys.shape = d.shape || "center"
            keys.size = num(d.size) && d.size > 0 ? within(Math.round(d.size), 12, 120) : 0
            keys.box = d.box !== false
        } else if (t === "image") {
            keys.picture = d.picture || ""
            keys.frame = d.frame || null
        } else if (simpleTiles[t]) {
            keys.shape = has(d, "shape") ? String(d.shape) : simpleTiles[t].look
            mem[t] = { label: label, shape: keys.shape }
            if (zonedTiles.indexOf(t) >= 0) { keys.zone = has(d, "zone") ? String(d.zone) : "boat"; mem[t].zone = keys.zone }
        }
        return { keys: keys, remember: mem }
    }
    // A save waits for the core to take the dashboards: a refused one keeps the setup open
    // with the refusal, so nothing the user answered is lost.
    property var saving: null
    property string saveRefusal: ""
    function saveDraft() {
        page.forceActiveFocus()
        var d = page.tileDraft
        if (!d || !d.path || saving) return
        if (d.type === "bars" && !(d.paths && d.paths.length)) return
        var k = draftKeys(d)
        if (Object.keys(k.remember).length) rememberAll(k.remember)
        if (d.type === "anchor" && anchorRadiusDef) {
            var m = Number(d.distance) / anchorU.factor, r = anchorRadiusDef
            page.writeSetting("anchor.radius", within(num(m) ? m : Number(r["default"]), Number(r.min), Number(r.max)))
        }
        if (d.type === "timer" && page.core && k.keys.seconds !== boatTimerLength()) page.core.timerSet(k.keys.seconds)
        var err = page.core && page.core.settingsError ? String(page.core.settingsError) : ""
        if (d.mode === "edit") page.changeTile(d.id, k.keys)
        else if (page.addTile(d.type, d.x, d.y, k.keys) === "") { cancelDraft(); return }
        saveRefusal = ""
        // Nothing went out (no core, no dashboard): there is no answer to wait for.
        if (!page.core || page.pending["dashboards.list"] === undefined) { cancelDraft(); return }
        saving = { text: page.pending["dashboards.list"].text, err: err }
    }
    // Called as the page's pending writes change: a save has its answer when its write settles.
    function pendingChanged() {
        if (!saving || page.pending["dashboards.list"] !== undefined) return
        var err = page.core && page.core.settingsError ? String(page.core.settingsError) : ""
        if (page.canonical(page.settings["dashboards.list"]) === saving.text) { cancelDraft(); return }
        saveRefusal = err !== "" && err !== saving.err
                ? "The tile wasn't saved: " + err
                : "The tile wasn't saved: the boat's computer didn't answer. Try Save again."
        saving = null
    }
    // ---- the needle's scale, typed in the user's units
    readonly property var draftScale: {
        if (!draftGaugeable) return null
        var kind = draftKind
        var v = page.valueOf(page.tileDraft.path, page.coreValues)
        var start = page.gaugeStart(page.tileDraft.path, kind, v && num(v.value) ? v.value : NaN)
        var r = function (x) { return Math.round(page.shownOf(kind, x) * 100) / 100 }
        var top = page.valueText({ path: page.tileDraft.path, kind: kind, value: start.hi })
        return {
            kind: kind,
            lo: has(page.tileDraft, "lo") ? page.tileDraft.lo : r(start.lo),
            hi: has(page.tileDraft, "hi") ? page.tileDraft.hi : r(start.hi),
            bands: has(page.tileDraft, "bands") ? page.tileDraft.bands : start.bands.map(function (b) { return { c: b.c, lo: r(b.lo), hi: r(b.hi) } }),
            unit: top && top.unit ? String(top.unit) : ""
        }
    }
    function bandColour(c) { return Theme.keep(c === "red" ? "#dc2626" : c === "yellow" ? "#eab308" : "#16a34a") }
    function setBand(i, key, value) {
        var list = draftScale.bands.map(function (b) { return Object.assign({}, b) })
        list[i][key] = value
        setDraft("bands", list)
    }
    function removeBand(i) {
        var list = draftScale.bands.slice()
        list.splice(i, 1)
        setDraft("bands", list)
    }
    function addBand() {
        var b = draftScale.bands
        var from = b.length ? b[b.length - 1].hi : draftScale.lo
        setDraft("bands", b.concat([{ c: "green", lo: from, hi: draftScale.hi }]))
    }
    // ---- engines, banks and second directions
    readonly property var engineIds: Engine.idsUnder(page.boatPathList, "propulsion.")
    readonly property var bankIds: Engine.idsUnder(page.boatPathList, "electrical.batteries.")
    function isSet(v) { return v !== null && v !== undefined && v !== 0 && v !== "" && v !== false }
    function unitName(kind, id) {
        if (kind === "engine") {
            var e = page.valueOf("propulsion." + id + ".label", page.coreValues)
            return e && isSet(e.value) ? String(e.value) : Engine.engineName(id)
        }
        var b = page.valueOf("electrical.batteries." + id + ".name", page.coreValues)
        return b && isSet(b.value) ? String(b.value) + " battery" : Engine.bankName(id)
    }
    function unitChoices(kind) {
        var ids = (kind === "engine" ? engineIds : bankIds).slice()
        var now = page.tileDraft && page.tileDraft.source ? String(page.tileDraft.source) : ""
        if (now !== "" && ids.indexOf(now) < 0) ids.push(now)
        return ids.map(function (id) { return { id: id, text: unitName(kind, id) } })
    }
    function partChoices() {
        if (!draftEngine) return []
        var base = "propulsion." + page.tileDraft.source + "."
        var chosen = page.tileDraft.paths || []
        return Engine.PARTS.filter(function (p) { return chosen.indexOf(p.id) >= 0 || page.boatPathList.indexOf(base + p.id) >= 0 })
    }
    readonly property var alsoChoices: {
        if (!draftDirection) return []
        var out = [{ id: "", text: "Nothing" }]
        var own = page.tileDraft.path
        page.coreValues.forEach(function (v) {
            if (v.kind === "bearing" && v.path !== own) out.push({ id: v.path, text: v["short"] ? v["short"] : v.name })
        })
        var also = page.tileDraft.also || ""
        if (also !== "" && !out.some(function (c) { return c.id === also }))
            out.push({ id: also, text: L.USUAL_SHORT[also] || page.nameOf(also) })
        return out
    }
    // ---- the bars draft and the bar being set up
    property var barEdit: null
    function barPicked(row) {
        var d = Object.assign({}, page.tileDraft)
        d.paths = (d.paths || []).slice()
        d.limits = Object.assign({}, d.limits || {})
        d.labels = Object.assign({}, d.labels || {})
        if (d.paths.indexOf(row.path) < 0) {
            if (d.paths.length >= L.MAX_BARS) return
            d.paths.push(row.path)
            d.limits[row.path] = limitFor(row.path)
            var r = remembered[row.path]
            if (r && r.barLabel) d.labels[row.path] = String(r.barLabel)
        }
        d.path = "bars"
        page.tileDraft = d
    }
    function removeBar(path) { setDraft("paths", (page.tileDraft.paths || []).filter(function (p) { return p !== path })) }
    function editBar(path) {
        if (!page.tileDraft) return
        var lim = page.tileDraft.limits && page.tileDraft.limits[path] ? page.tileDraft.limits[path] : { side: "", level: 25 }
        barEdit = { path: path, label: page.tileDraft.labels && page.tileDraft.labels[path] ? page.tileDraft.labels[path] : "",
                    side: lim.side || "", level: lim.level }
    }
    function setBarEdit(key, value) { var b = Object.assign({}, barEdit); b[key] = value; barEdit = b }
    function saveBarEdit() {
        if (!barEdit || !page.tileDraft) { barEdit = null; return }
        var d = Object.assign({}, page.tileDraft)
        d.limits = Object.assign({}, d.limits || {})
        d.labels = Object.assign({}, d.labels || {})
        d.limits[barEdit.path] = { side: barEdit.side, level: barEdit.level }
        var label = String(barEdit.label || "").trim()
        if (label !== "") d.labels[barEdit.path] = label
        else delete d.labels[barEdit.path]
        page.tileDraft = d
        barEdit = null
    }
    function fullNameOf(path) { var v = page.valueOf(path, page.coreValues); return v && v.name ? String(v.name) : page.nameOf(path) }
    function barName(path) {
        return page.tileDraft && page.tileDraft.labels && page.tileDraft.labels[path] ? String(page.tileDraft.labels[path]) : fullNameOf(path)
    }
    // The value being set up, for the pictures of its looks.
    readonly property var draftSample: {
        if (!page.tileDraft) return null
        var d = page.tileDraft
        if (d.type === "bars") {
            if (!(d.paths && d.paths.length)) return null
            return { name: d.label || "Levels", bars: page.barsOf(d.paths, d.labels, function (p) { return d.limits ? d.limits[p] : null }, page.coreValues) }
        }
        if (!d.path) return null
        var v = page.valueOf(d.path, page.coreValues)
        var s = page.valueText(v || { path: d.path, kind: draftKind, value: null })
        var name = String(d.label || "").trim() || d.name
        if (d.type === "percent")
            return { name: name, fraction: v && num(v.value) ? within(v.value, 0, 1) : -1, text: s.text, unit: s.unit,
                     side: d.side || "", level: num(d.level) ? d.level : 25 }
        var sc = draftScale
        return { name: name, text: s.text, unit: s.unit, value: v && num(v.value) ? page.shownOf(draftKind, v.value) : NaN,
                 lo: sc ? Number(sc.lo) : 0, hi: sc ? Number(sc.hi) : 100, bands: sc ? sc.bands : [] }
    }
    property string valueSearch: ""
    property string valueSort: "useful"
    readonly property bool signalkNames: page.setting("dashboards.signalk_names") === true
    readonly property var valueRows: page.choosingValue ? L.valueRows(page.coreValues, valueFor, valueSearch, valueSort) : []
    // A row tapped: the value goes to the draft and its setup shows.
    function pickValue(row) {
        valuePicked(row)
        page.choosingValue = false
    }
    function leaveValueList() {
        page.choosingValue = false
        if (page.tileDraft && !page.tileDraft.path && !(page.tileDraft.paths && page.tileDraft.paths.length)) page.tileDraft = null
    }
    function testOpen(parts) { page.testParts = parts; testTimer.start() }
    readonly property Timer testTimer: Timer {
        interval: 500
        repeat: true
        onTriggered: {
            var parts = page.testParts
            if (parts[0] === "add") { stop(); page.editing = true; page.addAt = { x: 0, y: 0 }; return }
            if (!page.tiles.some(function (t) { return t.id === parts[0] })) return
            stop()
            page.editing = true
            page.openTile(parts[0])
            if (parts.length > 1 && page.tileDraft && page.tileDraft.type === "bars") page.editBar(parts.slice(1).join("/"))
        }
    }
}
