import QtQuick
import MapLibre 4.0
import Navorin

// The sources, layers, images and filters a chart view adds over the chart style, the
// restyling of the chart set's own layers, and the wind colour pictures with the plain chart.
Item {
    id: so
    visible: false

    required property var view
    readonly property var window: view.window
    readonly property var core: window.core
    readonly property var styles: window.chartStyles
    readonly property string palette: window.palette || "day"
    readonly property alias shipNames: aisName
    readonly property string noShip: '{"type":"FeatureCollection","features":[]}'
    function c(day) { return view.c(day) }
    function keep(day) { return view.keep(day) }
    function vivid(day) { return view.vivid(day) }
    function icon(path) { return path ? String(path) : "" }

    readonly property var iconsOn: ["icon-allow-overlap", true]
    readonly property var notAlarming: ["==", ["coalesce", ["get", "alarm"], ""], ""]
    readonly property var notBeacon: ["all", ["==", ["coalesce", ["get", "beacon"], ""], ""], ["==", ["coalesce", ["get", "aton"], ""], ""]]
    readonly property var shipShownAtZoom: ["any", ["!", ["coalesce", ["get", "still"], false]], ["!", notAlarming], [">=", ["zoom"], 9]]
    readonly property var shipIconImage: ["case", ["!", notAlarming], "ais-ship-alarm", ["coalesce", ["get", "lost"], false], "ais-ship-lost", "ais-ship"]
    readonly property var shipIconSize: ["interpolate", ["linear"], ["zoom"],
        7, ["case", ["!", notAlarming], 0.7, ["coalesce", ["get", "still"], false], 0.24, 0.33],
        10, ["case", ["!", notAlarming], 0.7, ["coalesce", ["get", "still"], false], 0.4, 0.55]]
    function partIs(p) { return ["==", ["get", "part"], p] }
    readonly property var knSteps: ["step", ["coalesce", ["get", "kn"], 0]]
    function byKn(values) {
        var e = ["step", ["coalesce", ["get", "kn"], 0], values[0]]
        var at = [0.5, 1, 1.5, 2.5, 3.5, 4.5, 5.5]
        for (var i = 0; i < at.length; ++i)
            e.push(at[i], values[i + 1])
        return e
    }

    // ---- The world map under the chart ---------------------------------------------------------
    // The world map fades out past zoom 8, where a chart takes over. Where no installed chart
    // does (no chart at all, or none in the chart manager's area) it stays at every zoom, so
    // that the screen is never a plain grey; while plain it stays opaque too.
    readonly property var chartsState: window.chartsState || (core ? core.charts : null) || ({})
    readonly property bool managerAreaUncharted: view.onChartsPage && !!chartsState.area && Number(chartsState.remove_count || 0) === 0
    readonly property bool worldKept: !window.chartMode || managerAreaUncharted
    readonly property var worldFade: window.worldFade ? window.worldFade : ["interpolate", ["linear"], ["zoom"], 8, 1, 9, 0]
    readonly property bool worldWhole: worldKept || windPlain
    readonly property var worldOpacity: worldWhole ? 1 : worldFade
    readonly property real worldMaxZoom: worldWhole ? 24 : 9
    LayerParameter { id: worldSeaKept; styleId: "world-sea"; type: "background"; property real maxzoom: so.worldMaxZoom
        paint: ({ "background-opacity": so.worldOpacity }) }
    LayerParameter { id: worldLandKept; styleId: "world-land"; type: "fill"; property real maxzoom: so.worldMaxZoom
        paint: ({ "fill-opacity": so.worldOpacity }) }
    LayerParameter { id: worldLakesKept; styleId: "world-lakes"; type: "fill"; property real maxzoom: so.worldMaxZoom
        paint: ({ "fill-opacity": so.worldOpacity }) }
    property alias worldSeaKept: worldSeaKept

    // ---- Wind colours and the plain chart ------------------------------------------------------
    readonly property bool windColorsWanted: view.requests.windBarbsWanted && (view.windStyle === "colors" || view.windStyle === "colors_barbs")
    readonly property bool windPlain: windColorsWanted
    readonly property var windPlainKeep: ["background", "under", "depare", "lndare", "coalne", "world-sea", "world-land",
        "world-lakes", "wind-colors-a", "wind-colors-b", "wind-coast", "names", "world-places"]
    property var windHiders: ({})
    readonly property var windNone: ["==", ["get", "b"], -1]
    property int windColorsShown: 0
    property int windColorsPending: -1
    readonly property string plainWater: window.plainWater ? String(window.plainWater) : c("#ffffff")
    readonly property string plainLand: window.plainLand ? String(window.plainLand) : c("#9ba1a7")
    readonly property real windBandKn: window.windBandKn || 5
    onWindColorsWantedChanged: showWindColors()
    onPaletteChanged: showWindColors()
    onWindBandKnChanged: showWindColors()

    component WindColorsSource: SourceParameter {
        type: "image"
        property string url: so.styles ? so.styles.windColorsNone() : ""
        property var coordinates: [[-180, 85], [180, 85], [180, -85], [-180, -85]]
    }
    WindColorsSource { id: windColorsA; styleId: "wind-colors-a" }
    WindColorsSource { id: windColorsB; styleId: "wind-colors-b" }
    property alias windColorsA: windColorsA
    property alias windColorsB: windColorsB
    LayerParameter { id: windColorsLayerA; styleId: "wind-colors-a"; type: "raster"; property string source: "wind-colors-a"; paint: ({ "raster-opacity": so.windColorsShown === 0 ? 1 : 0 }) }
    LayerParameter { id: windColorsLayerB; styleId: "wind-colors-b"; type: "raster"; property string source: "wind-colors-b"; paint: ({ "raster-opacity": so.windColorsShown === 1 ? 1 : 0 }) }
    LayerParameter { id: windCoastLayer; styleId: "wind-coast"; type: "line"; layout: ({ visibility: so.windPlain ? "visible" : "none" }) }
    property Timer windColorsSwap: Timer {
        interval: 400
        onTriggered: if (so.windColorsPending >= 0) { so.windColorsShown = so.windColorsPending; so.windColorsPending = -1 }
    }
    function sameCorners(a, b) { return JSON.stringify(a) === JSON.stringify(b) }
    function showWindColors() {
        var sp = windColorsWanted ? view.requests.windSpeedsNow : null
        if (!sp || !sp.data || !styles) {
            windColorsSwap.stop()
            windColorsPending = -1
            var none = styles ? styles.windColorsNone() : ""
            windColorsA.url = none
            windColorsB.url = none
            return
        }
        var corners = [[sp.west, sp.north], [sp.east, sp.north], [sp.east, sp.south], [sp.west, sp.south]]
        var url = styles.windColors(sp.data, sp.cols, sp.rows, palette, windBandKn)
        var shownPic = windColorsShown === 0 ? windColorsA : windColorsB
        if (windColorsPending < 0 && sameCorners(shownPic.coordinates, corners)) {
            shownPic.url = url
            return
        }
        var other = windColorsShown === 0 ? windColorsB : windColorsA
        other.coordinates = corners
        other.url = url
        windColorsPending = windColorsShown === 0 ? 1 : 0
        if (!windColorsSwap.running)
            windColorsSwap.start()
    }
    property Component windHider: Component {
        LayerParameter {
            layout: ({ visibility: so.windPlain ? "none" : "visible" })
        }
    }
    function addWindHiders() {
        var list = (window.chartset && window.chartset.layers ? window.chartset.layers : []).concat([{ id: "world-lake-names", type: "symbol" }])
        var hiders = windHiders
        for (var i = 0; i < list.length; ++i) {
            var l = list[i]
            if (!l || !l.id || windPlainKeep.indexOf(l.id) >= 0 || hiders[l.id])
                continue
            var h = windHider.createObject(so, { styleId: l.id, type: l.type })
            hiders[l.id] = h
            view.map.addStyleParameter(h)
        }
        windHiders = hiders
    }
    Connections {
        target: so.window
        ignoreUnknownSignals: true
        function onChartsetChanged() { so.addWindHiders() }
    }

    // ---- Sources -------------------------------------------------------------------------------
    SourceParameter {
        id: veilSource; styleId: "charts-veil"; type: "geojson"
        property string data: so.windPlain || !so.core || !so.core.chartsVeil ? so.noShip : so.core.chartsVeil
    }
    SourceParameter {
        id: tideSource; styleId: "tide-stations"; type: "geojson"
        property string data: so.view.tidesLayerOn && so.window.tideStationsJson && !so.windPlain ? so.window.tideStationsJson : so.noShip
    }
    SourceParameter {
        id: currentSource; styleId: "current-arrows"; type: "geojson"
        property string data: so.view.requests.currentArrowsJson !== "" ? so.view.requests.currentArrowsJson : so.noShip
    }
    SourceParameter { id: tracksSource; styleId: "tracks"; type: "geojson"; property string data: so.window.tracksData || so.noShip }
    SourceParameter { id: trackTailSource; styleId: "track-tail"; type: "geojson"; property string data: so.window.trackTailData || so.noShip }
    readonly property string markersJson: {
        var list = core && core.markers ? core.markers : []
        var feats = []
        for (var i = 0; i < list.length; ++i) {
            var m = list[i]
            if (!m || m.shown === false || !isFinite(m.lat) || !isFinite(m.lon))
                continue
            feats.push({ type: "Feature", geometry: { type: "Point", coordinates: [m.lon, m.lat] },
                         properties: { icon: m.icon ? String(m.icon) : "marker" } })
        }
        return JSON.stringify({ type: "FeatureCollection", features: feats })
    }
    SourceParameter { id: markersSource; styleId: "markers"; type: "geojson"; property string data: so.markersJson }
    SourceParameter {
        id: aisSource; styleId: "ais"; type: "geojson"
        // A hidden view (the dashboard's chart tile behind the chart page) takes no ships: each
        // poll's are read and laid out anew, for nothing shown. The ships' text goes from the
        // core to the map in C++, never onto the script heap.
        feed: so.core ? so.core : null
        feedProperty: "ships"
        feedOn: !!so.view.shipsLayerOn && !!so.view.visible
        property string data: so.noShip
    }
    property alias aisSource: aisSource
    property alias veilSource: veilSource
    property alias tideSource: tideSource
    property alias ownshipSource: ownshipSource
    readonly property bool shipOnScreen: window.shipOnScreen !== undefined ? !!window.shipOnScreen : !!(core && core.hasPosition && !window.bench)
    SourceParameter {
        id: ownshipSource; styleId: "ownship"; type: "geojson"
        property string data: so.shipOnScreen || !so.core || !so.core.ownShip ? so.noShip : so.core.ownShip
    }

    // ---- Images ----------------------------------------------------------------------------------
    readonly property string ink: "#1d4f91"
    component Picture: ImageParameter {}
    readonly property var curLengths: [70, 90, 110, 130, 154, 178, 200, 220]
    Instantiator {
        id: curImages
        model: so.styles ? 8 : 0
        delegate: ImageParameter {
            required property int index
            styleId: "cur-" + index
            source: so.styles.currentIcon(so.keep(so.window.currentInk || so.ink), so.c("#ffffff"), "cur-" + index + "-" + so.palette, so.curLengths[index])
        }
    }
    Picture { id: curSlack; styleId: "cur-slack"; source: so.styles ? so.styles.currentSlackIcon(so.keep(so.window.currentInk || so.ink), so.c("#ffffff"), "cur-slack-" + so.palette, 80) : "" }
    Picture { id: curMarkF; styleId: "cur-mark-forward"; source: so.styles ? so.styles.currentMarkIcon(so.keep(so.window.currentMarkInk || "#10151a"), "cur-mark-forward-" + so.palette, true) : "" }
    Picture { id: curMarkB; styleId: "cur-mark-back"; source: so.styles ? so.styles.currentMarkIcon(so.keep(so.window.currentMarkInk || "#10151a"), "cur-mark-back-" + so.palette, false) : "" }
    Picture { id: shipImg; styleId: "ais-ship"; source: so.styles ? so.styles.shipIcon(so.keep("#138a3d"), so.c("#ffffff"), "ais-ship-" + so.palette, false) : "" }
    Picture { id: shipLostImg; styleId: "ais-ship-lost"; source: so.styles ? so.styles.shipIcon(so.keep("#8a8f98"), so.c("#ffffff"), "ais-ship-lost-" + so.palette, true) : "" }
    Picture { id: shipAlarmImg; styleId: "ais-ship-alarm"; source: so.styles ? so.styles.shipIcon(so.keep("#d92d20"), so.vivid("#ffffff"), "ais-ship-alarm-" + so.palette, false) : "" }
    Picture { id: beaconImg; styleId: "ais-beacon"; source: so.styles ? so.styles.beaconIcon(so.keep("#d92d20"), so.vivid("#ffffff"), "ais-beacon-" + so.palette) : "" }
    readonly property var atonKinds: ["real", "virtual", "north", "east", "south", "west", "port", "starboard", "danger", "safe", "special"]
    Instantiator {
        id: atonImages
        model: so.styles ? so.atonKinds : []
        delegate: ImageParameter {
            required property string modelData
            styleId: "ais-aton-" + modelData
            source: so.styles.atonIcon(modelData, so.keep("#b03c95"), so.c("#ffffff"), "ais-aton-" + modelData + "-" + so.palette)
        }
    }
    readonly property var markerKinds: ["marker", "fish", "crab_pot", "rock", "obstruction", "anchorage", "favorite", "dive"]
    Instantiator {
        id: markerImages
        model: so.window.markerIcons ? so.markerKinds : []
        delegate: ImageParameter {
            required property string modelData
            styleId: "marker-" + modelData
            source: so.window.markerIcons[modelData] || ""
        }
    }
    Picture { id: boatImg; styleId: "ownship-arrow"; source: so.window.boatIcon || "" }
    Picture { id: boatStaleImg; styleId: "ownship-arrow-stale"; source: so.window.boatIconStale || "" }

    // ---- Layers ----------------------------------------------------------------------------------
    LayerParameter {
        id: veilFill; styleId: "charts-veil-fill"; type: "fill"; property string source: "charts-veil"
        paint: ({ "fill-color": so.c("#eef0f2"), "fill-opacity": ["interpolate", ["linear"], ["zoom"], 8, 0.55, 9, 0] })
    }
    LayerParameter {
        id: tideDot; styleId: "tide-stations-dot"; type: "circle"; property string source: "tide-stations"
        property real minzoom: so.window.tideMinZoom || 10
        paint: ({ "circle-radius": 9, "circle-color": so.keep("#0b6fa4"), "circle-stroke-color": so.keep("#ffffff"), "circle-stroke-width": 1.5 })
    }
    LayerParameter {
        id: tideLabel; styleId: "tide-stations-label"; type: "symbol"; property string source: "tide-stations"; property real minzoom: 10
        layout: ({ "text-field": "T", "text-font": ["Noto Sans Regular"], "text-size": 13, "text-allow-overlap": true, "text-ignore-placement": true })
        paint: ({ "text-color": so.keep("#ffffff") })
    }
    LayerParameter {
        id: tideName; styleId: "tide-stations-name"; type: "symbol"; property string source: "tide-stations"; property real minzoom: 10
        layout: ({ "text-field": ["step", ["zoom"], "", 11, ["get", "name"]], "text-font": ["Noto Sans Regular"], "text-size": 12,
                   "text-anchor": "left", "text-offset": [1, 0], "text-optional": true })
        paint: ({ "text-color": so.c("#0b6fa4"), "text-halo-color": so.c("#ffffff"), "text-halo-width": 1.5 })
    }
    readonly property var arrowLayout: ({ "icon-anchor": "center", "icon-rotate": ["-", ["coalesce", ["get", "heading"], 0], 90],
                                          "icon-rotation-alignment": "map", "icon-size": 0.5,
                                          "icon-allow-overlap": true, "icon-ignore-placement": true })
    function withImage(layout, image) {
        var o = {}
        for (var k in layout) o[k] = layout[k]
        o["icon-image"] = image
        return o
    }
    LayerParameter {
        id: curMoving; styleId: "current-arrows-moving"; type: "symbol"; property string source: "current-arrows"
        layout: so.withImage(so.arrowLayout, so.byKn(["cur-0", "cur-1", "cur-2", "cur-3", "cur-4", "cur-5", "cur-6", "cur-7"]))
    }
    LayerParameter { id: curSlackLayer; styleId: "current-arrows-slack"; type: "symbol"; property string source: "current-arrows"; layout: so.withImage(so.arrowLayout, "cur-slack") }
    FilterParameter { id: curMovingFilter; styleId: "current-arrows-moving"; expression: ["!=", ["get", "trend"], "slack"] }
    FilterParameter { id: curSlackFilter; styleId: "current-arrows-slack"; expression: ["==", ["get", "trend"], "slack"] }
    readonly property var markLayout: ({ "icon-anchor": "center",
        "icon-offset": byKn([[-40, 0], [-50, 0], [-60, 0], [-70, 0], [-82, 0], [-94, 0], [-105, 0], [-115, 0]].map(function (v) { return ["literal", v] })),
        "icon-rotate": ["-", ["coalesce", ["get", "heading"], 0], 90], "icon-rotation-alignment": "map", "icon-size": 0.5,
        "icon-allow-overlap": true, "icon-ignore-placement": true })
    LayerParameter { id: markBuilding; styleId: "current-mark-building"; type: "symbol"; property string source: "current-arrows"; layout: so.withImage(so.markLayout, "cur-mark-forward") }
    LayerParameter { id: markEasing; styleId: "current-mark-easing"; type: "symbol"; property string source: "current-arrows"; layout: so.withImage(so.markLayout, "cur-mark-back") }
    FilterParameter { id: markBuildingFilter; styleId: "current-mark-building"; expression: ["==", ["get", "trend"], "building"] }
    FilterParameter { id: markEasingFilter; styleId: "current-mark-easing"; expression: ["==", ["get", "trend"], "easing"] }
    readonly property var casing: ({ layout: { "line-join": "round", "line-cap": "round" }, paint: { "line-color": keep("#713f12"), "line-width": 5, "line-opacity": 0.7 } })
    readonly property var yellow: ({ layout: { "line-join": "round", "line-cap": "round" }, paint: { "line-color": keep("#facc15"), "line-width": 3 } })
    LayerParameter { id: tracksCasing; styleId: "tracks-casing"; type: "line"; property string source: "tracks"; layout: so.casing.layout; paint: so.casing.paint }
    LayerParameter { id: tailCasing; styleId: "track-tail-casing"; type: "line"; property string source: "track-tail"; layout: so.casing.layout; paint: so.casing.paint }
    LayerParameter { id: tracksLine; styleId: "tracks-line"; type: "line"; property string source: "tracks"; layout: so.yellow.layout; paint: so.yellow.paint }
    LayerParameter { id: tailLine; styleId: "track-tail-line"; type: "line"; property string source: "track-tail"; layout: so.yellow.layout; paint: so.yellow.paint }
    LayerParameter {
        id: markersIcon; styleId: "markers-icon"; type: "symbol"; property string source: "markers"
        property real minzoom: so.window.markerMinZoom || 10
        layout: ({ "icon-image": ["concat", "marker-", ["get", "icon"]], "icon-size": 0.55, "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    LayerParameter {
        id: aisAton; styleId: "ais-aton"; type: "symbol"; property string source: "ais"
        layout: ({ "icon-image": ["concat", "ais-aton-", ["get", "aton"]], "icon-size": 0.5, "icon-rotation-alignment": "viewport",
                   "icon-allow-overlap": true, "icon-ignore-placement": true,
                   "text-field": ["case", ["coalesce", ["get", "virtual"], false], "V-AIS", ""], "text-font": ["Noto Sans Regular"],
                   "text-size": 11, "text-anchor": "left", "text-offset": [1.5, 0], "text-allow-overlap": true })
        paint: ({ "text-color": so.keep("#b03c95"), "text-halo-color": so.c("#ffffff"), "text-halo-width": 1.5 })
    }
    LayerParameter {
        id: aisGhost; styleId: "ais-ghost"; type: "symbol"; property string source: "ais"
        layout: ({ "icon-image": ["case", so.notAlarming, "ais-ship", "ais-ship-alarm"], "icon-size": 0.55, "icon-rotate": ["get", "deg"],
                   "icon-rotation-alignment": "map", "icon-allow-overlap": true, "icon-ignore-placement": true })
        paint: ({ "icon-opacity": 0.5 })
    }
    LayerParameter {
        id: aisVector; styleId: "ais-vector-line"; type: "line"; property string source: "ais"
        paint: ({ "line-color": ["case", so.notAlarming, so.keep("#138a3d"), so.keep("#d92d20")],
                  "line-width": ["case", so.notAlarming, 2, 3], "line-dasharray": [3, 2] })
    }
    LayerParameter {
        id: aisUpright; styleId: "ais-ship-upright"; type: "symbol"; property string source: "ais"
        layout: ({ "icon-image": so.shipIconImage, "icon-size": so.shipIconSize, "icon-rotation-alignment": "viewport",
                   "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    LayerParameter {
        id: aisShip; styleId: "ais-ship-symbol"; type: "symbol"; property string source: "ais"
        layout: ({ "icon-image": so.shipIconImage, "icon-size": so.shipIconSize, "icon-rotate": ["get", "deg"],
                   "icon-rotation-alignment": "map", "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    LayerParameter {
        id: aisBeacon; styleId: "ais-beacon"; type: "symbol"; property string source: "ais"
        layout: ({ "icon-image": "ais-beacon", "icon-size": 0.6, "icon-rotation-alignment": "viewport",
                   "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    readonly property var isAton: ["!=", ["coalesce", ["get", "aton"], ""], ""]
    LayerParameter {
        id: aisName; styleId: "ais-ship-name"; type: "symbol"; property string source: "ais"
        layout: ({ "text-field": ["step", ["zoom"], "", 11, ["case", ["coalesce", ["get", "still"], false], "", ["coalesce", ["get", "name"], ""]],
                                  14, ["coalesce", ["get", "name"], ""]],
                   "text-font": ["Noto Sans Regular"], "text-size": 12,
                   "text-anchor": ["case", so.isAton, "top", "left"],
                   "text-offset": ["case", so.isAton, ["literal", [0, 1.3]], ["literal", [1.1, 0]]], "text-optional": true })
        // The name's ink is lifted at dusk and night, as the window's words are, to stand out on
        // its halo and on the shallow water's blue, the lightest water there.
        paint: ({ "text-color": Theme.on("#24313d", "#86b6e0", so.palette), "text-halo-color": so.c("#ffffff"), "text-halo-width": 1.5 })
    }
    FilterParameter { id: aisAtonFilter; styleId: "ais-aton"; expression: ["all", so.partIs("ship"), so.isAton] }
    FilterParameter { id: aisGhostFilter; styleId: "ais-ghost"; expression: so.partIs("ghost") }
    FilterParameter { id: aisVectorFilter; styleId: "ais-vector-line"; expression: so.partIs("vector") }
    FilterParameter { id: aisUprightFilter; styleId: "ais-ship-upright"; expression: ["all", so.partIs("ship"), so.notBeacon, ["<", ["coalesce", ["get", "deg"], -1], 0], so.shipShownAtZoom] }
    FilterParameter { id: aisShipFilter; styleId: "ais-ship-symbol"; expression: ["all", so.partIs("ship"), so.notBeacon, [">=", ["coalesce", ["get", "deg"], -1], 0], so.shipShownAtZoom] }
    FilterParameter { id: aisBeaconFilter; styleId: "ais-beacon"; expression: ["all", so.partIs("ship"), ["!=", ["coalesce", ["get", "beacon"], ""], ""]] }
    FilterParameter { id: aisNameFilter; styleId: "ais-ship-name"; expression: so.partIs("ship") }
    LayerParameter { id: cogLine; styleId: "ownship-cog-line"; type: "line"; property string source: "ownship"; paint: ({ "line-color": so.keep("#e0201b"), "line-width": 3 }) }
    LayerParameter { id: cogDot; styleId: "ownship-cog-mark-dot"; type: "circle"; property string source: "ownship"; paint: ({ "circle-radius": 5.5, "circle-color": so.keep("#e0201b") }) }
    readonly property var noDirection: ["<", ["coalesce", ["get", "deg"], -1], 0]
    LayerParameter {
        id: boatCircle; styleId: "ownship-point-circle"; type: "circle"; property string source: "ownship"
        paint: ({ "circle-radius": 9, "circle-color": ["case", ["coalesce", ["get", "stale"], false], so.keep("#8a8f98"), so.keep("#e0201b")],
                  "circle-stroke-color": so.c("#ffffff"), "circle-stroke-width": 3,
                  "circle-opacity": ["case", so.noDirection, 1, 0], "circle-stroke-opacity": ["case", so.noDirection, 1, 0] })
    }
    LayerParameter {
        id: boatArrow; styleId: "ownship-arrow-symbol"; type: "symbol"; property string source: "ownship"
        layout: ({ "icon-image": ["case", ["coalesce", ["get", "stale"], false], "ownship-arrow-stale", "ownship-arrow"], "icon-size": 0.5,
                   "icon-rotate": ["get", "deg"], "icon-rotation-alignment": "map", "icon-allow-overlap": true, "icon-ignore-placement": true })
        paint: ({ "icon-opacity": ["case", so.noDirection, 0, ["coalesce", ["get", "uncertain"], false], 0.55, 1] })
    }
    FilterParameter { id: cogLineFilter; styleId: "ownship-cog-line"; expression: so.partIs("cog") }
    FilterParameter { id: cogDotFilter; styleId: "ownship-cog-mark-dot"; expression: so.partIs("mark") }
    FilterParameter { id: boatCircleFilter; styleId: "ownship-point-circle"; expression: so.partIs("boat") }
    FilterParameter { id: boatArrowFilter; styleId: "ownship-arrow-symbol"; expression: so.partIs("boat") }

    // ---- Wind barbs: images first, then their source and layers -------------------------------
    property bool windImagesWanted: false
    property bool windLayersAdded: false
    property bool windHeld: false
    readonly property bool windLayerOn: view.windLayerOn
    onWindLayerOnChanged: if (windLayerOn) windImagesWanted = true
    Component.onCompleted: if (windLayerOn) windImagesWanted = true
    readonly property var barbNames: {
        var list = []
        for (var k = 0; k <= 100; k += 5) { list.push({ k: k, s: false }); list.push({ k: k, s: true }) }
        return list
    }
    property int barbImagesAdded: 0
    property var barbImages: []
    Instantiator {
        id: barbImagesMaker
        active: so.windImagesWanted
        model: so.barbNames
        delegate: ImageParameter {
            required property var modelData
            styleId: "barb-" + modelData.k + (modelData.s ? "-s" : "")
            source: so.styles ? so.styles.windBarbIcon(so.c("#1b1f24"), so.c("#ffffff"), styleId + "-" + so.palette, modelData.k, modelData.s) : ""
        }
        onObjectAdded: (index, object) => {
            if (object.source !== "") {
                so.view.map.addStyleParameter(object)
                so.barbImages.push(object)
            }
            so.barbImagesAdded += 1
            if (so.barbImagesAdded === so.barbNames.length && !so.windLayersAdded) {
                so.windLayersAdded = true
                so.add(so.windObjects)
                so.view.requests.windSettle.restart()
            }
        }
    }
    Picture { id: windArrowImg; styleId: "wind-arrow"; source: so.styles ? so.styles.windArrowIcon(so.c("#1b1f24"), so.c("#ffffff"), "wind-arrow-" + so.palette) : "" }
    SourceParameter {
        id: barbSource; styleId: "wind-barbs"; type: "geojson"
        property string data: so.view.requests.windBarbsWanted && !so.view.requests.windBarbsSquashed && !so.windHeld
                              && so.view.requests.windBarbsJson !== "" ? so.view.requests.windBarbsJson : so.noShip
    }
    LayerParameter {
        id: barbLayer; styleId: "wind-barbs"; type: "symbol"; property string source: "wind-barbs"
        layout: ({ "icon-image": ["concat", "barb-", ["get", "b"], ["case", ["coalesce", ["get", "s"], false], "-s", ""]],
                   "icon-anchor": "center", "icon-rotate": ["get", "from"], "icon-rotation-alignment": "map", "icon-size": 0.6,
                   "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    LayerParameter {
        id: arrowLayer; styleId: "wind-arrows"; type: "symbol"; property string source: "wind-barbs"
        layout: ({ "icon-image": "wind-arrow", "icon-anchor": "center", "icon-rotate": ["+", ["get", "from"], 180],
                   "icon-rotation-alignment": "map", "icon-size": 0.5, "icon-allow-overlap": true, "icon-ignore-placement": true })
    }
    FilterParameter { id: windBarbFilter; styleId: "wind-barbs"; expression: so.view.windStyle === "colors_barbs" || so.view.windStyle === "barbs" ? ["has", "b"] : so.windNone }
    FilterParameter { id: windArrowFilter; styleId: "wind-arrows"; expression: so.view.windStyle === "colors" ? ["has", "b"] : so.windNone }
    readonly property var windObjects: [windArrowImg.source !== "" ? windArrowImg : null, barbSource, barbLayer, arrowLayer, windBarbFilter, windArrowFilter]
    function refreshWindLayers() {
        if (!windLayersAdded)
            return
        var all = barbImages.concat(windObjects).filter(function (p) { return !!p })
        for (var i = 0; i < all.length; ++i)
            view.map.removeStyleParameter(all[i])
        add(all)
    }
    property Timer windHold: Timer { interval: 600; onTriggered: so.windHeld = false }
    readonly property bool viewShown: view.shown
    onViewShownChanged: if (viewShown) { windHeld = true; windHold.restart(); refreshWindLayers() }
    readonly property bool styleLoaded: view.map.styleLoaded
    onStyleLoadedChanged: if (styleLoaded) refreshWindLayers()

    // ---- Adding them, in drawing order ------------------------------------------------------------
    function add(list) {
        for (var i = 0; i < list.length; ++i)
            if (list[i])
                view.map.addStyleParameter(list[i])
    }
    function objectsOf(inst) {
        var out = []
        for (var i = 0; i < inst.count; ++i)
            out.push(inst.objectAt(i))
        return out
    }
    function images(list) { return list.filter(function (p) { return p && p.source !== "" }) }
    function addParameters() {
        add([worldSeaKept, worldLandKept, worldLakesKept])
        add([windColorsA, windColorsB, windColorsLayerA, windColorsLayerB, windCoastLayer])
        add([veilSource, veilFill])
        add([tideSource, tideDot, tideLabel, tideName])
        add(images(objectsOf(curImages).concat([curSlack])))
        add([currentSource, curMoving, curSlackLayer, curMovingFilter, curSlackFilter])
        add(images([curMarkF, curMarkB]))
        add([markBuilding, markEasing, markBuildingFilter, markEasingFilter])
        add(images([shipImg, shipLostImg, shipAlarmImg, beaconImg]))
        add(images(objectsOf(atonImages)))
        add(images(objectsOf(markerImages)))
        add([tracksSource, trackTailSource, tracksCasing, tailCasing, tracksLine, tailLine])
        add([markersSource, markersIcon])
        add([aisSource, aisAton, aisGhost, aisVector, aisUpright, aisShip, aisBeacon, aisName,
             aisAtonFilter, aisGhostFilter, aisVectorFilter, aisUprightFilter, aisShipFilter, aisBeaconFilter, aisNameFilter])
        add([ownshipSource].concat(images([boatImg, boatStaleImg])))
        add([cogLine, cogDot, boatCircle, boatArrow, cogLineFilter, cogDotFilter, boatCircleFilter, boatArrowFilter])
    }

    // ---- Restyling the chart set's own layers --------------------------------------------------
    ChartRestyle {
        id: restyle
        objects: so
    }
    property alias restyle: restyle
    function restyleChart(on) { restyle.apply(on) }
}
