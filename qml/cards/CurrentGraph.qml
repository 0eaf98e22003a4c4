import QtQuick
import Navorin
import "../js/Graphs.js" as Graphs

// The tidal current of the day around the time shown: flood above the line, ebb below.
Canvas {
    id: graph
    property var reading: null
    property var window
    readonly property var app: window
    readonly property real centre: app.clockNow / 1000 + app.timeOffset
    readonly property var repaintOn: [reading, centre, width, height, visible, Theme.palette, app.clock12]
    onRepaintOnChanged: requestPaint()
    renderTarget: Canvas.Image

    GraphDrag { app: graph.app }

    onPaint: {
        var g = getContext("2d")
        g.reset()
        var r = reading
        var curve = r && r.curve ? r.curve : []
        if (curve.length < 2 || width <= 0) return
        var s = Graphs.currentScale(curve, height)
        var x = function (u) { return Graphs.xOf(u, centre, width) }
        var slack = r.slack_kn || 0
        g.fillStyle = Qt.rgba(0.36, 0.4, 0.44, 0.16)
        g.fillRect(0, s.y(slack), width, s.y(-slack) - s.y(slack))
        var flow = function () {
            g.beginPath(); g.moveTo(x(curve[0][0]), s.zero)
            curve.forEach(function (p) { g.lineTo(x(p[0]), s.y(p[1])) })
            g.lineTo(x(curve[curve.length - 1][0]), s.zero); g.closePath()
        }
        var ink = app.currentInk
        ;[[0, s.zero], [s.zero, height]].forEach(function (band) {
            g.save(); g.beginPath(); g.rect(0, band[0], width, band[1] - band[0]); g.clip()
            flow(); g.globalAlpha = 0.38; g.fillStyle = ink; g.fill(); g.restore()
        })
        g.beginPath(); g.lineWidth = 1; g.strokeStyle = Theme.c("#5b6670"); g.moveTo(0, s.zero); g.lineTo(width, s.zero); g.stroke()
        g.beginPath()
        if (r.estimated) g.setLineDash([6, 5])
        curve.forEach(function (p, i) { if (i === 0) g.moveTo(x(p[0]), s.y(p[1])); else g.lineTo(x(p[0]), s.y(p[1])) })
        g.lineWidth = 2; g.strokeStyle = Theme.c("#1b1f24"); g.stroke(); g.setLineDash([])
        arrow(g, 16, 26, r.flood_deg)
        arrow(g, 16, height - 24, r.ebb_deg)
        g.font = "12px sans-serif"; g.fillStyle = Theme.c("#5b6670"); g.textAlign = "center"
        Graphs.hourMarks(centre, width).forEach(function (m) {
            g.fillText(m.midnight ? Qt.formatDate(new Date(m.unix * 1000), "ddd") : app.hourMark(new Date(m.unix * 1000)), m.x, height - 3)
        })
        var events = r.events || []
        if (r.estimated) events.forEach(function (e) {
            var ex = x(e.unix)
            if (ex < -20 || ex > width + 20) return
            g.beginPath(); g.arc(ex, s.y(e.kn), 4.5, 0, 2 * Math.PI); g.fillStyle = Theme.c("#ffffff"); g.fill()
            g.lineWidth = 2; g.strokeStyle = e.kind === "slack" ? Theme.c("#1b1f24") : ink; g.stroke()
        })
        Graphs.labelled(events, centre, width, function (e) { return e.kind === "slack" ? "slack" : e.kn > 0 ? "flood" : "ebb" },
                        function (e) { return e.kind === "slack" ? 44 : 56 }).forEach(function (l) {
            var e = l.item
            g.textAlign = "center"
            if (e.kind === "slack") {
                g.font = "12px sans-serif"; g.lineJoin = "round"; g.lineWidth = 4; g.strokeStyle = Theme.c("#eef3f8")
                g.strokeText(app.timeOfDay(e.unix), l.x, s.zero - 5)
                g.fillStyle = Theme.c("#5b6670"); g.fillText(app.timeOfDay(e.unix), l.x, s.zero - 5)
                return
            }
            var y = s.y(e.kn), up = e.kn > 0
            g.font = "bold 12px sans-serif"; g.fillStyle = Theme.c("#1b1f24")
            g.fillText(Math.abs(e.kn).toFixed(1) + " kn", l.x, up ? y - 19 : y + 16)
            g.font = "12px sans-serif"; g.fillStyle = Theme.c("#5b6670")
            g.fillText(app.timeOfDay(e.unix), l.x, up ? y - 6 : y + 30)
        })
        var v = Graphs.valueAt(curve, centre)
        var red = Theme.keep("#e0201b")
        g.beginPath(); g.lineWidth = 1.5; g.strokeStyle = red; g.moveTo(width / 2, 16); g.lineTo(width / 2, height - 18); g.stroke()
        if (v !== null) { g.beginPath(); g.fillStyle = red; g.arc(width / 2, s.y(v), 5, 0, 2 * Math.PI); g.fill() }
        g.font = "bold 13px sans-serif"; g.fillStyle = red; g.textAlign = "center"
        g.fillText(app.dayAndTime(centre), width / 2, 12)
    }
    function arrow(g, px, py, deg) {
        if (deg === undefined || deg === null) return
        var a = deg * Math.PI / 180, dx = Math.sin(a), dy = -Math.cos(a)
        var tip = [px + 11 * dx, py + 11 * dy], tail = [px - 11 * dx, py - 11 * dy]
        var ink = Theme.c("#1b1f24")
        g.beginPath(); g.lineWidth = 2.5; g.strokeStyle = ink
        g.moveTo(tail[0], tail[1]); g.lineTo(tip[0] - 5 * dx, tip[1] - 5 * dy); g.stroke()
        g.beginPath(); g.fillStyle = ink
        g.moveTo(tip[0], tip[1])
        g.lineTo(tip[0] - 9 * dx - 5 * dy, tip[1] - 9 * dy + 5 * dx)
        g.lineTo(tip[0] - 9 * dx + 5 * dy, tip[1] - 9 * dy - 5 * dx)
        g.closePath(); g.fill()
        g.font = "bold 12px sans-serif"; g.textAlign = "left"
        g.fillText("Toward " + Math.round(deg) + "° T", px + 18, py + 4)
    }
}
