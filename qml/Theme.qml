pragma Singleton
import QtQuick

// Every colour of the user interface passes through here, written as its day colour. Reading
// `palette` in c/keep makes each colour binding follow a palette change.
QtObject {
    property string palette: "day"
    property var styles: null

    function convert(day, kept) {
        if (palette === "day" || !styles) return day
        // The chart's own kept marks sit on kept fills of their own (a blue sign on its white
        // disc): they stay as the palette makes them; a tile's stand on the tile's face (see at).
        return kept ? styles.colour(day, palette, true) : legible(styles.colour(day, palette, false), day, palette, false)
    }

    // Dusk and night keep what a sailor reads readable: a tile's kept colour (dimmed, so dark
    // blue would stay dark on black) and an ink of the day (dark on white) are lightened, hue and
    // saturation kept, until they stand 5.5:1 against the palette's own ground (4.5:1 with room
    // for the edges of small glyphs, which never reach the full colour).
    function luminance(col) {
        function lin(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * lin(col.r) + 0.7152 * lin(col.g) + 0.0722 * lin(col.b)
    }
    function contrast(a, b) {
        var la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // Of the inks, the one that stands out most on the fill (the first of equals).
    function mostReadable(fill, inks) {
        var f = Qt.color(String(fill)), best = inks[0], most = -1
        inks.forEach(function (c) {
            var r = contrast(Qt.color(String(c)), f)
            if (r > most) { most = r; best = c }
        })
        return best
    }
    // The grey of a value that is not updating is light by day, but it is words and needles: at
    // dusk and night it is lightened too, to a little under the ink, so it still reads as grey.
    readonly property string staleGrey: "#9aa3ab"
    function legible(out, day, pal, kept, groundDay, wanted) {
        var white = Qt.color("#ffffff")
        var stale = Qt.colorEqual(day, staleGrey)
        if (!kept && !stale && contrast(Qt.color(day), white) < 3) return out
        // A surface dark by day too (the rail, a dark button) stays dark: its words are light.
        if (kept && contrast(Qt.color(day), Qt.color("#000000")) < 2) return out
        var ground = Qt.color(styles.colour(groundDay || "#ffffff", pal, false))
        var col = Qt.color(out)
        var want = wanted || (stale ? 4.6 : 5.5)
        if (contrast(col, ground) >= want || luminance(col) < luminance(ground)) return out
        return lifted(col, ground, want, pal === "night").toString()
    }
    // At night every colour is shifted towards red (green keeps 0.6 of its light, blue 0.4): a
    // colour lightened as it stands would take back the green and blue the shift took away and
    // glow in its day hue. It is lightened before the shift instead, and shifted again.
    function linear(v) { return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
    function encoded(v) { v = Math.max(0, Math.min(1, v)); return v <= 0.0031308 ? 12.92 * v : 1.055 * Math.pow(v, 1 / 2.4) - 0.055 }
    function redShift(col, g, b) {
        return Qt.rgba(col.r, encoded(linear(col.g) * g), encoded(linear(col.b) * b), col.a)
    }
    function lifted(col, ground, want, night) {
        var base = night ? redShift(col, 1 / 0.6, 1 / 0.4) : col
        var h = Math.max(0, base.hslHue), s = base.hslSaturation
        var up = base
        for (var l = base.hslLightness + 0.03; l <= 1.0; l += 0.03) {
            up = Qt.hsla(h, s, l, col.a)
            var seen = night ? redShift(up, 0.6, 0.4) : up
            if (contrast(seen, ground) >= want) return seen
        }
        up = Qt.hsla(h, s, 1.0, col.a)
        return night ? redShift(up, 0.6, 0.4) : up
    }
    // Words or a mark moved, hue kept, lighter or else darker, until they stand `want` (5.5:1
    // unless told) against their own fill: each palette dims a fill and the words on it each its
    // own way (at night a kept white comes out too dark on a kept red or blue).
    function readableOn(words, ground, want) {
        var need = want || 5.5
        var col = Qt.color(String(words)), g = Qt.color(String(ground))
        if (contrast(col, g) >= need) return col
        if (palette === "night" && luminance(col) >= luminance(g)) {
            var up = lifted(col, g, need, true)
            if (contrast(up, g) >= need) return up
        }
        var h = Math.max(0, col.hslHue), s = col.hslSaturation
        var first = luminance(col) >= luminance(g) ? 1 : -1
        for (var turn = 0; turn < 2; ++turn) {
            var dir = turn === 0 ? first : -first
            for (var l = col.hslLightness; l >= 0 && l <= 1; l += 0.03 * dir) {
                var moved = Qt.hsla(h, s, l, 1)
                if (contrast(moved, g) >= need) return moved
            }
        }
        return luminance(g) > 0.18 ? Qt.color("#000000") : Qt.color("#ffffff")
    }
    // Words on a filled ground (a button, a chip, a badge): of the palette's two inks, its light
    // ground's and its dark words', the one that reads on that fill, moved, hue kept, until it
    // stands `want` (5:1 unless told, room for the edges of small glyphs). A kept white is
    // dimmed with the kept fills at night and would read on none of them; at night the dark
    // words are a light red, so a dark red fill keeps red words.
    function onFill(fill, want) {
        var need = want || 5, f = Qt.color(String(fill))
        var best = Qt.color(String(mostReadable(fill, [c("#ffffff"), c("#1b1f24")])))
        if (contrast(best, f) >= need) return best
        // At night lighter words are lifted within the night's reds, never towards white.
        if (palette === "night") {
            var up = lifted(Qt.color(String(c("#1b1f24"))), f, need, true)
            if (contrast(up, f) >= contrast(best, f)) return up
            return best
        }
        return readableOn(best, fill, need)
    }
    // A status light on its row's ground: the kept colour of its state, moved, hue kept, until it
    // stands 3:1 (3.3, room for its rim) against that ground in every palette.
    function lightOn(day, ground) { return readableOn(keep(day), ground, 3.3) }
    // Selected words in a field: Qt's own highlight (navy, white words) is no palette colour and
    // would glare white at night.
    readonly property color selection: keep("#bfdbfe")
    readonly property color selectedText: readableOn(c("#1b1f24"), selection)
    function c(day) { return convert(day, false) }
    function keep(day) { return convert(day, true) }
    // Words on a ground of their own that comes out lighter than the palette's ground at night
    // (the timeline's alternate days): measured against that ground instead.
    function on(day, groundDay, otherPalette) {
        var pal = otherPalette || palette
        if (pal === "day" || !styles) return day
        return legible(styles.colour(day, pal, false), day, pal, false, groundDay)
    }
    // Marks that must stand out against dark water at night (the own ship's outline, alarming
    // ships, the selected ship's ring, the route's casing): the palette's vivid role.
    function vivid(day) {
        if (palette === "day" || !styles) return day
        return styles.vividColour(day, palette)
    }
    function at(day, otherPalette, kept) {
        if (otherPalette === "day" || !styles) return day
        return legible(styles.colour(day, otherPalette, kept), day, otherPalette, kept)
    }
    // A tile's kept colour that only marks (a gauge's bands, a graph's line), never words: lifted
    // only as far as a mark needs (3:1, with room for its edges), so it does not glow at night.
    function markAt(day, otherPalette) {
        if (otherPalette === "day" || !styles) return day
        return legible(styles.colour(day, otherPalette, true), day, otherPalette, true, "", 3.3)
    }
}
