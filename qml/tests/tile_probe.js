.pragma library
// Pixel checks of the tiles' pictures: colours compared with a little room for antialiasing,
// and design units of a drawing mapped into its area.

function channels(c) { return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255)] }

// Whether a probed colour is within tol (0..255 per channel) of the colour text want.
function near(got, want, tol) {
    var a = channels(got), b = channels(Qt.color(want))
    for (var i = 0; i < 3; ++i) if (Math.abs(a[i] - b[i]) > (tol === undefined ? 24 : tol)) return false
    return true
}
function hex(c) {
    var a = channels(c)
    return "#" + a.map(function (v) { return (v < 16 ? "0" : "") + v.toString(16) }).join("")
}

// The area's pixel of design point (x, y) of a look of design size dw x dh drawn into w x h.
function place(w, h, dw, dh, x, y) {
    var s = Math.min(w / dw, h / dh)
    return [(w - dw * s) / 2 + x * s, (h - dh * s) / 2 + y * s]
}
function polar(cx, cy, r, deg) {
    return [cx + r * Math.sin(deg * Math.PI / 180), cy - r * Math.cos(deg * Math.PI / 180)]
}

// Whether every drawing (a TileCanvas) shown in an item has painted its present key: the
// drawings of a tile paint in turns over a few frames.
function painted(item) {
    if (item.visible === false) return true
    if (item.paintedKey !== undefined && item.key !== undefined && item.paintedKey !== item.key) return false
    for (var i = 0; i < item.children.length; ++i)
        if (!painted(item.children[i])) return false
    return true
}

// The canvases of a drawing's moving parts that show a part just now.
function parts(area) {
    var out = []
    for (var i = 0; i < area.children.length; ++i) {
        var c = area.children[i]
        if (c.part !== undefined && c.part !== null && c.visible && c.children.length > 0) out.push(c.children[0])
    }
    return out
}

// How many pixels of two pictures of one size differ by more than tol in a channel.
function differing(a, b, tol) {
    var n = 0
    for (var y = 0; y < a.height; ++y)
        for (var x = 0; x < a.width; ++x) {
            var p = a.pixel(x, y), q = b.pixel(x, y)
            if (Math.abs(p.r - q.r) * 255 > tol || Math.abs(p.g - q.g) * 255 > tol || Math.abs(p.b - q.b) * 255 > tol) ++n
        }
    return n
}

// A drawing's picture cut to its box, and the same drawing painted whole (its key changed to
// paint it again), with its words and parts hidden: the number of pixels where they differ by
// more than a level or two.
function cutAgainstWhole(test, t) {
    for (var i = 0; i < t.area.children.length; ++i) {
        var c = t.area.children[i]
        if (c.word !== undefined || c.part !== undefined) c.visible = false
    }
    test.wait(50)
    var cut = test.grabImage(t)
    var paints = t.area.paints
    t.area.box = null
    t.area.key = t.area.key + " whole"
    test.tryVerify(function () { return t.area.paints > paints }, 3000)
    test.wait(50)
    return differing(cut, test.grabImage(t), 2)
}
