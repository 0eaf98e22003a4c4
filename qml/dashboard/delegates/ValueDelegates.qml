import QtQuick
import Navorin
import "../../js/DashLayout.js" as L

// The tile delegates for values and navigation: bars, graph, gauge, position, wind, direction, compass.
// The page asks componentFor() first; null means "not one of ours".
Item {
    id: family
    visible: false
    required property var page

    function componentFor(type, shape) {
        switch (type) {
        case "number":
            return shape === "half" || shape === "dial" ? gaugeTile : shape === "graph" ? graphTile : null
        case "wind": return shape === "compass" ? compassTile : windTile
        case "direction": return directionTile
        case "bars": return barsTile
        case "position": return positionTile
        }
        return null
    }

    function num(x) { return typeof x === "number" && isFinite(x) }
    function parsed(text, none) { try { var o = JSON.parse(text); return o === null || o === undefined ? none : o } catch (e) { return none } }
    // A value in degrees, NaN when it is not there: the tiles themselves bring it into 0..359
    // after rounding, so 359.7° reads 000°.
    function degOf(v) { return v && num(v.value) ? v.value * 180 / Math.PI : NaN }
    function stale(v) { return !!(v && v.stale) }
    // A speed as its text and unit ("12.0 kn"), or "--".
    function speedText(v) {
        var s = page.valueText(v)
        return s.text === "--" ? "--" : s.unit ? s.text + " " + s.unit : s.text
    }
    // The winds a wind drawing needs, looked up by path in the values the page shows (five
    // searches of the whole list made this a good part of the page's work at every poll), with
    // the angles in degrees, the speeds' texts and whether each has stopped coming, which every
    // wind tile shows, worked out once.
    function winds() {
        var f = function (p) { return page.valueOf(p) }
        var ta = f("environment.wind.angleTrueWater") || f("environment.wind.angleTrueGround")
        var w = { aa: f("environment.wind.angleApparent"), as: f("environment.wind.speedApparent"),
                  ta: ta, ts: f("environment.wind.speedTrue") }
        w.aaDeg = degOf(w.aa)
        w.taDeg = degOf(w.ta)
        w.asText = speedText(w.as)
        w.tsText = speedText(w.ts)
        w.aaStale = stale(w.aa)
        w.asStale = stale(w.as)
        w.taStale = stale(w.ta)
        w.tsStale = stale(w.ts)
        return w
    }
    // Found once a poll for every wind tile, not once per tile.
    readonly property var windsNow: winds()

    Component {
        id: gaugeTile
        GaugeTile {
            property var tile: null
            readonly property var v: tile ? page.valueOf(tile.path) : null
            readonly property string kind: v && v.kind ? v.kind : tile && tile.tkind ? tile.tkind : "number"
            readonly property var start: page.gaugeStart(tile ? tile.path : "", kind, NaN)
            readonly property var own: tile ? family.parsed(tile.tscale, null) : null
            readonly property var ends: own && family.num(own.lo) && family.num(own.hi) ? own : start
            readonly property var text: page.valueText(v)
            readonly property string which: tile ? tile.tminmax : ""
            name: page.tileName(tile)
            shape: tile && tile.tshape ? tile.tshape : "half"
            lo: page.shownOf(kind, ends.lo)
            hi: page.shownOf(kind, ends.hi)
            bands: {
                var b = tile ? family.parsed(tile.tbands, []) : []
                if (!Array.isArray(b)) return []
                return b.filter(function (x) { return x && family.num(x.lo) && family.num(x.hi) }).map(function (x) {
                    return { c: String(x.c), lo: page.shownOf(kind, x.lo), hi: page.shownOf(kind, x.hi) }
                })
            }
            value: v && family.num(v.value) ? page.shownOf(kind, v.value) : NaN
            valueText: text.text
            unit: text.unit
            low: (which === "low" || which === "both") && v && family.num(v.low) ? page.shownOf(kind, v.low) : NaN
            high: (which === "high" || which === "both") && v && family.num(v.high) ? page.shownOf(kind, v.high) : NaN
            rangeTexts: which ? page.rangeLine(v, which) : []
            stale: family.stale(v)
            labelSize: page.labelFor(height)
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: graphTile
        GraphTile {
            property var tile: null
            readonly property var v: tile ? page.valueOf(tile.path) : null
            // The core's own value, for its kind and names while the timeline is moved back; at
            // now it is the one shown, found without a search of the whole list.
            readonly property var live: !tile ? null : page.notNow ? page.valueOf(tile.path, page.coreValues) : v
            readonly property string kind: live && live.kind ? live.kind : tile && tile.tkind ? tile.tkind : "number"
            // A ring takes a sample once every `every` seconds: a graph of ten-second samples
            // copies its ring (and draws its line) then, not at every second's tick.
            readonly property string ringStamp: {
                page.historyTick
                var h = tile ? page.history[tile.path] : null
                return h ? tile.path + "/" + every + "/" + Math.floor(h.n / every) : ""
            }
            // The ring is changed in place: its stamp is what makes this copy again.
            readonly property var ring: {
                ringStamp
                var h = tile ? page.history[tile.path] : null
                var r = h && h.rings ? h.rings[every] : null
                return r ? r.slice() : []
            }
            // The sample at the timeline's time while it is moved back; none ahead of now.
            readonly property var then: {
                if (shiftS >= 0) return null
                var i = ring.length - 1 + Math.round(shiftS / every)
                return i >= 0 && i < ring.length && family.num(ring[i]) ? { kind: kind, path: tile ? tile.path : "", value: ring[i] } : null
            }
            every: tile ? tile.tevery : 10
            shownPoints: tile ? tile.tpoints : 0
            shiftS: page.window && family.num(page.window.timeOffset) ? page.window.timeOffset : 0
            numberAt: tile && tile.tnumber ? tile.tnumber : "above"
            points: ring
            scale: page.unitConv(kind)
            name: !tile ? "" : tile.tlabel ? tile.tlabel
                : live ? (page.shortLabels && live.short ? live.short : live.name || page.nameOf(tile.path))
                : tile.tname ? tile.tname : page.nameOf(tile.path)
            shown: page.valueText(shiftS < 0 ? then : v)
            stale: family.stale(v) && shiftS === 0
            labelSize: page.labelFor(height)
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            valueAlign: page.valueAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: windTile
        WindTile {
            property var tile: null
            readonly property string source: tile ? tile.tsource : ""
            readonly property bool trueMain: source === "true"
            readonly property var w: family.windsNow
            both: source === "both"
            angle: trueMain ? w.taDeg : w.aaDeg
            speedText: trueMain ? w.tsText : w.asText
            trueAngle: w.taDeg
            trueSpeedText: w.tsText
            otherAngle: both ? NaN : trueMain ? w.aaDeg : w.taDeg
            otherText: {
                if (both) return ""
                var a = trueMain ? w.aaDeg : w.taDeg
                if (!(trueMain ? w.as : w.ts) && isNaN(a)) return ""
                return (trueMain ? "apparent " : "true ") + (trueMain ? w.asText : w.tsText)
                       + (isNaN(a) ? "" : " · " + Math.round(Math.abs(a)) + "°")
            }
            stale: (trueMain ? w.taStale || w.tsStale : w.aaStale || w.asStale) || (both && (w.taStale || w.tsStale))
            shape: tile && tile.tshape ? tile.tshape : "dial"
            name: tile && tile.tlabel ? tile.tlabel : both ? "Wind"
                : page.shortLabels ? (trueMain ? "TWA" : "AWA") : trueMain ? "True wind" : "Apparent wind"
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: compassTile
        CompassTile {
            property var tile: null
            readonly property var w: family.windsNow
            readonly property var hdg: page.valueOf("navigation.headingTrue")
            readonly property var cog: page.valueOf("navigation.courseOverGroundTrue")
            readonly property bool hasHdg: hdg !== null && family.num(hdg.value)
            readonly property var route: page.window && !page.notNow && page.window.route ? page.window.route : ({})
            readonly property var toNext: route.following === true && route.to_next ? route.to_next : null
            heading: hasHdg ? family.degOf(hdg) : family.degOf(cog)
            headingIsCourse: !hasHdg && !isNaN(family.degOf(cog))
            course: family.degOf(cog)
            apparentAngle: w.aaDeg
            apparentSpeed: w.asText
            trueAngle: w.taDeg
            trueSpeed: w.tsText
            routeBearing: toNext && family.num(toNext.bearing_deg) ? toNext.bearing_deg : NaN
            routeNumber: toNext && family.num(route.next) ? route.next + 1 : 0
            // The heading drawn, whichever value gave it, greys the card when it stops coming.
            stale: family.stale(hasHdg ? hdg : cog) || w.aaStale || w.asStale
            name: tile && tile.tlabel ? tile.tlabel : "Wind"
            labelSize: page.labelFor(height)
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: directionTile
        DirectionTile {
            property var tile: null
            readonly property string alsoPath: tile ? tile.talso : ""
            readonly property var v: tile ? page.valueOf(tile.path) : null
            readonly property var v2: alsoPath ? page.valueOf(alsoPath) : null
            direction: family.degOf(v)
            magnetic: tile ? /Magnetic$/.test(tile.path) : false
            also: family.degOf(v2)
            alsoMagnetic: /Magnetic$/.test(alsoPath)
            alsoLabel: !alsoPath ? ""
                : v2 ? String(v2.short || v2.name || "").replace(/ M$/, "")
                : L.USUAL_SHORT[alsoPath] || page.nameOf(alsoPath)
            stale: family.stale(v) || family.stale(v2)
            shape: tile && tile.tshape ? tile.tshape : "rose"
            name: page.tileName(tile)
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: barsTile
        BarsTile {
            property var tile: null
            readonly property var paths: { var p = tile ? family.parsed(tile.tpaths, []) : []; return Array.isArray(p) ? p : [] }
            readonly property var labels: { var l = tile ? family.parsed(tile.tlabels, {}) : {}; return l && typeof l === "object" && !Array.isArray(l) ? l : {} }
            bars: page.barsOf(paths, labels, function (p) { return page.remembered[p] || {} }, page.boatValues)
            shape: tile && tile.tshape ? tile.tshape : "vertical"
            name: tile && tile.tlabel ? tile.tlabel : "Levels"
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }

    Component {
        id: positionTile
        PositionTile {
            property var tile: null
            readonly property string format: tile && tile.tshape ? tile.tshape : "dm"
            // Hidden, the tile does not follow the moving boat; shown, it reads the position at once.
            readonly property bool there: page.shown && !!page.core && page.core.hasPosition === true && !page.notNow
            latText: there ? L.positionText(page.core.latitude, true, format) : "--"
            lonText: there ? L.positionText(page.core.longitude, false, format) : "--"
            stale: !!page.core && page.core.positionStale === true
            name: tile && tile.tlabel ? tile.tlabel : page.shortLabels ? "POS" : "Position"
            palette: page.tilePalette
            layout: page.tileLayout
            labelAlign: page.labelAlign
            valueAlign: page.valueAlign
            radius: page.tileRadius
            border.width: page.tileBorder
            TapHandler { enabled: !page.editing; onTapped: page.poke() }
        }
    }
}
