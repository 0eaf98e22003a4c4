.pragma library
// The one time shown, as seconds from now: its limits and where a drag puts it.

var latestOffset = 365 * 86400

function clamp(seconds, earliest, latest) { return Math.min(latest, Math.max(earliest, seconds)) }

// How far back a track being recorded reaches, while a chart is on the screen.
function trackBack(recording, chartOnScreen, clockNowMs) {
    if (!recording || !recording.first_unix || !chartOnScreen) return 0
    return Math.max(0, Math.min(86400, clockNowMs / 1000 - recording.first_unix))
}

function earliestOffset(bench, trackBackS, historyBackS) {
    return bench ? 0 : -Math.max(trackBackS, historyBackS)
}

// The offset a drag asks for, put on the scale's marks: whole seconds at the fine scale; now
// near now; half minutes in the past; five minutes on the clock ahead.
function scrubTarget(seconds, fine, nowS) {
    if (fine) return Math.round(seconds)
    if (seconds <= 0 && seconds > -15) return 0
    if (seconds < 0) return Math.round(seconds / 30) * 30
    return Math.round((nowS + seconds) / 300) * 300 - nowS
}

// The idle return to now, from the setting display.time_return_minutes, else its default; 0
// (no return) while neither is known.
function idleMs(minutes, fallback) {
    var m = Number(minutes)
    if (!isFinite(m) || m < 1) m = Number(fallback)
    if (!isFinite(m) || m < 1) return 0
    return Math.min(60, Math.round(m)) * 60000
}

// The start-up's time-shift hook waits 6 s plus twice as long as it goes back.
function timeShiftDelayMs(seconds) { return 6000 + (seconds < 0 ? -seconds * 2000 : 0) }
