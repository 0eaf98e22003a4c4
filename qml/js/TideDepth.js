.pragma library

// The depth under the boat at another time than now: the sounder's depth now, corrected by how
// much the tide then differs from the tide now. The tide now and the depth it corrects must be
// of the same instant, so the depth is remembered only together with a tide answer at now, and
// the shifted depth is worked out from one answer alone (the one whose time the tile names).

function isNum(x) { return typeof x === "number" && isFinite(x) }

// What to keep while the timeline is at now: a new answer pairs its tide with the sounder's
// depth read as it arrives; between answers the pair stands, so the depth cannot run ahead of
// the tide it is compared with.
function remember(memory, answer, depth) {
    if (!answer || !isNum(answer.height_m) || !isNum(answer.at) || !isNum(depth)) return memory
    if (memory && memory.at === answer.at) return memory
    return { at: answer.at, tide: answer.height_m, depth: depth }
}

// The depth at the answer's time: null without a pair, without an answer or when the answer is
// still the one of the pair (no answer for the time shown has come yet).
function depthThen(memory, answer) {
    if (!memory || !answer || !isNum(answer.height_m) || !isNum(answer.at)) return null
    if (answer.at === memory.at) return null
    return { kind: "depth", value: memory.depth + answer.height_m - memory.tide, stale: false, at: answer.at }
}
