// Pure rules of the tools over a chart: zoom steps, the tide chip's texts, the ghost boat.
.pragma library

// A zoom button's new zoom: the nearest whole level after one step, halves up.
function zoomStep(zoom, step, minZoom) {
    return Math.max(minZoom, Math.min(18, Math.floor(zoom + step + 0.5)))
}

function heightText(heightM, tideHeightText) {
    return (heightM >= 0 ? "+" : "") + tideHeightText(heightM)
}

function fullFigures(tide, tideHeightText, timeOfDay) {
    if (!tide || typeof tide.height_m !== "number" || !isFinite(tide.height_m)) return ""
    return heightText(tide.height_m, tideHeightText) + " · " + (tide.station || "") + " · " + timeOfDay(tide.at)
}

function shortFigures(tide, tideHeightText, timeOfDay) {
    if (!tide || typeof tide.height_m !== "number" || !isFinite(tide.height_m)) return ""
    return heightText(tide.height_m, tideHeightText) + " at " + timeOfDay(tide.at)
}

// The ghost boat follows the own course while a ship is selected, so that it stands where the
// ship card's close pass reckons it.
function chosenGhost(selectedShips, ghost, courseGhost) {
    return selectedShips && selectedShips.length > 0 ? courseGhost : ghost
}

function ghostLabel(phase) {
    return phase === "waiting" ? "Waiting to leave" : phase === "arrived" ? "Arrived" : ""
}

function num(v, otherwise) {
    return typeof v === "number" && isFinite(v) ? v : otherwise
}

// A ship sets off the close-vessel alarm now or will.
function inDanger(ship) {
    return !!ship && (!!ship.alarm || (ship.alarm_in_s !== undefined && ship.alarm_in_s !== null))
}

function shipByMmsi(list, mmsi) {
    for (var i = 0; i < (list ? list.length : 0); ++i)
        if (list[i] && list[i].mmsi === mmsi) return list[i]
    return null
}

// The chart draws its own timeline strip along its bottom: its timeline is open and the
// window does not hold the strip itself (the Chart page's, when the window has `timeBar`).
function stripHere(view) {
    var w = view.window
    var hosted = !!view.isHome && !!w && w.timeBar !== undefined && w.timeBar !== null
    return !!view.timelineOpen && view.timelineAvailable !== false && !hosted && !!w && !!w.core
}

function stripHeight(view) {
    return view.timelineHeight > 0 ? view.timelineHeight : 84
}
