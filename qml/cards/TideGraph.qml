import QtQuick
import Navorin
import "../js/Graphs.js" as Graphs

// The tide of the day around the time shown, the time shown pinned in the middle.
Canvas {
    id: graph
    property var tide: null
    readonly property var app: window
    readonly property real centre: app.clockNow / 1000 + app.timeOffset
    property var window
    readonly property var repaintOn: [tide, centre, width, height, visible, Theme.palette, app.clock12, app.heightU]
    onRepaintOnChanged: requestPaint()
    renderTarget: Canvas.Image

    GraphDrag { app: graph.app }

    onPaint: {
        var g = getContext("2d")
        g.reset()
        var curve = tide && tide.curve ? tide.curve : []
        if (curve.length < 2 || width <= 0) return
        var s = Graphs.tideScale(curve, height)
        var x = function (u) { return Graphs.xOf(u, centre, width) }
        g.beginPath()
        g.moveTo(x(curve[0][0]), height - 18)
        curve.forEach(function (p) { g.lineTo(x(p[0]), s.y(p[1])) })
        g.lineTo(x(curve[curve.length - 1][0]), height - 18)
        g.closePath()
        g.fillStyle = Theme.c("#bcd7ef"); g.fill()
        g.beginPath()
        curve.forEach(function (p, i) { if (i === 0) g.moveTo(x(p[0]), s.y(p[1])); else g.lineTo(x(p[0]), s.y(p[1])) })
        g.lineWidth = 2; g.strokeStyle = Theme.c("#1f5f99"); g.stroke()
        if (s.low < 0 && s.high > 0) {
            g.beginPath(); g.setLineDash([3, 3]); g.lineWidth = 1; g.strokeStyle = Theme.c("#5b6670")
            g.moveTo(0, s.y(0)); g.lineTo(width, s.y(0)); g.stroke(); g.setLineDash([])
        }
        marks(g)
        var turns = Graphs.labelled(tide.turns || [], centre, width, function (t) { return t.high ? "high" : "low" }, function () { return 56 })
        turns.forEach(function (l) {
            var y = s.y(l.item.height_m)
            g.textAlign = "center"
            g.font = "bold 12px sans-serif"; g.fillStyle = Theme.c("#1b1f24")
            g.fillText(app.tideHeightText(l.item.height_m), l.x, l.item.high ? y - 19 : y + 16)
            g.font = "12px sans-serif"; g.fillStyle = Theme.c("#5b6670")
            g.fillText(app.timeOfDay(l.item.unix), l.x, l.item.high ? y - 6 : y + 30)
        })
        now(g, Graphs.valueAt(curve, centre), s.y)
    }
    function marks(g) {
        g.font = "12px sans-serif"; g.fillStyle = Theme.c("#5b6670"); g.textAlign = "center"
        Graphs.hourMarks(centre, width).forEach(function (m) {
            g.fillText(m.midnight ? Qt.formatDate(new Date(m.unix * 1000), "ddd") : app.hourMark(new Date(m.unix * 1000)), m.x, height - 3)
        })
    }
    function now(g, value, y) {
        var red = Theme.keep("#e0201b")
        g.beginPath(); g.lineWidth = 1.5; g.strokeStyle = red
        g.moveTo(width / 2, 16); g.lineTo(width / 2, height - 18); g.stroke()
        if (value !== null) { g.beginPath(); g.fillStyle = red; g.arc(width / 2, y(value), 5, 0, 2 * Math.PI); g.fill() }
        g.font = "bold 13px sans-serif"; g.fillStyle = red; g.textAlign = "center"
        g.fillText(app.dayAndTime(centre), width / 2, 12)
    }
}
