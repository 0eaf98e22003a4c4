.pragma library
// The tiles' drawings take turns: a poll changes many of them at once, and painting them all in
// one frame made that frame several times longer than the others. At most `perTurn` drawings
// start painting within `turnMs`; the rest wait a frame or two, well inside the time between
// two values.

var perTurn = 2
var turnMs = 12
var turnStart = -1e12
var used = 0

// Whether a drawing may paint now (time `now` in ms); a refused one asks again later.
function take(now) {
    if (now - turnStart >= turnMs || now < turnStart) {
        turnStart = now
        used = 0
    }
    if (used >= perTurn) return false
    used += 1
    return true
}
