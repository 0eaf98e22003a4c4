import QtQuick
import QtTest
import Navorin
import NavorinTest
import "../tests"
import "../tests/harness.js" as H
import "../js/geometry.js" as Geo

// The compiled NOAA chart of Annapolis in a chart view, with the boat, AIS targets, a route and
// a danger ahead from a scripted state, in each palette and in feet. The pictures are saved
// for a person to look at; the test checks that each shows what it should.
Item {
    id: top
    width: 1024
    height: 640

    readonly property string folder: win.feed.env("NAVORIN_PICTURE_FOLDER")
    TestStyles { id: maker }
    ChartTestWindow {
        id: win
        width: 1024
        height: 640
        chartMode: true
        chartStyles: top.folder !== "" ? maker.make(top.folder, top.folder) : null
        readonly property var prepared: chartStyles ? chartStyles.prepare("US4MD81M") : ({})
        styleUrl: chartStyles && prepared.url ? chartStyles.repaint(prepared.url, palette) : ""
        chartset: prepared.layers ? prepared : ({ layers: [] })
        boatIcon: chartStyles ? chartStyles.boatIcon("#e0201b", "#ffffff", "boat-red-" + palette) : ""
        boatIconStale: chartStyles ? chartStyles.boatIcon("#8a8f98", "#ffffff", "boat-stale-" + palette) : ""
    }
    ChartView {
        id: chart
        window: win
        width: 1024
        height: 640
        Component.onCompleted: win.shownChart = chart
    }

    TestCase {
        name: "ChartPictures"
        when: windowShown

        readonly property real lat: 38.9700
        readonly property real lon: -76.4650

        function ship(mmsi, name, dLat, dLon, cog, alarm) {
            return { mmsi: mmsi, name: name, position: { lat: lat + dLat, lon: lon + dLon }, cog_deg: cog, heading_deg: cog,
                     still: false, alarm: alarm ? "close" : "",
                     vector_end: { lat: lat + dLat + 0.004 * Math.cos(cog * Math.PI / 180), lon: lon + dLon + 0.005 * Math.sin(cog * Math.PI / 180) } }
        }
        function scene(palette, depthUnit) {
            win.palette = palette
            var v = H.vessel(lat, lon, 20, 6)
            v.cog_line_end = { lat: lat + 0.05, lon: lon + 0.02 }
            v.cog_vector_end = { lat: lat + 0.009, lon: lon + 0.004 }
            win.setState({
                vessel: v,
                ships: [ship(366001, "OSPREY", 0.008, 0.012, 200, false), ship(366002, "BAY TRADER", -0.006, 0.018, 320, true),
                        ship(366003, "CLIPPER", 0.014, -0.004, 95, false)],
                route: { waypoints: [[lat - 0.004, lon - 0.012], [lat + 0.002, lon - 0.006], [lat + 0.012, lon + 0.002], [lat + 0.02, lon + 0.014]], following: false },
                ahead: { active: true, alert: true, length_m: 1852, half_width_m: 60,
                         hazards: [{ lat: lat + 0.009, lon: lon + 0.0045, acked: false, seconds: 185 }] }
            }, { "display.palette": palette, "units.depth": depthUnit || "metres", "boat.safety_depth": 3 })
        }
        function shoot(name) {
            var saved = false
            chart.grabToImage(function (result) {
                saved = result.saveToFile(top.folder + "/" + name + ".png")
            })
            tryVerify(function () { return saved }, 5000)
            var img = grabImage(chart)
            return img
        }
        // Pixels near a colour in a grid over the picture (or over a box of it).
        function count(img, day, tol, box) {
            var c0 = Qt.color(chart.keep(day))
            return countColour(img, c0, tol, box || { x0: 2, y0: 2, x1: 1024, y1: 640, step: 3 })
        }
        function countColour(img, c0, tol, box) {
            var r = c0.r * 255, g = c0.g * 255, b = c0.b * 255
            var n = 0
            for (var x = Math.max(0, Math.round(box.x0)); x < Math.min(1024, box.x1); x += box.step)
                for (var y = Math.max(0, Math.round(box.y0)); y < Math.min(640, box.y1); y += box.step) {
                    var c = img.pixel(x, y)
                    if (Math.abs(c.r * 255 - r) <= tol && Math.abs(c.g * 255 - g) <= tol && Math.abs(c.b * 255 - b) <= tol)
                        ++n
                }
            return n
        }
        function pixelOf(lat, lon) {
            return Geo.latLonToScreen({ lat: chart.map.coordinate[0], lon: chart.map.coordinate[1], zoom: chart.map.zoomLevel,
                                        bearing: 0, width: 1024, height: 640 }, lat, lon)
        }
        // Most of the 7 x 7 pixels around a point of the chart in one of the palette's forms of
        // the given day colours.
        function areaIs(img, lat, lon, days, palette) {
            var p = pixelOf(lat, lon), n = 0
            for (var i = 0; i < days.length; ++i)
                n += countColour(img, Qt.color(win.chartStyles.colour(days[i], palette, false)), 10,
                                 { x0: p.x - 3, y0: p.y - 3, x1: p.x + 4, y1: p.y + 4, step: 1 })
            return n >= 40
        }
        // Texts a person would read as a fault: a value never filled in.
        function placeholders(item, found) {
            if (!item || !item.visible) return found
            if (typeof item.text === "string" && /undefined|NaN|null|\[object|%[0-9]|\{[a-z_]+\}/.test(item.text))
                found.push(item.text)
            for (var i = 0; i < item.children.length; ++i) placeholders(item.children[i], found)
            return found
        }
        // What a person sees in the picture, each item with its failure text; empty when all hold.
        function unseen(img, palette) {
            var missed = []
            // Points of the NOAA cell US4MD81M: Eastport's land (LNDARE) and the harbour's water (DEPARE).
            var land = ["#e4d5a5"], water = ["#86b6e0", "#aacdea", "#cfe2f2", "#f4f8fb"]
            if (!areaIs(img, 38.9720, -76.4810, land, palette)) missed.push("land at Eastport")
            if (!areaIs(img, 38.9715, -76.4800, land, palette)) missed.push("land at Eastport, east")
            if (!areaIs(img, 38.9740, -76.4720, water, palette)) missed.push("water of the harbour")
            if (!areaIs(img, 38.9790, -76.4700, water, palette)) missed.push("water north of the route")
            if (missed.length) return missed  // the full counts only once the chart is there
            // The boat's icon at the boat's pixel: its red fill and white outline (the colours
            // the window gives it in every palette), more than its course line alone would give.
            var b = pixelOf(lat, lon), box = { x0: b.x - 12, y0: b.y - 12, x1: b.x + 13, y1: b.y + 13, step: 1 }
            if (countColour(img, Qt.color("#e0201b"), 30, box) < 60 || countColour(img, Qt.color("#ffffff"), 20, box) < 15)
                missed.push("the boat's icon at its position")
            if (count(img, "#e0201b", 30) <= 20) missed.push("own ship and course line")
            if (count(img, "#1d4ed8", 30) <= 20) missed.push("route line")
            if (count(img, "#d92d20", 30) <= 5) missed.push("the danger's ring and countdown")
            if (count(img, "#138a3d", 40) <= 5) missed.push("AIS ships")
            var texts = placeholders(chart, [])
            if (texts.length) missed.push("texts not filled in: " + texts.join(", "))
            return missed
        }

        function test_pictures_data() {
            return [
                { tag: "day", palette: "day" },
                { tag: "dusk", palette: "dusk" },
                { tag: "night", palette: "night" },
                { tag: "feet", palette: "day", unit: "feet" },
            ]
        }
        function test_pictures(d) {
            verify(top.folder !== "", "NAVORIN_PICTURE_FOLDER names the folder with the compiled chart")
            verify(win.styleUrl !== "", "the chart's style was prepared")
            if (!chart.styleObjects.restyle.on) {
                chart.styleObjects.restyleChart(true)
                chart.styleObjects.addWindHiders()
            }
            scene(d.palette, d.unit)
            chart.startDone = true
            chart.following = false
            chart.map.coordinate = [lat + 0.006, lon]
            chart.map.zoomLevel = 14.2
            tryVerify(function () { return chart.map.styleLoaded }, 10000)
            // The tiles arrive in their own time: the picture is looked at until it shows all
            // it should, within a deadline.
            var missed = unseen(grabImage(chart), d.palette)
            for (var end = Date.now() + 20000; missed.length && Date.now() < end; missed = unseen(grabImage(chart), d.palette))
                wait(100)
            shoot("chart-" + d.tag)
            compare(missed, [], "what the " + d.tag + " picture lacks")
        }
    }
}
