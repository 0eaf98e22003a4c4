import QtQuick
import MapLibre 4.0
import Navorin
import "../js/ChartWords.js" as Words
import "../js/Geodesy.js" as Geo

// The chart manager over the Home chart: the area under the box (or the whole view when zoomed
// in), the chart outlines, the action bar and the list. It only shows the core's chart state
// and sends commands.
Item {
    id: manager
    required property var map
    required property var core

    property bool opened: false
    property bool listOpen: false
    property bool confirmRemove: false
    property var sentArea: null

    readonly property bool sideList: width >= height
    readonly property var cs: core && core.charts ? core.charts : ({})
    readonly property bool busy: !!cs.job
    // Nothing got, updated or removed could be kept: the buttons for it are shown off.
    readonly property bool readOnly: Words.readOnly(cs)
    readonly property bool canChange: !busy && !readOnly
    readonly property real boxNm: 100

    // ---- colour roles
    readonly property color installedColour: Theme.c("#2b8a3e")
    readonly property color unavailableColour: Theme.c("#8c96a0")
    readonly property color panelColour: Theme.c("#ffffff")
    readonly property color textColour: Theme.c("#1b1f24")
    readonly property color dimTextColour: Theme.c("#5b6670")
    readonly property color accentColour: Theme.keep("#ea580c")
    readonly property color dangerColour: Theme.c("#b42318")
    readonly property color lineColour: Theme.c("#22000000")

    visible: opened

    // ---- the map's camera, read by binding
    readonly property real mapZoom: map ? map.zoomLevel : 0
    readonly property real centreLat: map && map.coordinate ? Number(map.coordinate[0]) : 0
    readonly property real centreLon: map && map.coordinate ? Number(map.coordinate[1]) : 0
    readonly property real mapWidth: map ? map.width : width
    readonly property real mapHeight: map ? map.height : height

    function worldSize(zoom) { return Words.worldSize(zoom) }
    function mercX(lon) { return Words.mercX(lon) }
    function mercY(lat) { return Words.mercY(lat) }
    function lonOf(x) { return Words.lonOf(x) }
    function latOf(y) { return Words.latOf(y) }
    function toScreen(lon, lat) {
        var w = worldSize(mapZoom)
        return Qt.point(mapWidth / 2 + (mercX(lon) - mercX(centreLon)) * w, mapHeight / 2 + (mercY(lat) - mercY(centreLat)) * w)
    }
    function toLonLat(x, y) {
        var w = worldSize(mapZoom)
        return [lonOf(mercX(centreLon) + (x - mapWidth / 2) / w), latOf(mercY(centreLat) + (y - mapHeight / 2) / w)]
    }

    // ---- the list's place (the panel reads it too)
    readonly property real panelWidth: sideList ? Math.min(420, Math.max(300, 0.38 * width)) : width
    readonly property real panelHeight: sideList ? height : Math.floor(0.5 * height + 0.5)
    readonly property rect listRect: opened && listOpen ? Qt.rect(panel.x, panel.y, panel.width, panel.height) : Qt.rect(0, 0, 0, 0)

    readonly property rect visibleRect: Qt.rect(0, 0, width - (listOpen && sideList ? panel.width : 0),
                                                height - bar.height - 24 - (listOpen && !sideList ? panel.height : 0))
    readonly property var visibleArea: {
        var a = toLonLat(visibleRect.x, visibleRect.y)
        var b = toLonLat(visibleRect.x + visibleRect.width, visibleRect.y + visibleRect.height)
        return [a[0], b[1], b[0], a[1]]
    }
    readonly property real visibleEwNm: Geo.nmEastWest(visibleArea[2] - visibleArea[0], (visibleArea[1] + visibleArea[3]) / 2)
    readonly property real visibleNsNm: Geo.nmNorthSouth(visibleArea[3] - visibleArea[1])
    readonly property bool boxed: visibleEwNm >= boxNm && visibleNsNm >= boxNm
    readonly property var shownArea: opened ? Words.areaOf(visibleArea, toLonLat(visibleRect.x + visibleRect.width / 2,
                                                                                 visibleRect.y + visibleRect.height / 2), boxNm, boxed)
                                            : null
    readonly property point nw: shownArea ? toScreen(shownArea[0], shownArea[3]) : Qt.point(0, 0)
    readonly property point se: shownArea ? toScreen(shownArea[2], shownArea[1]) : Qt.point(0, 0)

    function areaText() { return boxed ? "In the 100 × 100 nm box" : "On the screen" }

    function open() {
        opened = true
        confirmRemove = false
    }
    function close() {
        sendArea()
        opened = false
        listOpen = false
        confirmRemove = false
    }
    function sendArea() {
        areaTimer.stop()
        var a = shownArea
        if (!a || JSON.stringify(a) === JSON.stringify(sentArea)) return
        sentArea = a
        confirmRemove = false
        core.chartsSetArea(a[0], a[1], a[2], a[3])
    }
    onShownAreaChanged: if (shownArea) areaTimer.restart()
    Timer { id: areaTimer; interval: 500; onTriggered: manager.sendArea() }
    property alias areaTimer: areaTimer

    // The box stays over the same place when the list opens or closes, also when the narrower
    // action bar stacks its words above its buttons and so grows taller.
    onListOpenChanged: {
        if (!opened || !map) return
        var dx = sideList ? panel.width / 2 : 0
        var dy = sideList ? 0 : panel.height / 2
        var barDy = (bar.heightFor(listOpen) - bar.heightFor(!listOpen)) / 2
        map.pan(listOpen ? Qt.point(-dx, -dy - barDy) : Qt.point(dx, dy - barDy))
    }

    // ---- words (the action bar, the list and the window's status chip use them)
    function sizeText(bytes) { return Words.sizeText(bytes) }
    function chartsText(n) { return Words.chartsText(n) }
    function statusText(status) { return Words.statusText(status) }
    function statusColour(status) {
        // Words of 13 px: darker than the outlines' green and the amber of the lights.
        if (status === "current") return Theme.c("#237a34")
        if (status === "missing") return dimTextColour
        if (status === "update") return Theme.c("#8f5d12")
        return Theme.c("#b42318")
    }
    function indicatorColour(indicator) {
        return Theme.lightOn(indicator === "green" ? "#2f9e44" : indicator === "yellow" ? "#e0a100" : "#d92d20", panelColour)
    }
    function jobText(job) { return Words.jobText(job) }
    function hereText() { return busy ? progressText : Words.hereText(cs) }

    // The running job's share done, as shown: it never goes back within a step of the job (the
    // downloads, then the building) and never passes 1.
    property real progress: 0
    property string progressStep: ""
    property real transferTotal: -1
    readonly property string progressText: busy ? Words.jobText(cs.job, progress) : ""
    onCsChanged: {
        var j = cs.job
        if (!j) {
            progressStep = ""
            progress = 0
            transferTotal = -1
            return
        }
        var step = j.kind + "/" + (j.phase === "building" || j.phase === "checking" ? j.phase : "transfer")
        var f = Math.max(0, Words.jobFraction(j))
        if (step !== progressStep) {
            // A build that starts with the downloads' figures still in place has done nothing yet.
            if (j.phase === "building" && j.bytes_total === transferTotal && j.bytes_done === j.bytes_total)
                f = 0
            progressStep = step
            progress = f
        } else if (f > progress) {
            progress = f
        }
        if (step.endsWith("/transfer")) transferTotal = Number(j.bytes_total)
    }

    // The installed cell that no build can read, named so that it can be removed.
    readonly property string badCell: busy ? "" : Words.unreadableCell(cs)
    function removeBadCell() {
        if (badCell !== "") core.chartsRemove(badCell)
    }

    // ---- the outlines of the area's charts
    readonly property string coverageText: Words.coverageForMap(core ? core.chartsCoverage : "")
    SourceParameter {
        id: coverageSource; styleId: "chart-coverage"; type: "geojson"
        property string data: manager.coverageText
    }
    LayerParameter {
        id: coverageFill; styleId: "chart-coverage-fill"; type: "fill"
        property string source: "chart-coverage"
        paint: ({ "fill-color": String(manager.unavailableColour), "fill-opacity": ["case", ["get", "installed"], 0, 0.15] })
    }
    LayerParameter {
        id: coverageLine; styleId: "chart-coverage-line"; type: "line"
        property string source: "chart-coverage"
        paint: ({ "line-color": ["case", ["get", "installed"], String(manager.installedColour), String(manager.unavailableColour)],
                  "line-width": ["case", ["get", "installed"], 2, 1.2] })
    }
    property alias coverageSource: coverageSource
    property alias coverageFill: coverageFill
    property alias coverageLine: coverageLine
    property bool overlayOn: false
    // A layer needs its source: the source goes on first and comes off last.
    onOpenedChanged: {
        if (!map) return
        if (opened && !overlayOn) {
            map.addStyleParameter(coverageSource)
            map.addStyleParameter(coverageFill)
            map.addStyleParameter(coverageLine)
            overlayOn = true
        } else if (!opened && overlayOn) {
            map.removeStyleParameter(coverageLine)
            map.removeStyleParameter(coverageFill)
            map.removeStyleParameter(coverageSource)
            overlayOn = false
        }
    }

    // ---- the box
    Rectangle {
        id: box
        visible: manager.opened && manager.boxed
        x: manager.nw.x; y: manager.nw.y
        width: manager.se.x - manager.nw.x; height: manager.se.y - manager.nw.y
        color: "transparent"
        border.width: 3
        border.color: manager.accentColour
    }
    property alias box: box

    ChartListPanel { id: panel; manager: manager }
    ChartActionBar { id: bar; manager: manager }
    property alias panel: panel
    property alias bar: bar
}
