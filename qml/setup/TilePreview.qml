import QtQuick
import Navorin
import "../js/EngineArt.js" as Engine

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
            default: return numberPic
            }
        }
    }
    property alias picture: picture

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
}
