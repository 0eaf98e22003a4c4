import QtQuick
import Navorin
import "../js/DashLayout.js" as L

// The rows of the Dashboard page's tile model: one per tile of the shown dashboard, its fields
// plain texts, numbers and flags, changed in place so that each tile's delegate survives a save.
QtObject {
    id: tileRows
    required property var page
    required property var model
    function str(v) { return v === undefined || v === null || v === false ? "" : String(v) }
    function json(v, none) { return v === undefined || v === null || v === false ? none : JSON.stringify(v) }
    function rowOf(d, t) {
        var every = [1, 10, 30, 60].indexOf(t.every) >= 0 ? t.every : 10
        var points = [60, 120, 360, 720].indexOf(t.points) >= 0 ? t.points : 0
        return {
            key: d.id + "/" + t.id, tid: String(t.id), type: String(t.type), cx: t.x, cy: t.y, cw: t.w, ch: t.h,
            path: str(t.path), tname: str(t.name), tshort: str(t.short), tlabel: str(t.label), tshape: str(t.shape),
            tsource: str(t.source), talso: str(t.also), tkind: str(t.kind), ttext: str(t.text), tpicture: str(t.picture),
            tpaths: json(t.paths, "[]"), tlabels: json(t.labels, "{}"), tbands: json(t.bands, "[]"),
            twarn: json(t.warn, "null"), layers: json(t.layers, "null"), tscale: json(t.scale, "null"), tframe: json(t.frame, "null"),
            tredline: typeof t.redline === "number" ? t.redline : 0, tevery: every, tpoints: points,
            tnumber: ["above", "over", "none"].indexOf(t.number) >= 0 ? t.number : "above",
            tsize: typeof t.size === "number" && t.size > 0 ? t.size : 0,
            tbox: t.box !== false,
            tminmax: t.minmax === true ? "both" : ["low", "high", "both"].indexOf(t.minmax) >= 0 ? t.minmax : "",
            troute: t.route !== false, troutebar: t.route_bar !== false, tspeed: t.speed !== false,
            ttimeline: t.timeline_button !== false, tzoom: t.zoom_buttons !== false, tfollow: t.follow_buttons !== false,
            tzone: t.zone === undefined || t.zone === null ? "boat" : String(t.zone),
            tlayersbutton: !!t.layers && t.layers_button !== false,
            tchart: t.chart === true
        }
    }
    function sync() {
        var l = L.layoutOf(page.dash)
        var ts = l && l.tiles && l.tiles.length !== undefined ? l.tiles : []
        var rows = page.dash ? ts.map(function (t) { return rowOf(page.dash, t) }) : []
        var keys = rows.map(function (r) { return r.key })
        for (var i = model.count - 1; i >= 0; i--)
            if (keys.indexOf(model.get(i).key) < 0) model.remove(i)
        rows.forEach(function (r) {
            var at = -1
            for (var j = 0; j < model.count; j++) if (model.get(j).key === r.key) { at = j; break }
            if (at < 0) { model.append(r); return }
            var old = model.get(at)
            for (var k in r) if (old[k] !== r[k]) model.setProperty(at, k, r[k])
        })
    }
}
