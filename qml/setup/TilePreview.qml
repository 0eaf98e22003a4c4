import QtQuick
import Navorin
import "../js/EngineArt.js" as Engine
import "../js/DashLayout.js" as L

// A tile drawn as a small picture: the tile's own component with sample values, at a natural
// size of its own, scaled to fit. Being the same component, a picture can't drift from its tile.
Item {
    id: preview
    property string type: "number"
    property string shape: ""
    property string palette: "day"
    property var window: null
    property var sample: null
    readonly property var s: sample
    // A picture, not a tile: the screen check judges its colours, not its words or buttons.
    readonly property bool likeness: true
    // The made-up chart's and photo's colours in the picture's palette: the chart's as its
    // style turns them, the photo's dimmed.
    function chartColour(day) { return String(Theme.at(day, palette, false)) }
    function photoColour(day) { return String(Theme.at(day, palette, true)) }
    readonly property var sizes: ({
        number: [200, 120], gauge: [200, 120], percent: [200, 120], bars: [240, 160], wind: [200, 200],
        direction: [200, 200], position: [240, 130], tide: [220, 180], engine: [260, 150], battery: [200, 200],
        anchor: [220, 240], clock: [200, 120], sun: [240, 150], moon: [240, 150], sunpath: [240, 150],
        daylight: [260, 120], chart: [240, 160], timeline: [300, 80], plotter: [260, 170], text: [220, 130],
        image: [200, 160], tidetimes: [230, 190], current: [230, 170], tidedepth: [200, 120], eta: [210, 140],
        timer: [200, 200], follow: [200, 100]
    })
    readonly property var shapeSizes: ({
        "gauge/half": [220, 170], "gauge/dial": [200, 200], "gauge/graph": [220, 150], "percent/ring": [170, 170],
        "wind/boat": [200, 210], "wind/half": [270, 180], "wind/strip": [320, 110], "wind/big": [200, 150],
        "wind/compass": [200, 240], "direction/big": [200, 150], "direction/tape": [320, 110],
        "tide/curve": [300, 200], "battery/rows": [220, 180]
    })
    readonly property var natural: shapeSizes[type + "/" + shape] || sizes[type] || [200, 120]
    readonly property real fit: Math.min(width / natural[0], height / natural[1])
    function from(key, fallback) { return s && s[key] !== undefined && s[key] !== null ? s[key] : fallback }
    function hm(h, m) { return window && window.hmText ? window.hmText(h, m) : h + ":" + (m < 10 ? "0" : "") + m }
    readonly property string positionShape: ["dm", "dms", "dd"].indexOf(shape) >= 0 ? shape : "dm"
    readonly property real t0: 1795300000
    // A made-up winter day of sun heights, the sun highest (25°) at 11.9 h.
    readonly property var winterDay: {
        var out = []
        for (var i = 0; i <= 48; i++) { var h = i / 2; out.push({ t: h * 3600, alt: -42 + 67 * Math.cos((h - 11.9) / 24 * 2 * Math.PI) }) }
        return out
    }
    function at(north, east) { return L.movedBy(47.68, -122.41, Math.atan2(east, north) * 180 / Math.PI, Math.hypot(east, north)) }
    readonly property var graphPoints: {
        var p = [5.1, 5.3, 5.2, 5.6, 5.9, 6.1, 5.8, 5.7, 6.0, 6.4, 6.6, 6.3, 6.1, 6.2, 6.5, 6.8, 6.6, 6.4, 6.2, 6.0,
                 5.9, 6.1, 6.3, 6.2, 6.0, 5.8, 5.9, 6.2, 6.4, 6.2]
        var v = s ? Number(s.value) : NaN
        return isFinite(v) && v !== 0 ? p.map(function (x) { return x * v / 6.2 }) : p
    }

    Loader {
        id: picture
        width: preview.natural[0]
        height: preview.natural[1]
        anchors.centerIn: parent
        scale: preview.fit
        enabled: false
        sourceComponent: {
            switch (preview.type) {
            case "gauge": return preview.shape === "" ? voltsPic : preview.shape === "graph" ? graphPic : gaugePic
            case "percent": return percentPic
            case "bars": return barsPic
            case "direction": return directionPic
            case "engine": return enginePic
            case "battery": return batteryPic
            case "wind": return preview.shape === "compass" ? compassPic : windPic
            case "position": return positionPic
            case "tide": return tidePic
            case "tidedepth": return tideDepthPic
            case "text": return textPic
            case "timer": return timerPic
            case "clock": return clockPic
            case "plotter": return plotterPic
            case "anchor": return anchorPic
            case "sun": return sunPic
            case "moon": return moonPic
            case "sunpath": return sunPathPic
            case "daylight": return dayNightPic
            case "eta": return etaPic
            case "follow": return followPic
            case "tidetimes": return tideTimesPic
            case "current": return currentPic
            case "chart": return chartPic
            case "timeline": return timelinePic
            case "image": return imagePic
            default: return numberPic
            }
        }
    }
    property alias picture: picture

    // Words drawn smaller than this on the screen are left out of the picture: nobody could
    // read them there (a dial's figures, a unit, a graph's times), only a grey blur; a small
    // gauge leaves out its figures for the same reason. Words a tile adds or sizes later (its
    // drawing's words come with its paint) are judged as they come.
    readonly property real smallestWords: 6
    property var watched: []
    function judge(t) {
        var px = t.font.pixelSize > 0 ? t.font.pixelSize : t.font.pointSize * 96 / 72
        t.opacity = px * picture.scale < smallestWords ? 0 : 1
    }
    function watch(item) {
        if (!item || watched.indexOf(item) >= 0) return
        watched.push(item)
        if (item.itemAdded !== undefined && item.model !== undefined) {
            item.itemAdded.connect(function (index, made) { preview.watch(made) })
        } else if (item.fontChanged !== undefined && item.lineCount !== undefined) {
            item.fontChanged.connect(function () { preview.judge(item) })
            judge(item)
        }
        for (var i = 0; i < item.children.length; i++) watch(item.children[i])
    }
    function judgeAll() {
        for (var i = 0; i < watched.length; i++)
            if (watched[i] && watched[i].fontChanged !== undefined && watched[i].lineCount !== undefined) judge(watched[i])
    }
    Connections {
        target: picture
        function onItemChanged() { preview.watched = []; preview.watch(picture.item) }
        function onScaleChanged() { preview.judgeAll() }
    }
    Component.onCompleted: watch(picture.item)

    Component {
        id: numberPic
        NumberTile { radius: 10; palette: preview.palette; name: "Speed over ground"; shown: ({ text: "6.2", unit: "kn" }) }
    }
    Component {
        id: voltsPic
        NumberTile {
            radius: 10; palette: preview.palette
            name: preview.from("name", "House battery")
            shown: ({ text: String(preview.from("text", "12.6")), unit: String(preview.from("unit", "V")) })
        }
    }
    Component {
        id: graphPic
        GraphTile {
            radius: 10; palette: preview.palette; every: 10; shownPoints: 60
            name: preview.from("name", "SOG")
            shown: ({ text: String(preview.from("text", "6.2")), unit: String(preview.from("unit", "kn")) })
            points: preview.graphPoints
        }
    }
    Component {
        id: gaugePic
        GaugeTile {
            radius: 10; palette: preview.palette; shape: preview.shape
            name: preview.from("name", "House battery")
            value: preview.from("value", 12.6)
            lo: preview.from("lo", 10)
            hi: preview.from("hi", 15)
            valueText: String(preview.from("text", "12.6"))
            unit: String(preview.from("unit", "V"))
            bands: preview.from("bands", [{ c: "red", lo: 10, hi: 11.8 }, { c: "yellow", lo: 11.8, hi: 12.2 }, { c: "green", lo: 12.2, hi: 14.6 }])
        }
    }
    Component {
        id: percentPic
        NumberTile {
            radius: 10; palette: preview.palette
            shape: preview.shape === "" ? "bar" : preview.shape
            name: preview.from("name", "Fuel")
            fraction: preview.from("fraction", 0.72)
            limitSide: String(preview.from("side", ""))
            limitLevel: preview.from("level", 0)
            shown: ({ text: String(preview.from("text", "72")), unit: String(preview.from("unit", "%")) })
        }
    }
    Component {
        id: barsPic
        BarsTile {
            radius: 10; palette: preview.palette
            shape: preview.shape === "" ? "vertical" : preview.shape
            name: preview.from("name", "Tanks")
            bars: preview.from("bars", [
                { label: "Fuel", fraction: 0.72, text: "72%", side: "", level: 25, stale: false },
                { label: "Water", fraction: 0.45, text: "45%", side: "", level: 25, stale: false },
                { label: "Holding", fraction: 0.3, text: "30%", side: "", level: 25, stale: false },
                { label: "House", fraction: 0.86, text: "86%", side: "", level: 25, stale: false }])
        }
    }
    Component {
        id: directionPic
        DirectionTile { radius: 10; palette: preview.palette; name: "Heading"; direction: 214; shape: preview.shape === "" ? "card" : preview.shape }
    }
    Component {
        id: enginePic
        EngineTile {
            radius: 10; palette: preview.palette; name: "Main engine"
            rows: {
                var out = [["revolutions", 1850 / 60, "RPM", "1850 rpm"], ["temperature", 273.15 + 82, "Temperature", "82 °C"],
                           ["oilPressure", 3.4e5, "Oil pressure", "49 psi"]]
                return out.map(function (r) {
                    var row = Engine.row(r[0], r[1], 3600, true)
                    return { label: r[2], text: r[3], fraction: row.fraction, zones: row.zones, danger: row.danger }
                })
            }
        }
    }
    Component {
        id: batteryPic
        BatteryTile {
            radius: 10; palette: preview.palette; name: "House battery"; voltText: "12.8 V"; charge: 0.86; chargeText: "86%"
            currentText: "+12.0 A · charging"; tempText: "24 °C"; shape: preview.shape === "" ? "ring" : preview.shape
        }
    }
    Component {
        id: windPic
        WindTile { radius: 10; palette: preview.palette; name: "Apparent wind"; angle: 38; speedText: "14.2 kn"; shape: preview.shape === "" ? "dial" : preview.shape }
    }
    Component {
        id: compassPic
        CompassTile {
            radius: 10; palette: preview.palette; name: "Wind"; heading: 42; apparentAngle: 35; apparentSpeed: "14.2 kn"
            trueAngle: 48; trueSpeed: "10.8 kn"; course: 47; routeBearing: 30; routeNumber: 3
        }
    }
    Component {
        id: positionPic
        PositionTile {
            radius: 10; palette: preview.palette; name: "Position"
            latText: L.positionText(47.684250, true, preview.positionShape)
            lonText: L.positionText(-122.410933, false, preview.positionShape)
        }
    }
    Component {
        id: tidePic
        TideTile {
            radius: 10; palette: preview.palette; name: "Tide"; heightText: "2.4 m"; hasTrend: true; rising: true
            nextText: "High " + preview.hm(15, 20) + " · 3.1 m"; stationText: "Shilshole Bay"
            shape: preview.shape === "" ? "number" : preview.shape
            at: preview.t0
            curve: {
                var out = []
                for (var i = 0; i <= 48; i++) out.push([preview.t0 + i * 1800, 1.8 + 1.3 * Math.sin(i * 1800 / 44712 * 2 * Math.PI + 0.4)])
                return out
            }
            turns: [{ unix: preview.t0 + 9800, high: true, height_m: 3.1, label: "H " + preview.hm(15, 20), height: "3.1 m" },
                    { unix: preview.t0 + 32200, high: false, height_m: 0.5, label: "L " + preview.hm(21, 33), height: "0.5 m" },
                    { unix: preview.t0 + 54600, high: true, height_m: 3.1, label: "H " + preview.hm(3, 46), height: "3.1 m" }]
        }
    }
    Component {
        id: tideDepthPic
        NumberTile { radius: 10; palette: preview.palette; name: "Depth with tide"; shown: ({ text: "18.4", unit: "ft" }) }
    }
    Component {
        id: textPic
        TextTile { radius: 10; palette: preview.palette; message: "Fuel dock closes at 6"; align: preview.shape === "left" ? "left" : "center" }
    }
    Component {
        id: timerPic
        TimerTile { radius: 10; palette: preview.palette; name: "Timer"; timer: ({ length_s: 300, left_s: 222, running: false }) }
    }
    Component {
        id: clockPic
        ClockTile {
            radius: 10; palette: preview.palette; name: "Time"
            clock12: preview.window ? preview.window.clock12 === true : false
            at: new Date(2026, 10, 16, 14, 30).getTime()
        }
    }
    Component {
        id: plotterPic
        PlotterTile { radius: 10; palette: preview.palette; name: "This plotter"; cpu: 0.34; memory: 0.58; storage: 0.27; tempText: "61 °C"; power: "OK" }
    }
    Component {
        id: anchorPic
        AnchorTile {
            radius: 10; palette: preview.palette; name: "Anchor alarm"; hasPosition: true
            lat: preview.at(18, 6)[0]; lon: preview.at(18, 6)[1]; heading: NaN
            unit: preview.window && preview.window.heightU ? preview.window.heightU : ({ factor: 1, symbol: "m" })
            boatIcon: preview.window && preview.window.boatIcon ? String(preview.window.boatIcon) : ""
            anchor: ({ lat: 47.68, lon: -122.41, radius_m: 30, distance_m: 19, bearing_deg: 200, alarm: null, silenced: false,
                       trail: [preview.at(4, -9), preview.at(12, -12), preview.at(19, -2), preview.at(18, 6)] })
        }
    }
    Component {
        id: sunPic
        SunTile { radius: 10; palette: preview.palette; name: "Sun"; riseText: preview.hm(7, 16); setText: preview.hm(16, 31); nextText: "Sunset in 2 h 1 min"; daylightText: "Daylight 9 h 15 min" }
    }
    Component {
        id: moonPic
        MoonTile { radius: 10; palette: preview.palette; name: "Moon"; has: true; age: 0.3; illumination: 0.7; phaseText: "Waxing gibbous"; riseText: preview.hm(13, 2); setText: preview.hm(23, 59); nextText: "Full moon Tue 24" }
    }
    Component {
        id: sunPathPic
        SunPathTile { radius: 10; palette: preview.palette; name: "Sun path"; samples: preview.winterDay; now: 52200; riseText: preview.hm(7, 16); setText: preview.hm(16, 31); nowText: "Sun 14° up" }
    }
    Component {
        id: dayNightPic
        DayNightTile {
            radius: 10; palette: preview.palette; name: "Day and night"; stretches: L.lightStretches(preview.winterDay)
            dayStart: 0; dayEnd: 86400; now: 52200; nextText: "Sunset in 2 h 1 min"; riseText: preview.hm(7, 16); setText: preview.hm(16, 31)
            hourTexts: preview.window && preview.window.clock12 ? ["12 AM", "6 AM", "noon", "6 PM", "12 AM"] : ["00", "06", "12", "18", "24"]
        }
    }
    Component {
        id: etaPic
        EtaTile { radius: 10; palette: preview.palette; name: "Arrival"; has: true; timeText: preview.hm(16, 52); lineText: "in 1 h 12 · 6.3 nm" }
    }
    Component {
        id: followPic
        FollowTile { radius: 10; palette: preview.palette; hasRoute: true; followColor: preview.window && preview.window.routeColour ? preview.window.routeColour : Theme.keep("#2563eb") }
    }
    Component {
        id: tideTimesPic
        TideTimesTile {
            radius: 10; palette: preview.palette; name: "Tide times"; has: true; stationText: "Shilshole Bay · 1.2 nm"
            turns: [{ high: true, dayText: "Tue", timeText: preview.hm(17, 36), heightText: "11.2 ft" },
                    { high: false, dayText: "Wed", timeText: preview.hm(0, 7), heightText: "4.1 ft" },
                    { high: true, dayText: "Wed", timeText: preview.hm(7, 13), heightText: "10.4 ft" },
                    { high: false, dayText: "Wed", timeText: preview.hm(13, 15), heightText: "1.9 ft" }]
        }
    }
    Component {
        id: currentPic
        CurrentTile { radius: 10; palette: preview.palette; name: "Current"; has: true; towardDeg: 205; speedText: "1.4 kn"; towardText: "toward 205° T"; nextText: "Slack at " + preview.hm(15, 40); placeText: "Admiralty Inlet" }
    }
    Component {
        id: chartPic
        Rectangle {
            radius: 10; color: preview.chartColour("#eaf3fb"); border.color: Theme.at("#d5dbe0", preview.palette, false); clip: true
            Canvas {
                anchors.fill: parent
                // Painted again in a new palette.
                readonly property string paintedIn: preview.palette
                onPaintedInChanged: requestPaint()
                onPaint: {
                    var g = getContext("2d")
                    g.reset()
                    g.fillStyle = preview.chartColour("#e7dcae")
                    g.beginPath(); g.moveTo(0, 0); g.lineTo(90, 0); g.bezierCurveTo(70, 50, 120, 70, 95, 160); g.lineTo(0, 160); g.closePath(); g.fill()
                    g.fillStyle = preview.chartColour("#b9d4ec")
                    g.beginPath(); g.moveTo(90, 0); g.bezierCurveTo(70, 50, 120, 70, 95, 160); g.lineTo(130, 160); g.bezierCurveTo(150, 80, 105, 50, 125, 0); g.closePath(); g.fill()
                    g.strokeStyle = preview.chartColour("#b03c95"); g.lineWidth = 1.5; g.setLineDash([5, 4])
                    g.beginPath(); g.moveTo(190, 0); g.lineTo(170, 160); g.stroke(); g.setLineDash([])
                    g.fillStyle = preview.chartColour("#16a34a"); g.beginPath(); g.arc(205, 50, 5, 0, 2 * Math.PI); g.fill()
                    g.fillStyle = preview.chartColour("#e0201b")
                    g.beginPath(); g.moveTo(160, 82); g.lineTo(150, 108); g.lineTo(160, 101); g.lineTo(170, 108); g.closePath(); g.fill()
                }
            }
        }
    }
    Component {
        id: timelinePic
        Rectangle {
            radius: 10; color: Theme.at("#ffffff", preview.palette, false); border.color: Theme.at("#d5dbe0", preview.palette, false)
            Rectangle {
                x: 8; y: 8; width: 70; height: 64; radius: 8; color: Theme.at("#1e2a33", preview.palette, false)
                Text { anchors.centerIn: parent; text: preview.hm(14, 30); font.pixelSize: 16; font.bold: true; color: Theme.at("#ffffff", preview.palette, false) }
            }
            Rectangle {
                x: 86; y: 8; width: 206; height: 64; radius: 4; color: Theme.at("#eef1f3", preview.palette, false)
                Repeater { model: 5; Rectangle { x: 20 + index * 44; y: 52; width: 1; height: 12; color: Theme.at("#8c96a0", preview.palette, false) } }
                Rectangle { x: 30; width: 3; height: parent.height; color: Theme.at("#1b1f24", preview.palette, false) }
                Rectangle { x: 110; y: 22; width: 18; height: 18; radius: 9; color: Theme.at("#1d4ed8", preview.palette, true) }
            }
        }
    }
    Component {
        id: imagePic
        Rectangle {
            radius: 10; color: preview.photoColour("#9fd3ef"); clip: true
            Rectangle { x: 136; y: 22; width: 30; height: 30; radius: 15; color: preview.photoColour("#ffd75e") }
            Rectangle { y: 104; width: parent.width; height: parent.height - 104; color: preview.photoColour("#2e6fa3") }
            Canvas {
                anchors.fill: parent
                readonly property string paintedIn: preview.palette
                onPaintedInChanged: requestPaint()
                onPaint: {
                    var g = getContext("2d")
                    g.reset()
                    g.fillStyle = preview.photoColour("#ffffff")
                    g.beginPath(); g.moveTo(70, 34); g.lineTo(70, 96); g.lineTo(106, 96); g.closePath(); g.fill()
                    g.beginPath(); g.moveTo(66, 44); g.lineTo(66, 96); g.lineTo(44, 96); g.closePath(); g.fill()
                    g.fillStyle = preview.photoColour("#3d4650")
                    g.beginPath(); g.moveTo(40, 100); g.lineTo(112, 100); g.lineTo(102, 110); g.lineTo(50, 110); g.closePath(); g.fill()
                }
            }
        }
    }
}
