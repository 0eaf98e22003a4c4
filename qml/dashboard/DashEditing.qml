import QtQuick
import Navorin
import "../js/DashLayout.js" as L

// Editing the shown dashboard's board: a tap on an empty cell asks what to add there (and
// why a kind cannot be), a tile dragged or resized shows where it would go and goes there on
// release when the cells are free.
QtObject {
    id: dashEditing
    required property var page
    // ---- adding a tile
    property string addCategory: ""
    readonly property var addOpen: L.ADD_CATEGORIES.filter(function (c) { return c.id === addCategory })[0] || null
    readonly property int chartCount: page.tiles.filter(function (t) { return t.type === "chart" }).length
    readonly property bool hasChart: chartCount >= 2
    readonly property bool hasTimeline: page.tiles.some(function (t) { return t.type === "timeline" })
    function addWhy(type) {
        if (!page.addAt) return ""
        if (type === "chart" && hasChart) return "Two per dashboard"
        if (type === "timeline" && hasTimeline) return "One per dashboard"
        if (!page.fitsAt(type, page.addAt.x, page.addAt.y)) { var k = L.kind(type); return "Needs " + k.min[0] + " \u00d7 " + k.min[1] + " spaces" }
        return ""
    }
    function valueCount(type) { return L.valueCount(type, page.valueKinds) }
    function addKind(type) {
        if (addWhy(type) !== "") return
        if (type === "chart" || type === "timeline" || type === "follow") {
            var at = page.addAt
            page.addAt = null
            var added = page.addTile(type, at.x, at.y, {})
            // A new chart tile opens its setup at once.
            if (type === "chart" && added) page.configuring = added
            return
        }
        page.startDraft(type)
    }
    // ---- moving and resizing a tile
    property var wanted: null
    readonly property bool wantedFree: wanted !== null && L.free(page.tiles, page.grid.cols, page.grid.rows, wanted.x, wanted.y, wanted.w, wanted.h, wanted.id)
    function fingerAt(handler) { return page.mapFromItem(null, handler.centroid.scenePosition.x, handler.centroid.scenePosition.y) }
    // Where the drag's finger came down: a drag counts from there, not from where it passed
    // the drag threshold, so the tile (or the board) keeps up with the finger.
    function fingerFrom(handler) { return page.mapFromItem(null, handler.centroid.scenePressPosition.x, handler.centroid.scenePressPosition.y) }
    function want(id, kind, x, y, w, h) {
        var o = wanted
        if (o && o.id === id && o.kind === kind && o.x === x && o.y === y && o.w === w && o.h === h) return
        wanted = { id: id, kind: kind, x: x, y: y, w: w, h: h }
    }
    function dropWanted(id, kind) {
        var w = wanted
        if (!w || w.id !== id) return
        wanted = null
        if (w.kind !== kind) return
        var t = page.tiles.filter(function (x) { return x.id === id })[0]
        if (!t || !L.free(page.tiles, page.grid.cols, page.grid.rows, w.x, w.y, w.w, w.h, id)) return
        if (t.x !== w.x || t.y !== w.y || t.w !== w.w || t.h !== w.h) page.changeTile(id, { x: w.x, y: w.y, w: w.w, h: w.h })
    }
    function boardTapped(p) {
        var x = Math.floor(p.x / page.grid.cellW), y = Math.floor(p.y / page.grid.cellH)
        if (page.editing) {
            if (L.free(page.tiles, page.grid.cols, page.grid.rows, x, y, 1, 1)) page.addAt = { x: x, y: y }
            return
        }
        var under = page.tiles.filter(function (t) { return x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h })[0]
        // A tap on a chart is the chart's. A chart that fills the window (a dashboard made for
        // a larger screen) still gets its controls from the rail's Dashboard button.
        if (under && (under.type === "chart" || under.type === "follow" || under.type === "timeline")) return
        if (page.resetting) page.resetting = false
        else page.poke()
    }
}
