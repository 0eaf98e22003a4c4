import QtQuick
import QtTest
import Navorin
import NavorinTest
import "harness.js" as H

// The chart manager in the window over a scripted core: the page it belongs to, the map it
// turns north up and stops following, the chart status chip, and the start-up hooks.
TestCase {
    id: test
    name: "ChartManagerWindow"
    when: windowShown

    ScriptedFeed { id: feed }
    QtObject {
        id: styles
        property string notice: ""
        property int noticeSeq: 0
        function prepare(name) { return { url: Qt.resolvedUrl("maplibre/water.style.json") + "?" + name, contours: [2, 5, 10, 20] } }
        function repaint(url, palette) { return url }
        function colour(day, palette, keep) { return String(day) }
        function boatIcon(fill, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function markerIcon(kind, fill, ink, outline, name) { return "/tmp/navorin-" + name + ".png" }
        function windScale(palette) { return ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"] }
    }
    Component {
        id: mainComponent
        Main {
            core: feed.bridge
            chartStyles: styles
            fixedStyleUrl: ""
            osmStyleUrl: ""
            blankStyleUrl: Qt.resolvedUrl("maplibre/plain.style.json")
            bench: false
            benchMode: "panzoom"
            scripted: true
            startSize: "1280x800"
        }
    }
    function open(props) {
        feed.setState(H.state({ charts: { installed_count: 1, indicator: "green" } }))
        feed.poll()
        feed.clearCommands()
        var w = createTemporaryObject(mainComponent, test, props || {})
        verify(w)
        tryVerify(function () { return w.contentItem.width > 0 })
        return w
    }

    function test_pageOpensAndClosesTheManager() {
        var w = open()
        w.shownChart.following = true
        w.shownChart.mapBearing = 30
        w.page = "charts"
        verify(w.charts.opened)
        verify(!w.shownChart.following)
        compare(w.shownChart.mapBearing, 0)
        compare(w.chartsItem, w.charts)
        compare(w.charts.map, w.chartView.map)
        // The outlines go on the Home chart's map; Esc goes back to the chart and sends the
        // area on the way out.
        w.escapePressed()
        compare(w.page, "chart")
        verify(!w.charts.opened)
        compare(feed.sent("charts_set_area").length, 1)
        // The chip's "Get charts" and the offer open it through the page too.
        w.charts.open()
        compare(w.page, "charts")
    }

    function test_statusChipSaysWhatTheBarSays() {
        var w = open()
        feed.setState(H.state({ charts: { installed_count: 1, job: { kind: "get", phase: "downloading", done: 0, total: 2,
                                                                     bytes_done: 500, bytes_total: 1000, current: "US5MD1AA" } } }))
        feed.poll()
        compare(w.charts.progressText, "Downloading US5MD1AA (1 of 2)")
        function texts(item) {
            var out = item.text !== undefined ? [item.text] : []
            for (var i = 0; i < item.children.length; ++i) out = out.concat(texts(item.children[i]))
            return out
        }
        verify(texts(w.chartStatus).indexOf("Downloading US5MD1AA (1 of 2)") >= 0, JSON.stringify(texts(w.chartStatus)))
    }

    // The start-up hooks: the page opens at 1.5 s; Get, pressed on the open page, sends the area first.
    function test_startHooks_data() {
        return [{ tag: "--open-charts --charts-get", props: { openChartsAtStart: true, getChartsAtStart: true } },
                { tag: "--page charts", props: { startPage: "charts" } }]
    }
    function test_startHooks(row) {
        var w = open(row.props)
        tryVerify(function () { return w.charts.opened }, 4000)
        compare(w.page, "charts")
        if (row.props.getChartsAtStart) {
            tryVerify(function () { return feed.sent("charts_get").length === 1 }, 4000)
            var names = feed.commands().map(function (t) { return JSON.parse(t).cmd }).filter(function (c) { return c.indexOf("charts_") === 0 && c !== "charts_map_view" })
            compare(names.slice(-2), ["charts_set_area", "charts_get"])
        }
    }
}
