import QtQuick
import NavorinTest
import "../js/SettingDefaults.js" as SettingDefaults

// Stands in for the main window in chart tests: the members a chart view reads, over a
// scripted bridge, with a clock the test moves by hand and records of what the chart asked
// the window to do.
Item {
    id: win
    width: 800
    height: 480

    property alias feed: feed
    ScriptedFeed { id: feed }
    property QtObject core: feed.bridge
    property QtObject chartStyles: null

    // The injected clock: milliseconds since the epoch, moved by the test.
    property real clockNow: 1767225600000
    function now() { return clockNow }

    property bool bench: false
    property string benchMode: "pan"
    property string page: "chart"
    property var shownChart: null
    property bool chartShown: true
    property string styleUrl: ""
    property bool chartMode: false
    property bool hasStartView: false
    property var view: []
    property string palette: "day"
    property var chartset: ({ layers: [] })
    property var fixedBounds: []

    readonly property var settings: core.settings
    function setting(key, fallback) {
        var v = settings[key]
        if (v !== undefined && v !== null) return v
        return fallback !== undefined ? fallback : SettingDefaults.of(core.settingsSchema, key)
    }
    function flag(key, fallback) { var v = settings[key]; return v === undefined || v === null ? fallback : !!v }
    readonly property bool shipsLayerOn: flag("map.ais", true)
    readonly property bool tidesLayerOn: flag("map.tides", false)
    readonly property bool currentsLayerOn: flag("map.currents", false)
    readonly property bool windLayerOn: flag("map.wind", false)
    readonly property bool windDrawn: flag("map.wind_drawn", true)
    readonly property string windStyle: settings["map.wind_style"] && settings["map.wind_style"] !== "off" ? settings["map.wind_style"] : "colors"
    property string windModel: "hrrr"
    property var windForecast: null
    property real windBandKn: 5

    property real tideMinZoom: 10
    property real markerMinZoom: 10
    readonly property string noShip: '{"type":"FeatureCollection","features":[]}'
    readonly property bool shipOnScreen: core.hasPosition && !bench
    readonly property bool gpsOk: core.hasPosition && !core.positionStale
    readonly property var chartsState: core.charts
    property var explainPanelItem: null
    property var chartsItem: null
    property var watchListItem: null
    property bool windStyleOpen: false
    property var tapAt: null
    property var tideStation: null
    property var tide: ({})
    property real timeOffset: 0
    property bool timeSliding: false
    property bool timeBarOpen: false
    property real tracksVersionSeen: -1
    property string tracksData: noShip
    property string trackTailData: noShip
    property string tideStationsJson: ""
    property real routeBarShift: 0
    property real chartTopCover: 0

    // Route members.
    readonly property var wps: core.route && core.route.waypoints ? core.route.waypoints : []
    readonly property var route: core.route
    readonly property bool routeFollowing: !!(core.route && core.route.following)
    readonly property bool routeEditable: wps.length > 0 && !routeFollowing && chartShown && !bench
    property int selectedWp: -1
    readonly property color routeColour: "#1d4ed8"
    readonly property color nextColour: "#f59e0b"
    readonly property int routeGrab: PointerHandler.CanTakeOverFromAnything | PointerHandler.ApprovesTakeOverByHandlersOfDifferentType

    // Look-ahead members.
    readonly property var ahead: core.ahead || ({})
    readonly property bool aheadShown: !!ahead.active && !bench
    readonly property bool aheadAlert: aheadShown && !!ahead.alert
    function countdown(s) {
        s = Math.max(0, Math.round(s || 0))
        var sec = s % 60
        return Math.floor(s / 60) + ":" + (sec < 10 ? "0" : "") + sec
    }

    function angleOrZero(a) { return isNaN(a) ? 0 : a }
    function fileUrl(path) { return !path ? "" : path.charAt(0) === "/" ? "file://" + path : "file:///" + path }
    property string boatIcon: ""
    property string boatIconStale: ""

    // Records of the chart's calls into the window.
    property var explained: []
    property var explainedAt: []
    property var committed: []
    property var logLines: []
    property var timeOffsetsSet: []
    function explainAt(point) { explained = explained.concat([point]) }
    function explainAtLatLon(lat, lon) { explainedAt = explainedAt.concat([[lat, lon]]) }
    function routeLog(text) { logLines = logLines.concat([text]) }
    function setTimeOffset(s) { timeOffsetsSet = timeOffsetsSet.concat([s]) }
    function onRouteLayer(handler) {
        return shownChart.routeLayer.mapFromItem(null, handler.centroid.scenePosition.x, handler.centroid.scenePosition.y)
    }
    // As the window does: the point on the shown chart becomes a position, the core is told.
    function routeCommit(kind, index, point) {
        var ll = shownChart.screenToLatLon(point.x, point.y)
        committed = committed.concat([{ kind: kind, index: index, lat: ll[0], lon: ll[1] }])
        if (kind === "move") { core.routeMove(index, ll[0], ll[1]); selectedWp = index }
        else if (kind === "add") { var n = wps.length; core.routeAdd(ll[0], ll[1]); selectedWp = n }
        else if (kind === "insert") { core.routeInsert(index, ll[0], ll[1]); selectedWp = index }
    }

    function setState(sections, settingsValues) {
        var doc = { settings: { ready: true, values: settingsValues || {} } }
        for (var k in sections)
            doc[k] = sections[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
}
