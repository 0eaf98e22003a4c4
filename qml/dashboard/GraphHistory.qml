import QtQuick
import "../js/DashLayout.js" as L

// The graph history of the Dashboard page: every value a graph tile shows, on any dashboard,
// sampled once a second by the page's clock (monotonic where the core gives one).
QtObject {
    id: graphs
    required property var page
    readonly property int graphPoints: 720
    readonly property var graphEvery: [1, 10, 30, 60]
    property var history: ({})
    property int historyTick: 0
    readonly property var graphPaths: {
        var out = []
        page.allDashes.forEach(function (d) {
            var l = L.layoutOf(d)
            ;(l && l.tiles && l.tiles.length !== undefined ? l.tiles : []).forEach(function (t) {
                if (t.type === "number" && t.shape === "graph" && t.path && out.indexOf(t.path) < 0) out.push(t.path)
            })
        })
        return out
    }
    readonly property real historyBack: {
        var back = 0
        page.tiles.forEach(function (t) {
            if (t.type !== "number" || t.shape !== "graph") return
            var e = [1, 10, 30, 60].indexOf(t.every) >= 0 ? t.every : 10
            back = Math.max(back, (graphPoints - 1) * e)
        })
        return back
    }
    function sampleHistory() {
        var h = history, kept = {}, same = true
        var now = page.clockMs()
        // A hidden page keeps no list of its own: its graphs go on from the core's.
        var values = page.shown ? page.coreValues : page.freshValues()
        graphPaths.forEach(function (p) {
            var v = page.valueOf(p, values)
            var x = v && typeof v.value === "number" && !v.stale ? v.value : NaN
            var g = h[p]
            if (!g) {
                g = L.newHistory(graphEvery)
                same = false
            }
            L.sampleHistory(g, x, now, graphEvery, graphPoints, !!v && v.kind === "angle")
            kept[p] = g
        })
        for (var old in h) if (!(old in kept)) same = false
        // The rings change in place and the tick tells the graphs. A new history, made only when
        // the graphed values change, tells them too: made every second, every graph drew twice.
        if (!same) history = kept
        historyTick++
    }
    readonly property Timer timer: Timer {
        interval: 1000; repeat: true; running: graphs.graphPaths.length > 0; onTriggered: graphs.sampleHistory()
    }
}
