import QtQuick
import Navorin

// The questions of the tiles that show the boat's own things (wind, position, tide, clock,
// sun and moon, anchor alarm). It only reads the page's draft and writes it one key at a time.
Column {
    id: questions
    required property var page
    readonly property var draft: page.tileDraft
    readonly property string type: draft ? String(draft.type) : ""
    readonly property bool zoned: ["sun", "moon", "sunpath", "daylight"].indexOf(type) >= 0
    width: parent ? parent.width : 400
    spacing: 14

    function has(key) { return !!draft && draft[key] !== undefined && draft[key] !== null }
    function text(key, otherwise) { return has(key) ? String(draft[key]) : otherwise }
    // A zone name's city: its last part, underscores as blanks.
    function zoneCity(zone) { var s = String(zone); return s.slice(s.lastIndexOf("/") + 1).replace(/_/g, " ") }
    function zoneLine(zone) { return zoneCity(zone) + " (" + String(zone).replace(/_/g, " ") + ")" }
    function isNamedZone(z) { return z !== "" && z !== "boat" && z !== "utc" }
    function pickZone(key, id) {
        if (id === "pick") {
            if (typeof page.openZonePicker === "function") page.openZonePicker(key)
            else {
                if ("zoneKey" in page) page.zoneKey = key
                page.zonePicking = true
            }
        } else page.setDraft(key, id)
    }
    readonly property string clockZone: text("shape", "")
    readonly property string timesZone: text("zone", "boat")
    readonly property string windShape: text("shape", "dial")
    readonly property string windSource: text("source", "apparent")
    // The paths the wind tile reads, in the order its look uses them.
    readonly property var windPaths: {
        var app = ["environment.wind.angleApparent", "environment.wind.speedApparent"]
        var tru = ["environment.wind.angleTrueWater (or angleTrueGround)", "environment.wind.speedTrue"]
        if (windShape === "compass") return app.concat(tru, ["navigation.headingTrue", "navigation.courseOverGroundTrue"])
        return windSource === "true" ? tru.concat(app) : app.concat(tru)
    }
    readonly property var anchorU: page.anchorU || { factor: 1, symbol: "m" }
    readonly property bool anchorFeet: anchorU.symbol === "ft"

    // A question answered by one of a few words.
    component Choice: Column {
        id: choice
        property string title: ""
        property var options: []      // [[id, text], ...]
        property string chosen: ""
        property string objectPrefix: ""
        signal picked(string id)
        width: questions.width
        spacing: 6
        Text { text: choice.title; font.pixelSize: 15; color: Theme.c("#5b6670") }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: choice.options
                BarButton {
                    required property var modelData
                    objectName: choice.objectPrefix + "_" + (modelData[0] === "" ? "none" : modelData[0])
                    height: 44
                    text: modelData[1]
                    filled: choice.chosen === modelData[0]
                    onClicked: choice.picked(modelData[0])
                }
            }
        }
    }
    component Paths: Column {
        property var lines: []
        width: questions.width
        spacing: 2
        Repeater {
            model: parent.lines
            Text {
                required property string modelData
                width: questions.width
                elide: Text.ElideMiddle
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 13; font.family: "monospace"
                color: Theme.c("#5b6670")
            }
        }
    }
    component Line: Text {
        width: questions.width
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.c("#5b6670")
    }

    // ---- wind
    StyleChoice {
        objectName: "windShape"
        visible: questions.type === "wind"
        width: questions.width
        title: "Show as"
        pictureType: visible ? "wind" : ""
        palette: page.tilePalette || "day"
        window: page.window || null
        choices: [{ id: "dial", text: "Dial" }, { id: "boat", text: "Boat" }, { id: "half", text: "Half dial" }, { id: "strip", text: "Strip" }, { id: "big", text: "Big" }, { id: "compass", text: "Compass" }]
        chosen: questions.windShape
        onPicked: (id) => page.setDraft("shape", id)
    }
    Choice {
        objectName: "windSource"; objectPrefix: "windSource"
        visible: questions.type === "wind" && questions.windShape !== "compass"
        title: "Wind"
        options: [["apparent", "Apparent"], ["true", "True"], ["both", "Both"]]
        chosen: questions.windSource
        onPicked: (id) => page.setDraft("source", id)
    }
    Paths { objectName: "windPaths"; visible: questions.type === "wind"; lines: questions.windPaths }

    // ---- position and tide
    StyleChoice {
        objectName: "positionShape"
        visible: questions.type === "position"
        width: questions.width
        title: "Show as"
        pictureType: visible ? "position" : ""
        palette: page.tilePalette || "day"
        window: page.window || null
        choices: [{ id: "dm", text: "Minutes" }, { id: "dms", text: "Seconds" }, { id: "dd", text: "Decimal" }]
        chosen: questions.text("shape", "dm")
        onPicked: (id) => page.setDraft("shape", id)
    }
    StyleChoice {
        objectName: "tideShape"
        visible: questions.type === "tide"
        width: questions.width
        title: "Show as"
        pictureType: visible ? "tide" : ""
        palette: page.tilePalette || "day"
        window: page.window || null
        choices: [{ id: "number", text: "Numbers" }, { id: "curve", text: "Curve" }]
        chosen: questions.text("shape", "number")
        onPicked: (id) => page.setDraft("shape", id)
    }

    // ---- clock: its zone is kept in its look
    Choice {
        objectName: "clockZone"; objectPrefix: "clockZone"
        visible: questions.type === "clock"
        title: "Time zone"
        options: [["", "This device"], ["boat", "Boat's position"], ["utc", "UTC"], ["pick", "Choose a zone"]]
        chosen: questions.isNamedZone(questions.clockZone) ? "pick" : questions.clockZone
        onPicked: (id) => questions.pickZone("shape", id)
    }
    Line {
        objectName: "clockZoneLine"
        visible: questions.type === "clock" && questions.clockZone !== ""
        wrapMode: Text.Wrap
        text: questions.clockZone === "boat" ? "From the GPS: the zone where the boat is, ashore or at sea, daylight saving included."
            : questions.clockZone === "utc" ? "Coordinated Universal Time, as weather and radio use."
            : questions.zoneLine(questions.clockZone)
    }

    // ---- sun and moon tiles
    Choice {
        objectName: "timesZone"; objectPrefix: "timesZone"
        visible: questions.zoned
        title: "Times shown in"
        options: [["boat", "Boat's position"], ["", "This device"], ["utc", "UTC"], ["pick", "Choose a zone"]]
        chosen: questions.isNamedZone(questions.timesZone) ? "pick" : questions.timesZone
        onPicked: (id) => questions.pickZone("zone", id)
    }
    Line {
        objectName: "timesZoneLine"
        visible: questions.zoned && questions.isNamedZone(questions.timesZone)
        elide: Text.ElideRight
        text: questions.zoneLine(questions.timesZone)
    }
    Choice {
        objectName: "sunLight"; objectPrefix: "sunLight"
        visible: questions.type === "sun"
        title: "First and last light"
        options: [["", "Not shown"], ["civil", "Civil"], ["nautical", "Nautical"]]
        chosen: questions.text("shape", "")
        onPicked: (id) => page.setDraft("shape", id)
    }

    // ---- anchor alarm
    Column {
        visible: questions.type === "anchor"
        width: questions.width
        spacing: 6
        Text { text: "Alarm distance from the anchor"; font.pixelSize: 15; color: Theme.c("#5b6670") }
        LevelField {
            id: anchorDistance
            objectName: "anchorDistance"
            width: questions.width
            unit: questions.anchorU.symbol
            low: questions.anchorFeet ? 20 : 5
            high: questions.anchorFeet ? 1000 : 300
            step: questions.anchorFeet ? 5 : 1
            value: questions.has("distance") ? Number(questions.draft.distance) : low
            onEdited: (v) => page.setDraft("distance", v)
        }
    }
    SwitchRow {
        objectName: "anchorChart"
        visible: questions.type === "anchor"
        width: questions.width
        text: "Show the chart behind the circle"
        detail: "Off: a plain background, which is lighter work for a small computer."
        on: !!questions.draft && questions.draft.chart === true
        onToggled: page.setDraft("chart", !on)
    }
    Paths {
        objectName: "positionPaths"
        visible: questions.type === "position" || questions.type === "tide" || questions.type === "anchor"
        lines: questions.type === "anchor" ? ["navigation.position", "navigation.headingTrue"] : ["navigation.position"]
    }
}
