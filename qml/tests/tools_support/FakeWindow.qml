import QtQuick

// The window members the map tools and the timeline read, with calls recorded.
Item {
    id: w

    property var core: null
    property bool bench: false
    property bool gpsOk: true
    property bool layersOpen: false
    property bool speedShown: true
    property real shownSpeed: 6.24
    property var speedU: ({ factor: 1, symbol: "kn" })
    property bool speedDialogOpen: false
    property string arrowInk: ""
    property string arrowInkSelected: ""
    property string boatIcon: ""
    property var selectedShips: []
    property var watchedShips: []
    property var watchedViews: []
    property int openWatch: 0
    property var shownChart: null
    property var timeBar: undefined

    // Time.
    property real clockNow: Date.UTC(2026, 5, 1, 12, 2, 0)
    property real timeOffset: 0
    readonly property bool timeShifted: timeOffset !== 0
    property bool timeFine: false
    property real earliestOffset: 0
    property real latestOffset: 365 * 86400
    property var windForecast: null
    property real planShift: 0
    property var windAlongData: []
    property color routeColour: "#1d4ed8"
    property int selectedWp: -1

    property var calls: []
    function record(what) { var c = calls.slice(); c.push(what); calls = c }

    function setTimeOffset(s) {
        s = Math.max(earliestOffset, Math.min(latestOffset, s))
        record("setTimeOffset " + s)
        timeOffset = s
    }
    // Ahead of now, on the 5-minute marks of the clock.
    function scrubTo(s) {
        if (timeFine) return setTimeOffset(Math.round(s))
        if (s <= 0 && s > -15) return setTimeOffset(0)
        if (s < 0) return setTimeOffset(Math.round(s / 30) * 30)
        var nowS = clockNow / 1000
        setTimeOffset(Math.round((nowS + s) / 300) * 300 - nowS)
    }
    function openTimeBar() { record("openTimeBar") }
    function closeTimeBar() { record("closeTimeBar") }
    function offsetText(s) { return (s >= 0 ? "+" : "−") + Math.round(Math.abs(s) / 60) + " min" }
    function two(n) { return (n < 10 ? "0" : "") + n }
    function clockOf(d) { return two(d.getHours()) + ":" + two(d.getMinutes()) }
    function hourMark(d) { return two(d.getHours()) + ":00" }
    function timeOfDay(unix) { return clockOf(new Date(unix * 1000)) }
    function tideHeightText(m) { return m.toFixed(1) + " m" }
    function windBandColor(kn) {
        var band = Math.round(kn / 5)
        return ["#d7ecf7", "#a8dcf0", "#7cc7a8", "#c9d86a", "#f0c14b", "#ee8a3a", "#e0523a"][Math.min(6, band)]
    }
    function timelinePick(i) { record("timelinePick " + i) }
    function showShip(mmsi) { record("showShip " + mmsi) }
    function fileUrl(p) { return !p ? "" : p.charAt(0) === "/" ? "file://" + p : "file:///" + p }
}
