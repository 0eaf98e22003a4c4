import QtQuick
import MapLibre 4.0
import "../js/Cards.js" as Cards
import "../js/SettingDefaults.js" as SettingDefaults

// The chart set's own layers restyled in place from the safety depth, the depth unit, the
// tide at the chart and the plain chart: paint, layout and filters only, no new tiles.
Item {
    id: rs
    visible: false

    required property var objects
    readonly property var view: objects.view
    readonly property var window: view.window
    readonly property var settings: window.core && window.core.settings ? window.core.settings : ({})
    function c(day) { return view.c(day) }

    readonly property real safetyDepth: window.safetyDepth !== undefined ? window.safetyDepth
                                        : SettingDefaults.number(window.core, "boat.safety_depth")
    readonly property var contours: {
        var list = window.fixedContours && window.fixedContours.length ? window.fixedContours
                   : (window.chartset && window.chartset.contours ? window.chartset.contours : [])
        return list.map(Number).filter(isFinite).sort(function (a, b) { return a - b })
    }
    function contourAtLeast(d) {
        for (var i = 0; i < contours.length; ++i)
            if (contours[i] >= d)
                return contours[i]
        return contours.length ? contours[contours.length - 1] : d
    }
    readonly property real shallowContour: window.shallowContour !== undefined ? window.shallowContour : contourAtLeast(2.0)
    readonly property real safetyContour: window.safetyContour !== undefined ? window.safetyContour : contourAtLeast(safetyDepth)
    readonly property real deepContour: window.deepContour !== undefined ? window.deepContour : contourAtLeast(30.0)
    readonly property string depthUnit: String(SettingDefaults.value(window.core, "units.depth"))
    readonly property var depthU: window.depthU ? window.depthU
        : depthUnit === "feet" ? { factor: 3.28084, decimals: 0 }
        : depthUnit === "fathoms" ? { factor: 0.546807, decimals: 1 } : { factor: 1, decimals: 1 }
    // A depth written in the depth unit: metres with tenths below 31 m, feet whole, fathoms
    // with tenths below 10 fathoms.
    function depthField(d) { return window.depthField ? window.depthField(d) : Cards.depthField(depthUnit, d) }
    readonly property var dangerDries: window.dangerDries ? window.dangerDries : ["match", ["coalesce", ["get", "watlev"], 0], [1, 2, 4, 5], true, false]
    readonly property var dangerIsolated: window.dangerIsolated ? window.dangerIsolated
        : ["all", ["has", "depth"], ["<=", ["get", "depth"], safetyContour], [">=", ["coalesce", ["get", "area"], -1000], safetyContour]]
    readonly property var namesShown: window.namesShown ? window.namesShown : [">=", ["zoom"], ["coalesce", ["get", "minz"], 0]]

    readonly property bool plain: objects.windPlain
    readonly property bool tideOn: view.requests.labelTideOn
    readonly property real areaTide: view.requests.areaTide
    readonly property real labelTide: view.requests.labelTide
    readonly property string plainWater: objects.plainWater
    readonly property string plainLand: objects.plainLand

    readonly property var chartedColour: ["case",
        ["all", ["<", ["get", "drval1"], 0], ["<=", ["get", "drval2"], 0]], c("#a3c99c"),
        ["<", ["get", "drval1"], shallowContour], c("#86b6e0"),
        ["<", ["get", "drval1"], safetyContour], c("#aacdea"),
        ["<", ["get", "drval1"], deepContour], c("#cfe2f2"),
        c("#f4f8fb")]
    readonly property var tidalRange: ["all", ["has", "tidal"], [">", ["get", "drval2"], ["get", "drval1"]]]
    readonly property var depthColour: plain ? plainWater : !tideOn ? chartedColour
        : ["case",
           ["all", tidalRange, ["<", ["+", ["get", "drval1"], areaTide], 0]],
           ["interpolate", ["linear"], ["/", ["max", ["+", ["get", "drval2"], areaTide], 0], ["-", ["get", "drval2"], ["get", "drval1"]]],
            0, c("#a3c99c"), 1, c("#86b6e0")],
           ["all", tidalRange, ["<", ["get", "drval1"], 0]], c("#86b6e0"),
           chartedColour]

    LayerParameter { id: underStyle; styleId: "under"; type: "fill"
        paint: ({ "fill-color": ["case", ["has", "land"], rs.plain ? rs.plainLand : rs.c("#e4d5a5"), rs.depthColour] }) }
    LayerParameter { id: depareStyle; styleId: "depare"; type: "fill"; paint: ({ "fill-color": rs.depthColour }) }
    LayerParameter { id: plainBackground; styleId: "background"; type: "background"; paint: ({ "background-color": rs.plain ? rs.plainWater : rs.c("#d3d6d9") }) }
    LayerParameter { id: plainLndare; styleId: "lndare"; type: "fill"; paint: ({ "fill-color": rs.plain ? rs.plainLand : rs.c("#e4d5a5") }) }
    LayerParameter { id: plainWorldSea; styleId: "world-sea"; type: "background"
        paint: ({ "background-color": rs.plain ? rs.plainWater : rs.c("#a6cbe6"), "background-opacity": rs.objects.worldOpacity }) }
    LayerParameter { id: plainWorldLand; styleId: "world-land"; type: "fill"; property string source: "world-land"
        paint: ({ "fill-color": rs.plain ? rs.plainLand : rs.c("#efe2bf"), "fill-outline-color": rs.plain ? rs.plainLand : rs.c("#b8a77c"),
                  "fill-opacity": rs.objects.worldOpacity }) }
    LayerParameter { id: plainWorldLakes; styleId: "world-lakes"; type: "fill"; property string source: "world-lakes"
        paint: ({ "fill-color": rs.plain ? rs.plainWater : rs.c("#a6cbe6"), "fill-outline-color": rs.plain ? rs.plainWater : rs.c("#b8a77c"),
                  "fill-opacity": rs.objects.worldOpacity }) }
    FilterParameter { id: plainNames; styleId: "names"
        expression: rs.plain ? ["all", rs.namesShown, ["match", ["get", "kind"], ["town", "land"], true, false]] : rs.namesShown }
    LayerParameter { id: plainNamesInk; styleId: "names"; type: "symbol"
        paint: ({ "text-color": rs.plain ? rs.c("#1b1f24") : ["match", ["get", "kind"], "sea", rs.c("#2f5f8a"), "land", rs.c("#6b5532"), rs.c("#2b2f33")],
                  "text-halo-color": rs.c("#ffffff"), "text-halo-width": rs.plain ? 1.8 : 1.2 }) }
    LayerParameter { id: plainPlacesInk; styleId: "world-places"; type: "symbol"
        paint: ({ "text-color": rs.plain ? rs.c("#1b1f24") : rs.c("#4f4637"), "text-halo-color": rs.plain ? rs.c("#ffffff") : rs.c("#f4f1ea"),
                  "text-halo-width": rs.plain ? 1.8 : 1.5 }) }
    readonly property var isSafety: ["==", ["get", "valdco"], safetyContour]
    LayerParameter { id: depcntStyle; styleId: "depcnt"; type: "line"
        paint: ({ "line-color": ["case", rs.isSafety, rs.c("#1e2a33"), rs.c("#7792a8")], "line-width": ["case", rs.isSafety, 2.5, 0.8] }) }
    readonly property var shallowSounding: ["<", ["get", "depth"], safetyDepth]
    readonly property bool tidalSoundings: tideOn && !plain
    LayerParameter { id: soundgStyle; styleId: "soundg"; type: "symbol"
        layout: rs.tidalSoundings
            ? { "text-field": ["case", ["has", "tidal"], rs.depthField(["max", ["+", ["get", "depth"], rs.labelTide], 0]), rs.depthField()],
                "text-font": ["case", ["has", "tidal"], ["literal", ["Noto Sans Italic"]], ["literal", ["Noto Sans Regular"]]] }
            : { "text-field": rs.depthField(), "text-font": ["Noto Sans Regular"] }
        paint: ({ "text-color": rs.tidalSoundings
            ? ["case", ["has", "tidal"], ["case", rs.shallowSounding, rs.c("#4a1d96"), rs.c("#8a6bc4")], ["case", rs.shallowSounding, rs.c("#111418"), rs.c("#7c848c")]]
            : ["case", rs.shallowSounding, rs.c("#111418"), rs.c("#7c848c")] }) }
    LayerParameter { id: depcntLabelStyle; styleId: "depcnt-label"; type: "symbol"
        layout: ({ "text-field": ["number-format", ["*", ["get", "valdco"], rs.depthU.factor], { "max-fraction-digits": rs.depthU.decimals || Cards.kWhole }] }) }
    readonly property var isRock: ["==", ["get", "kind"], "rock"]
    LayerParameter { id: dangersStyle; styleId: "dangers"; type: "symbol"
        layout: ({
            "icon-image": ["case", rs.dangerIsolated, "dg-isolated",
                           ["all", rs.isRock, rs.dangerDries], "dg-rock-awash",
                           ["has", "depth"], ["case", ["<=", ["get", "depth"], 20], "dg-hazard", "dg-hazard-deep"],
                           rs.isRock, "dg-rock-unknown",
                           ["==", ["get", "kind"], "wreck"], ["case", ["==", ["get", "cat"], 2], "dg-wreck-dangerous", "dg-wreck"],
                           rs.dangerDries, "dg-obstn-dries", "dg-obstn"],
            "symbol-sort-key": ["case", rs.dangerIsolated, 0, rs.dangerDries, 1,
                                ["has", "depth"], ["+", 2, ["/", ["min", ["max", ["get", "depth"], 0], 100], 100]], 3],
            "text-field": ["case", ["all", ["has", "depth"], ["!", rs.dangerIsolated], ["!", ["all", rs.isRock, rs.dangerDries]]], rs.depthField(), ""] }) }
    LayerParameter { id: overheadLabelStyle; styleId: "overhead-label"; type: "symbol"
        layout: ({ "text-field": rs.window.clearanceField ? rs.window.clearanceField() : "" }) }

    readonly property var all: [underStyle, depareStyle, plainBackground, plainLndare, plainWorldSea, plainWorldLand, plainWorldLakes,
        plainNames, plainNamesInk, plainPlacesInk, depcntStyle, soundgStyle, depcntLabelStyle, dangersStyle]
    property bool on: false
    function apply(yes) {
        if (yes === on)
            return
        on = yes
        var list = all.slice()
        if (window.clearanceField)
            list.push(overheadLabelStyle)
        for (var i = 0; i < list.length; ++i) {
            if (yes)
                view.map.addStyleParameter(list[i])
            else
                view.map.removeStyleParameter(list[i])
        }
    }
}
