.pragma library
.import "MapTools.js" as MT
.import "Geodesy.js" as Geo
// The words and rules of the cards over the chart. Each takes the formatter object `f` (the
// window, or a test's stand-in) so that the cards follow the user's units.

function known(v) { return v !== undefined && v !== null }

// An answer is for the spot when both coordinates are within 1e-9 degrees (JSON may change the
// last digit); tide and current answers also need a set seq.
function forSpot(answer, spot, needSeq) {
    if (!spot || !answer) return false
    if (needSeq && !answer.seq) return false
    if (!known(answer.lat) || !known(answer.lon)) return false
    return Math.abs(answer.lat - spot[0]) < 1e-9 && Math.abs(answer.lon - spot[1]) < 1e-9
}

function pickContour(contours, depth) {
    if (!contours || contours.length === 0) return depth
    for (var i = 0; i < contours.length; ++i)
        if (contours[i] >= depth) return contours[i]
    return contours[contours.length - 1]
}

function fileUrl(path) {
    if (!path) return ""
    var p = String(path)
    return p.charAt(0) === "/" ? "file://" + p : "file:///" + p
}

function angleOrZero(deg) { return isNaN(deg) ? 0 : deg }

// Layer switches as the Chart page reads its settings.
function layerSwitches(settings) {
    var s = settings || {}
    var style = s["map.wind_style"]
    return {
        ais: s["map.ais"] !== false,
        tides: s["map.tides"] === true,
        currents: s["map.currents"] === true,
        wind: s["map.wind"] === true,
        windStyle: !style || style === "off" ? "colors" : String(style),
        windDrawn: s["map.wind_drawn"] !== false,
        windModel: s["map.wind_model"] === "gfs" ? "gfs" : "hrrr"
    }
}

// number-format reads a 0 as "the default" (three digits); 0.5 is floored to none.
var kWhole = 0.5

function depthField(depthUnit, d) {
    var depth = d !== undefined ? d : ["get", "depth"]
    if (depthUnit === "feet")
        return ["number-format", ["*", depth, 3.28084], { "max-fraction-digits": kWhole }]
    if (depthUnit === "fathoms")
        return ["case", ["<", depth, 18.288],
                ["number-format", ["/", depth, 1.8288], { "min-fraction-digits": 1, "max-fraction-digits": 1 }],
                ["number-format", ["/", depth, 1.8288], { "max-fraction-digits": kWhole }]]
    return ["case", ["<", depth, 31],
            ["number-format", depth, { "min-fraction-digits": 1, "max-fraction-digits": 1 }],
            ["number-format", depth, { "max-fraction-digits": kWhole }]]
}

function clearanceField(heightsInMetres) {
    var whose = ["match", ["get", "kind"], "bridge", "Bridge", "pipe", "Pipe", "conveyor", "Conveyor",
                 ["case", ["has", "power"], "Power line", "Cable"]]
    var value = heightsInMetres
        ? ["number-format", ["get", "clr"], { "max-fraction-digits": 1 }]
        : ["number-format", ["*", ["get", "clr"], 3.28084], { "max-fraction-digits": kWhole }]
    var text = ["concat", whose, " clearance ", value, heightsInMetres ? " m" : " ft",
                ["case", ["has", "opening"], " closed", ""]]
    return ["case", ["has", "clr"], text, ""]
}

// ---- close ships, beacons and the position

function alarmText(s, alarmShips, f) {
    if (!s) return ""
    var where = known(s.distance_m) ? f.nmText(s.distance_m) + " away, " + f.bearingText(s.bearing_deg) : ""
    var more = alarmShips && alarmShips.length > 1 ? " (and " + (alarmShips.length - 1) + " more)" : ""
    function placed(who) { return who + (where !== "" ? ", " + where : "") + more }
    if (s.beacon) return placed(s.kind ? s.kind : "Rescue beacon")
    var who = s.name ? s.name : s.kind ? "A " + String(s.kind).toLowerCase() : "A ship"
    // No closest approach (one not worked out yet, or gone with the ship's course): where it is,
    // rather than a pass at "0.00 nm".
    if (!known(s.cpa_m)) return placed(who)
    if (s.cpa_m < 100)
        return who + " is on a collision course, " + f.durationText(s.tcpa_s) + " away" + more
    return who + " will pass " + f.nmText(s.cpa_m) + " away in " + f.durationText(s.tcpa_s) + more
}

function alarmShip(alarm, shipList) {
    var ships = alarm && alarm.ships ? alarm.ships : []
    return ships.length ? MT.shipByMmsi(shipList, ships[0]) : null
}

function anchorAlarmText(anchor, heightU) {
    if (!anchor || !anchor.alarm || anchor.silenced) return ""
    if (anchor.alarm === "no_position") return "Anchor alarm: no position, the anchor isn't being watched"
    var d = known(anchor.distance_m) ? anchor.distance_m : 0
    return "Anchor dragging: " + Math.round(d * heightU.factor) + " " + heightU.symbol + " from the anchor"
}

function timerAlarmText(timer) { return timer && timer.done && !timer.silenced ? "Timer: time's up" : "" }

function offBoatNetwork(net, connections) {
    var here = net && net.wifi && net.wifi.length > 0 ? String(net.wifi[0]) : ""
    if (here === "" || !net || net.trusted !== false) return false
    return !(connections || []).some(function (c) { return c.status === "receiving" })
}

// Why there is no position, in plain words; the first rule that applies.
function noPositionReason(hasPosition, net, connections) {
    var conns = connections || []
    if (offBoatNetwork(net, conns)) return "No connections on “" + net.wifi[0] + "”."
    if (hasPosition) return "Position lost: last known shown in gray"
    if (conns.length === 0) return "Not connected"
    var i
    for (i = 0; i < conns.length; ++i) {
        var c = conns[i]
        if (c.status !== "receiving") continue
        var data = c.data || []
        if (data.length === 0 || data.some(function (k) { return k !== "AIS" }))
            return c.label + ": waiting for a position fix…"
    }
    for (i = 0; i < conns.length; ++i)
        if (conns[i].status === "receiving") return "No position: no GPS connected"
    for (i = 0; i < conns.length; ++i)
        if (conns[i].status === "unreadable") return conns[i].label + ": data arrives but can't be read"
    for (i = 0; i < conns.length; ++i)
        if (conns[i].status === "silent") return conns[i].label + ": connected, no data"
    for (i = 0; i < conns.length; ++i)
        if (conns[i].status === "retrying") return "Can't reach " + conns[i].label + ", retrying…"
    if (conns.every(function (c) { return c.status === "waiting" })) return "Waiting for your boat network"
    return "Connecting to " + conns[0].label + "…"
}

// ---- chart status, the download offer and the wind forecast

function bannerKey(charts) {
    var c = charts || {}
    return (c.action ? c.action : "") + "|" + (c.indicator_text ? c.indicator_text : "")
}
function bannerWords(charts) {
    if (charts.action === "get") return "No charts on this device yet."
    if (charts.action === "review") return charts.indicator_text + ". Don't rely on them."
    return "Charts: " + charts.indicator_text + "."
}
function bannerButton(action) {
    return action === "get" ? "Get charts" : action === "update" ? "Update all" : action === "check" ? "Check now" : "Show me"
}
function offerWords(offer) {
    var boat = offer.at === "boat"
    if (offer.some_installed)
        return (boat ? "More detailed charts for where your boat is." : "More detailed charts for here.") + " Download them?"
    return (boat ? "No charts where your boat is." : "No charts here.") + " Download charts?"
}
// The area to get for an offer: what the map shows, at most 100 x 100 nm, centred on the spot.
function offerArea(offer, corners) {
    var lats = corners.map(function (p) { return p[0] })
    var lons = corners.map(function (p) { return p[1] })
    var ns = Math.min(100, Geo.nmNorthSouth(Math.max.apply(null, lats) - Math.min.apply(null, lats)))
    var ew = Math.min(100, Geo.nmEastWest(Math.max.apply(null, lons) - Math.min.apply(null, lons), offer.lat))
    var b = Geo.boxAroundNm(offer.lat, offer.lon, ew, ns)
    return { west: b[0], south: b[1], east: b[2], north: b[3] }
}

function windProgress(weather) {
    var w = weather || {}
    if (!w.downloading) return 0
    var d = w.downloading[0], n = w.downloading[1]
    var part = w.downloading_part || [1, 1]
    var within = n > 0 ? d / n : 0
    return Math.max(0, Math.min(1, (part[0] - 1 + within) / Math.max(part[1], 1)))
}

function windBandColor(kn, bandKn, scale) {
    if (typeof kn !== "number" || isNaN(kn) || !scale || scale.length === 0) return "transparent"
    var x = kn / bandKn
    var band = x < 0.6 ? 0 : Math.max(1, Math.round(x))
    return scale[Math.min(band, scale.length - 1)]
}

// The status line of the wind key; f gives windMadeAt, windNextDue, windBehind, dayAndTime.
function windStatusText(weather, forecast, windDrawn, shownTimeS, f) {
    var w = weather || {}
    if (w.downloading) {
        var part = w.downloading_part || [1, 1]
        var which = part[1] > 1 ? " (" + part[0] + " of " + part[1] + ")" : ""
        var model = w.downloading_model ? String(w.downloading_model) : ""
        if (w.downloading[1] > 0)
            return "Downloading the wind forecast: " + (model !== "" ? model : "NOAA") + which + "…"
        return "Looking for a newer " + (model !== "" ? model + " " : "") + "forecast" + which + "…"
    }
    if (!windDrawn) {
        if (!forecast) return w.offline ? "No forecast yet. It downloads when there's internet." : "No forecast yet."
        var source = forecast.source ? forecast.source : "NOAA"
        if (f.windBehind(forecast.made_unix))
            return "Forecast from " + f.windMadeAt(forecast.made_unix) + " (" + source + "). A newer one is out."
        return "Latest forecast (" + source + ", " + f.windMadeAt(forecast.made_unix) + "). Next one due "
            + f.windNextDue(forecast.made_unix) + "."
    }
    if (!known(w.shown_made_unix)) {
        if (forecast && shownTimeS > forecast.last_unix + 5400)
            return "The forecast ends " + f.dayAndTime(forecast.last_unix) + "."
        if (w.busy) return "No forecast here. NOAA asked the app to wait; it tries again in an hour."
        return w.offline ? "No forecast here. It downloads when there's internet." : "No forecast here yet."
    }
    var models = w.shown_models && w.shown_models.length > 0 ? w.shown_models.join(" + ") : "NOAA"
    var made = w.shown_made_unix
    if (!w.newer_likely)
        return "Latest forecast (" + models + ", " + f.windMadeAt(made) + "). Next one due " + f.windNextDue(made) + "."
    return "Forecast from " + f.windMadeAt(made) + " (" + models + "). A newer one is out"
        + (w.offline ? ", but there's no internet to get it." : w.busy ? "; NOAA asked the app to wait an hour." : ".")
}

// ---- tides and currents

function currentWords(c) {
    if (!c || !known(c.kn)) return "—"
    var a = Math.abs(c.kn)
    if (a < c.slack_kn) return "Slack"
    return (c.estimated ? "About " : "") + a.toFixed(1) + " kn"
}
function currentNextWords(c, f) {
    if (!c || !c.next) return ""
    return (c.next.kind === "slack" ? "Slack" : "Strongest") + " in " + f.durationText(c.next.unix - c.at)
        + " (" + f.dayAndTime(c.next.unix) + ")"
}
function tideDay(nowS, offset) {
    var t = Math.round((nowS + offset) / 600) * 600
    return [t - 86400, t + 86400]
}

// ---- the route bar

function planSize(route, f) {
    var n = (route.waypoints || []).length
    if (n === 1) return "1 route point"
    var sum = (route.legs || []).reduce(function (a, l) { return a + (l.distance_m || 0) }, 0)
    return n + " route points · " + f.nmText(sum)
}
function routeBlocks(r, f) {
    if (!r.following || !known(r.next)) return []
    var n = (r.waypoints || []).length
    var eta = function (s) { return known(s) && s !== 0 ? "ETA " + f.clockText(s) : "" }
    return [{
        label: "To route point " + (r.next + 1), big: f.durationText(r.next_eta_s), eta: eta(r.next_eta_s),
        small: r.to_next ? f.nmText(r.to_next.distance_m) + " · " + f.bearingText(r.to_next.bearing_deg) : "",
        vmg: known(r.vmg_knots) ? "VMG " + f.speedText(r.vmg_knots) : "",
        fuel: known(r.next_fuel_l) ? f.fuelText(r.next_fuel_l) : ""
    }, {
        label: "To the end (" + n + ")", big: f.durationText(r.final_eta_s), eta: eta(r.final_eta_s),
        small: typeof r.remaining_m === "number" ? f.nmText(r.remaining_m) : "", vmg: "",
        fuel: known(r.final_fuel_l) ? f.fuelText(r.final_fuel_l) : ""
    }]
}
function hasLeave(trip, following, timeBarOpen, clockNowMs) {
    if (!trip || !trip.arrive_unix || following) return false
    return timeBarOpen || (trip.leave_unix || 0) > clockNowMs / 1000 + 60
}
function planEstimate(r, trip, leave, planShift, f) {
    if (!known(r.plan_s)) return ""
    var text = leave
        ? "Leave " + f.dayAndTime(trip.leave_unix + planShift) + " · Arrive " + f.dayAndTime(trip.arrive_unix + planShift)
        : f.durationText(r.plan_s) + " · ETA " + f.clockText(r.plan_s)
    if (known(r.plan_fuel_l)) text += " · " + f.fuelText(r.plan_fuel_l)
    return text
}

// ---- the ship card

function shipTitle(s) {
    if (s.name) return String(s.name)
    if (s.beacon) return s.kind ? String(s.kind) : "Rescue beacon"
    if (known(s.aton)) return "Aid to navigation"
    return "Unknown ship"
}
function shipKindLine(s) {
    var parts = []
    if (s.kind && !(s.beacon && !s.name)) parts.push(String(s.kind))
    if (s.doing) parts.push(String(s.doing))
    return parts.join(" · ")
}
function shipAgo(s, f) { return s < 60 ? s + " s" : f.durationText(s) }
function shipMessage(s, f) {
    if (!s.safety_text) return ""
    return "Message: “" + s.safety_text + "”" + (known(s.safety_age_s) ? ", " + shipAgo(s.safety_age_s, f) + " ago" : "")
}
function shipRedWords(s) {
    if (s.beacon && s.beacon_test)
        return "A rescue beacon being tested: it says nobody needs help, so its alarm doesn't sound."
    if (s.beacon) return "A rescue beacon: someone may be in the water or in a life raft near it."
    return "Passing closer than your alarm allows (Settings → Alarms)."
}
// distanceM: the alarm distance setting (alarms.ships_distance).
function shipComingWords(s, distanceM, f) {
    return "If you both hold course and speed, it will pass within " + f.nmText(distanceM)
        + " and the alarm will sound at " + f.clockText(s.alarm_in_s) + "."
}
function shipTiles(s, f) {
    var tiles = [{ big: f.nmText(s.distance_m), small: "away, " + f.bearingText(s.bearing_deg), warn: false }]
    if (known(s.cpa_m)) {
        tiles.push({ big: f.nmText(s.cpa_m), small: known(s.aton) ? "closest you pass" : "closest it comes",
                     warn: (!!s.alarm && !s.beacon) || known(s.alarm_in_s) })
        tiles.push({ big: f.durationText(s.tcpa_s), small: "until then", warn: false })
    } else if (!known(s.aton)) {
        tiles.push({ big: "—", small: "not getting closer", warn: false })
    }
    return tiles
}
function sizeText(m, heightU) { return Math.round(m * heightU.factor) + " " + heightU.symbol }
function shipFacts(s, f) {
    var lines = []
    var motion = []
    if (known(s.sog_knots)) motion.push("Speed " + f.speedText(s.sog_knots))
    if (known(s.cog_deg) && !s.still) motion.push("course " + f.bearingText(s.cog_deg))
    if (known(s.heading_deg)) motion.push("heading " + f.bearingText(s.heading_deg))
    if (motion.length) lines.push(motion.join(", "))
    var size = []
    if (known(s.length_m)) size.push(sizeText(s.length_m, f.heightU) + " long")
    if (known(s.beam_m)) size.push(sizeText(s.beam_m, f.heightU) + " wide")
    if (known(s.draft_m)) size.push("draws " + f.boatText(s.draft_m))
    if (size.length) {
        var t = size.join(", ")
        lines.push(t.charAt(0).toUpperCase() + t.slice(1))
    }
    if (s.destination) lines.push("Going to " + s.destination)
    return lines
}
function shipHeard(s, f) {
    var age = known(s.age_s) ? s.age_s : 0
    if (s.lost) return "Not heard for " + shipAgo(age, f) + ": it may have moved on from here."
    return "Heard " + shipAgo(age, f) + " ago"
}
function shipIdentity(s) {
    var parts = ["MMSI " + s.mmsi]
    if (s.call_sign) parts.push("call sign " + s.call_sign)
    if (s["class"]) parts.push("class " + s["class"] + " AIS")
    return parts.join(" · ")
}

// ---- what the chart manager tells (its page comes later; the chip and banner need these)
function indicatorColour(indicator) {
    return indicator === "green" ? "#2f9e44" : indicator === "yellow" ? "#e0a100" : "#d92d20"
}
function jobText(job) {
    if (!job) return ""
    var pct = job.bytes_total > 0 ? " " + Math.floor(100 * job.bytes_done / job.bytes_total) + "%" : ""
    if (job.phase === "checking") return "Checking NOAA for new charts…"
    if (job.kind === "upgrade") return "Updating your charts to show more detail…" + pct
    if (job.kind === "remove" && job.phase !== "building") return "Removing charts…"
    if (job.phase === "building") return "Preparing the charts for the map…" + pct
    return (job.phase === "installing" ? "Installing " : "Downloading ") + job.current + " (" + (job.done + 1) + " of " + job.total + ")"
}
