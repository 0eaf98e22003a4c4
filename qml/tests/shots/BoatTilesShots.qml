import QtQuick
import QtTest
import Navorin
import "../../js/EngineArt.js" as EngineArt

// Pictures of the boat, tool and picture tiles with sample values, each at two sizes, by day
// and by night. Not part of the test run:
//   NAVORIN_SHOTS=<dir> navorin_qml_test -input qml/tests/shots/BoatTilesShots.qml
Rectangle {
    id: stage
    width: 1900
    height: 1320
    color: Theme.c("#eef1f4")

    // The chart's own-ship arrow, as the page passes it.
    readonly property string boatIcon: testChartStyles.boatIcon("#e0201b", "#ffffff", "boat-red-shots")
    function north(m) { return 38.97 + m / (6371008.8 * Math.PI / 180) }
    function east(m) { return -76.47 + m / (6371008.8 * Math.PI / 180 * Math.cos(38.97 * Math.PI / 180)) }
    function engineRows(pal) {
        var ids = [["revolutions", 1850 / 60, "1850 rpm"], ["temperature", EngineArt.C0 + 104, "104 °C"],
                   ["oilPressure", 3.4 * EngineArt.BAR, "3.4 bar"], ["runTime", 0, "1204 h"]]
        return ids.map(function (a) {
            var r = EngineArt.row(a[0], a[1], 3600, true)
            r.label = EngineArt.part(a[0]).label
            r.text = a[2]
            return r
        })
    }

    property var samples: [
        { kind: "anchor", make: function (p) {
            return anchorC.createObject(holder, { palette: p, name: "Anchor watch", hasPosition: true,
                lat: north(36), lon: east(14), heading: NaN, course: 30,
                anchor: { lat: 38.97, lon: -76.47, radius_m: 30, distance_m: 38.6, bearing_deg: 200,
                          alarm: "dragging", silenced: false,
                          trail: [[north(4), east(-3)], [north(12), east(2)], [north(20), east(-6)], [north(28), east(8)]] },
                soundOn: false, boatIcon: stage.boatIcon }) } },
        { kind: "anchor-free", make: function (p) {
            return anchorC.createObject(holder, { palette: p, name: "Anchor watch", hasPosition: true,
                lat: 38.97, lon: -76.47, course: 45, radiusM: 25, boatIcon: stage.boatIcon }) } },
        { kind: "timer", make: function (p) {
            return timerC.createObject(holder, { palette: p, name: "Timer",
                timer: { length_s: 300, left_s: 222, running: false, done: false, silenced: false } }) } },
        { kind: "timer-done", make: function (p) {
            return timerC.createObject(holder, { palette: p, name: "Timer",
                timer: { length_s: 300, left_s: 0, running: false, done: true, silenced: true } }) } },
        { kind: "eta", make: function (p) {
            return etaC.createObject(holder, { palette: p, name: "Arrival", has: true, timeText: "14:05",
                lineText: "in 2 h 14 min · 12.4 nm" }) } },
        { kind: "follow", make: function (p) {
            return followC.createObject(holder, { palette: p, hasRoute: true, following: false }) } },
        { kind: "follow-stop", make: function (p) {
            return followC.createObject(holder, { palette: p, hasRoute: true, following: true }) } },
        { kind: "engine", make: function (p) {
            return engineC.createObject(holder, { palette: p, name: "Engine", rows: engineRows(p) }) } },
        { kind: "battery-ring", make: function (p) {
            return batteryC.createObject(holder, { palette: p, name: "House battery", voltText: "12.6 V", charge: 0.72,
                chargeText: "72%", currentText: "-4.2 A · about 11 h left" }) } },
        { kind: "battery-rows", make: function (p) {
            return batteryC.createObject(holder, { palette: p, name: "Engine battery", shape: "rows", voltText: "11.9 V",
                charge: 0.18, low: true, chargeText: "18%", currentText: "-0.3 A", tempText: "21 °C" }) } },
        { kind: "plotter", make: function (p) {
            return plotterC.createObject(holder, { palette: p, name: "Plotter", cpu: 0.34, memory: 0.78, storage: 0.93,
                tempText: "61 °C", heat: 1, power: "OK" }) } },
        { kind: "welcome", make: function (p) { return welcomeC.createObject(holder, { palette: p }) } },
        { kind: "text", make: function (p) {
            return textC.createObject(holder, { palette: p, name: "Notes", message: "Fuel at the dock before 17:00" }) } },
        { kind: "current", make: function (p) {
            return currentC.createObject(holder, { palette: p, name: "Tidal current", has: true, towardDeg: 205,
                speedText: "1.4 kn", towardText: "toward SSW", nextText: "Slack at 15:40",
                placeText: "Severn River entrance" }) } },
        { kind: "tide-times", make: function (p) {
            return timesC.createObject(holder, { palette: p, name: "Tide times", has: true,
                stationText: "Annapolis · 0.4 nm",
                turns: [{ high: true, dayText: "Sun", timeText: "14:12", heightText: "1.4 ft" },
                        { high: false, dayText: "Sun", timeText: "20:31", heightText: "0.3 ft" },
                        { high: true, dayText: "Mon", timeText: "02:48", heightText: "1.1 ft" },
                        { high: false, dayText: "Mon", timeText: "08:55", heightText: "-0.1 ft" },
                        { high: true, dayText: "Mon", timeText: "15:02", heightText: "1.5 ft" }] }) } },
        { kind: "picture", make: function (p) {
            return imageC.createObject(holder, { palette: p, source: "file://" + stage.picturePath, zoom: 1.3, px: 0.4, py: 0.6,
                caption: "Our mooring", radius: 10 }) } },
        { kind: "anchor-adjust", make: function (p) {
            return adjustC.createObject(holder, { bearing: 357.6, at: [3, 14], from: [0, 20] }) } }
    ]

    Rectangle {
        id: sheet
        color: Theme.c("#eef1f4")
        Item { id: holder; x: 10; y: 10; width: parent.width - 20; height: parent.height - 20 }
    }
    Component { id: anchorC; AnchorTile {} }
    Component { id: timerC; TimerTile {} }
    Component { id: etaC; EtaTile {} }
    Component { id: followC; FollowTile {} }
    Component { id: engineC; EngineTile {} }
    Component { id: batteryC; BatteryTile {} }
    Component { id: plotterC; PlotterTile {} }
    Component { id: welcomeC; WelcomeTile {} }
    Component { id: textC; TextTile {} }
    Component { id: currentC; CurrentTile {} }
    Component { id: timesC; TideTimesTile {} }
    Component { id: adjustC; AnchorAdjust {} }
    Component { id: imageC; ImageTile {} }
    // A picture for the picture tile, drawn here and saved once.
    property string picturePath: ""
    Rectangle {
        id: art
        width: 800
        height: 600
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: "#87b5e0" }
            GradientStop { position: 0.55; color: "#e8f1f8" }
            GradientStop { position: 0.56; color: "#2f6f9f" }
            GradientStop { position: 1; color: "#153a57" }
        }
        Rectangle { x: 300; y: 250; width: 220; height: 60; radius: 20; color: "white" }
        Rectangle { x: 400; y: 80; width: 8; height: 180; color: "#5b6670" }
    }

    TestCase {
        id: test
        name: "BoatTilesShots"
        when: windowShown

        function test_shots() {
            if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
            art.visible = true
            var saved = false
            stage.picturePath = shotsDir + "/tile-picture-source.png"
            art.grabToImage(function (r) { saved = r.saveToFile(stage.picturePath) })
            tryVerify(function () { return saved }, 5000)
            art.visible = false
            var sizes = [[220, 180], [360, 420]]
            var palettes = ["day", "night"]
            for (var pi = 0; pi < palettes.length; ++pi) {
                Theme.styles = palettes[pi] === "day" ? null : testChartStyles
                Theme.palette = palettes[pi]
                for (var si = 0; si < sizes.length; ++si) {
                    // One sheet per palette and size: every sample tile, five to a row.
                    var made = []
                    for (var i = 0; i < stage.samples.length; ++i) {
                        var t = stage.samples[i].make(palettes[pi])
                        t.width = sizes[si][0]
                        t.height = sizes[si][1]
                        t.x = (i % 5) * (sizes[si][0] + 10)
                        t.y = Math.floor(i / 5) * (sizes[si][1] + 10)
                        made.push(t)
                    }
                    sheet.width = 10 + 5 * (sizes[si][0] + 10)
                    sheet.height = 10 + Math.ceil(stage.samples.length / 5) * (sizes[si][1] + 10)
                    wait(300)
                    var done = false
                    var file = shotsDir + "/tiles-" + palettes[pi] + "-" + sizes[si][0] + "x" + sizes[si][1] + ".png"
                    sheet.grabToImage(function (r) { r.saveToFile(file); done = true })
                    tryVerify(function () { return done }, 3000)
                    for (var k = 0; k < made.length; ++k) made[k].destroy()
                    wait(20)
                }
            }
            Theme.styles = null
            Theme.palette = "day"
        }
    }
}
