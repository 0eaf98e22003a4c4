import QtQuick
import Navorin
import "../../js/DashLayout.js" as L
import "../../js/EngineArt.js" as EA

// The tile delegates for boat systems, tools and pictures: anchor, engine, battery, plotter, timer, arrival, follow route, welcome, text, picture.
// The page asks componentFor() first; null means "not one of ours".
// Also here: the anchor's three dialogs (raise, type a position, nudge) and the page's one
// picture chooser, each drawn over the page.
Item {
    id: boat
    objectName: "boatDelegates"
    visible: false
    required property var page
    readonly property var core: page.core
    readonly property var window: page.window

    function componentFor(type, shape) {
        switch (type) {
        case "anchor": return anchorTile
        case "engine": return engineTile
        case "battery": return batteryTile
        case "plotter": return plotterTile
        case "timer": return timerTile
        case "eta": return etaTile
        case "follow": return followTile
        case "welcome": return welcomeTile
        case "text": return textTile
        case "image": return imageTile
        }
        return L.TYPES.indexOf(type) < 0 ? unknownTile : null
    }

    // ---- what the delegates share
    function isNum(v) { return typeof v === "number" && !isNaN(v) }
    function numberOf(v) { return v && isNum(v.value) ? v.value : NaN }
    function there(v) { return !!v && v.value !== null && v.value !== undefined }
    // A value's words with its unit, or empty when the boat sends nothing usable.
    function withUnit(v) {
        var t = page.valueText(v)
        if (t.text === "--") return ""
        return t.unit ? t.text + " " + t.unit : t.text
    }
    function parsed(text, fallback) {
        try { var o = JSON.parse(String(text)); return o === null || o === undefined ? fallback : o } catch (e) { return fallback }
    }
    // The name the boat gives an engine or a bank, else its usual name. Read from what the
    // boat sends now, whatever time the timeline shows.
    function unitName(kind, id) {
        var v = kind === "engine" ? page.valueOf("propulsion." + id + ".label", page.coreValues)
                                  : page.valueOf("electrical.batteries." + id + ".name", page.coreValues)
        var s = there(v) ? String(v.value) : ""
        if (s !== "") return kind === "engine" ? s : s + " battery"
        return kind === "engine" ? EA.engineName(id) : EA.bankName(id)
    }
    // A percentage value's highlight: the remembered one, else the usual one, else none.
    function limitFor(path) {
        var r = page.remembered[path]
        if (r && (r.side === "below" || r.side === "above" || r.side === ""))
            return { side: r.side, level: isNum(r.level) ? r.level : 25 }
        return L.suggestLimit(path) || { side: "", level: 25 }
    }
    // Kept pictures are named by the core by their hash (16 or 64 hex digits); any other
    // name, such as a path from an imported file, shows nothing.
    function pictureUrl(name) {
        var dir = core && core.picturesDir ? String(core.picturesDir) : ""
        var n = String(name || "")
        if (n === "" || dir === "" || !/^([0-9a-f]{16}|[0-9a-f]{64})\.[a-z]{3,4}$/.test(n)) return ""
        var p = (dir + "/" + n).replace(/\\/g, "/")
        if (p.charAt(0) === "/") p = p.substring(1)
        return "file:///" + p
    }
    function frameOf(f, zoom) {
        if (Array.isArray(f) && f.length === 3 && f.every(function (x) { return typeof x === "number" && isFinite(x) }))
            return [Math.max(0, Math.min(5, f[0])), Math.max(0, Math.min(1, f[1])), Math.max(0, Math.min(1, f[2]))]
        return [zoom ? zoom : 0, 0.5, 0.5]
    }
    // The battery's current line: the sign only beyond ±0.05 A (a minus sign, not a hyphen),
    // then charging, or the time left while it discharges.
    function currentLine(amps, remainingS) {
        if (!isNum(amps)) return ""
        var fig = (amps >= 0.05 ? "+" : amps <= -0.05 ? "\u2212" : "") + Math.abs(amps).toFixed(1) + " A"
        if (amps > 0.1) return fig + " · charging"
        var words = isNum(remainingS) ? EA.timeLeft(remainingS) : ""
        return words ? fig + " · " + words : fig
    }
    function engineRuns(state, revs) {
        if (there(state)) return state.value === "started"
        return isNum(numberOf(revs)) && numberOf(revs) >= 5
    }

    // ---- the anchor's dialogs
    property bool raiseAsked: false
    property bool anchorTyping: false
    property var anchorAdjusting: null
    // The chooser's list covers the page too: no tile takes a finger under it.
    readonly property bool dialogOpen: raiseAsked || anchorTyping || anchorAdjusting !== null || picker.listOpen
    readonly property var anchorNow: core && core.alarm && core.alarm.anchor ? core.alarm.anchor : null
    readonly property real nudgeStep: window && window.heightU && window.heightU.symbol === "ft" ? 5 / 3.28084 : 1
    function closeDialogs() { raiseAsked = false; anchorTyping = false; anchorAdjusting = null }
    function openAnchorTyping() {
        latField.text = core && core.hasPosition ? L.positionText(core.latitude, true) : ""
        lonField.text = core && core.hasPosition ? L.positionText(core.longitude, false) : ""
        anchorTyping = true
    }
    // The deck's view: the line of sight from the boat to the anchor as it is now, the anchor
    // dead ahead along it; each nudge moves the anchor as moved one step.
    function openAnchorAdjust() {
        var a = anchorNow
        if (!a) return
        var ahead = isNum(a.distance_m) && a.distance_m >= 1 ? a.distance_m : (isNum(a.radius_m) ? a.radius_m : 30)
        anchorAdjusting = { lat: Number(a.lat), lon: Number(a.lon), bearing: isNum(a.bearing_deg) ? a.bearing_deg : 0,
                            from: [0, ahead], at: [0, ahead] }
    }
    function nudge(direction) {
        var d = anchorAdjusting
        if (!d) return
        var r = direction * Math.PI / 180
        anchorAdjusting = { lat: d.lat, lon: d.lon, bearing: d.bearing, from: d.from,
                            at: [d.at[0] + Math.round(Math.sin(r)) * nudgeStep, d.at[1] + Math.round(Math.cos(r)) * nudgeStep] }
    }
    function adjustedAnchor() {
        var d = anchorAdjusting
        if (!d) return null
        var b = d.bearing * Math.PI / 180
        var right = d.at[0] - d.from[0], ahead = d.at[1] - d.from[1]
        var east = ahead * Math.sin(b) + right * Math.cos(b)
        var north = ahead * Math.cos(b) - right * Math.sin(b)
        var m = Math.sqrt(east * east + north * north)
        if (m < 1e-9) return [d.lat, d.lon]
        return L.movedBy(d.lat, d.lon, Math.atan2(east, north) * 180 / Math.PI, m)
    }
    onAnchorNowChanged: if (!anchorNow) { raiseAsked = false; anchorAdjusting = null }
    Connections {
        target: boat.page
        function onEditingChanged() { boat.closeDialogs() }
        function onShownChanged() { if (!boat.page.shown) boat.closeDialogs() }
    }

    DashDialog {
        parent: boat.page
        objectName: "raiseDialog"
        visible: boat.raiseAsked
        title: "Raise the anchor?"
        onDismissed: boat.raiseAsked = false
        Text {
            width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText
            text: "The anchor watch stops and the alarm no longer sounds."
            font.pixelSize: 17; color: Theme.c("#3d4650")
        }
        Row {
            spacing: 10
            BarButton { objectName: "raiseButton"; text: "Raise"; filled: true; onClicked: { boat.raiseAsked = false; boat.core.anchorRaise() } }
            BarButton { text: "Cancel"; onClicked: boat.raiseAsked = false }
        }
    }
    component CoordField: Rectangle {
        property alias text: input.text
        property alias input: input
        width: parent ? parent.width : 200
        height: 48
        radius: 8
        color: Theme.c("#ffffff")
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
        TextInput {
            id: input
            anchors.fill: parent; anchors.margins: 12
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 17; color: Theme.c("#1b1f24"); clip: true
        }
    }
    DashDialog {
        id: typingDialog
        parent: boat.page
        objectName: "typingDialog"
        visible: boat.anchorTyping
        title: "Where is the anchor?"
        onDismissed: boat.anchorTyping = false
        readonly property real lat: L.parseCoord(latField.text, true)
        readonly property real lon: L.parseCoord(lonField.text, false)
        readonly property bool good: !isNaN(lat) && !isNaN(lon)
        Text { text: "Latitude"; font.pixelSize: 15; color: Theme.c("#5b6670") }
        CoordField { id: latField }
        Text { text: "Longitude"; font.pixelSize: 15; color: Theme.c("#5b6670") }
        CoordField { id: lonField }
        Text {
            width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText
            visible: latField.text !== "" && lonField.text !== "" && !typingDialog.good
            text: "Type a position such as 38° 58.8′ N and 76° 28.9′ W."
            font.pixelSize: 15; color: Theme.c("#b42318")
        }
        Row {
            spacing: 10
            BarButton {
                text: "Drop anchor"; filled: true
                active: typingDialog.good
                onClicked: {
                    boat.anchorTyping = false
                    boat.core.anchorDrop(typingDialog.lat, typingDialog.lon)
                }
            }
            BarButton { text: "Cancel"; onClicked: boat.anchorTyping = false }
        }
    }
    DashDialog {
        id: adjustDialog
        parent: boat.page
        objectName: "adjustDialog"
        visible: boat.anchorAdjusting !== null
        title: "Move the anchor"
        onDismissed: boat.anchorAdjusting = null
        Text {
            width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText
            text: "Looking from the boat along the chain. Move the anchor to where you see it go in."
            font.pixelSize: 15; color: Theme.c("#5b6670")
        }
        AnchorAdjust {
            objectName: "anchorAdjust"
            width: parent.width
            height: Math.min(360, width)
            bearing: boat.anchorAdjusting ? boat.anchorAdjusting.bearing : 0
            at: boat.anchorAdjusting ? boat.anchorAdjusting.at : [0, 0]
            from: boat.anchorAdjusting ? boat.anchorAdjusting.from : [0, 0]
            onNudge: (direction) => boat.nudge(direction)
        }
        Row {
            spacing: 10
            BarButton {
                objectName: "adjustSave"; text: "Save"; filled: true
                onClicked: {
                    var p = boat.adjustedAnchor()
                    boat.anchorAdjusting = null
                    if (p) boat.core.anchorMove(p[0], p[1])
                }
            }
            BarButton { text: "Cancel"; onClicked: boat.anchorAdjusting = null }
        }
    }

    // ---- the page's one picture chooser: the tile it was asked for gets the picture, framed afresh
    property string pictureFor: ""
    function pickPictureFor(tid) { pictureFor = tid; picker.pick() }
    property alias picker: picker
    PicturePicker {
        id: picker
        parent: boat.page
        app: boat.window
        onChosen: (name) => {
            var id = boat.pictureFor
            boat.pictureFor = ""
            if (id !== "" && boat.page.tiles.some(function (t) { return t.id === id }))
                boat.page.changeTile(id, { picture: name, frame: null })
        }
    }

    // ---- the delegates
    Component {
        id: anchorTile
        AnchorTile {
            property var tile: null
            readonly property var c0: boat.core
            anchor: boat.anchorNow
            radiusM: { var r = Number(boat.page.setting("anchor.radius", 30)); return r > 0 ? r : 30 }
            hasPosition: !boat.page.notNow && !!c0 && c0.hasPosition === true
            stale: !!c0 && c0.positionStale === true
            lat: c0 ? c0.latitude : NaN
            lon: c0 ? c0.longitude : NaN
            heading: c0 && c0.orientationSource === "heading" ? c0.orientationDeg : NaN
            course: c0 && c0.orientationSource ? c0.orientationDeg : NaN
            unit: boat.window.heightU
            boatIcon: boat.window.fileUrl(boat.window.boatIcon)
            boatIconStale: boat.window.fileUrl(boat.window.boatIconStale)
            editing: boat.page.editing
            showChart: tile ? tile.tchart : false
            window: boat.window
            viewName: tile && boat.page.dash ? "anchor_" + boat.page.dash.id + "_" + tile.tid : "anchor_none"
            name: tile && tile.tlabel ? tile.tlabel : "Anchor alarm"
            soundOn: boat.page.setting("alarms.sound", true) !== false
            soundFault: c0 && c0.alarmSoundFault ? c0.alarmSoundFault : ""
            palette: boat.page.tilePalette
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            onDropHere: c0.anchorDropHere()
            onTypePosition: boat.openAnchorTyping()
            onRaise: boat.raiseAsked = true
            onAdjust: boat.openAnchorAdjust()
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: engineTile
        EngineTile {
            property var tile: null
            readonly property string unitId: tile && tile.tsource ? tile.tsource : "main"
            readonly property string prefix: "propulsion." + unitId + "."
            readonly property var parts: { var p = tile ? boat.parsed(tile.tpaths, []) : []; return Array.isArray(p) ? p : [] }
            readonly property var stateV: boat.page.valueOf(prefix + "state")
            readonly property var revs: boat.page.valueOf(prefix + "revolutions")
            readonly property bool runs: boat.engineRuns(stateV, revs)
            readonly property var values: parts.map(function (id) { return boat.page.valueOf(prefix + id) })
            rows: parts.map(function (id, i) {
                var v = values[i], p = EA.part(id), t = boat.page.valueText(v)
                var r = EA.row(id, boat.numberOf(v), tile ? tile.tredline : 0, runs)
                return { label: p ? p.label : String(id), text: t.text !== "--" && t.unit ? t.text + " " + t.unit : t.text,
                         fraction: r.fraction, zones: r.zones, danger: r.danger }
            })
            stopped: !runs && (boat.there(stateV) || boat.there(revs))
            stale: values.some(function (v) { return boat.there(v) && v.stale === true })
            name: tile && tile.tlabel ? tile.tlabel : boat.unitName("engine", unitId)
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: batteryTile
        BatteryTile {
            property var tile: null
            readonly property string unitId: tile && tile.tsource ? tile.tsource : "house"
            readonly property string prefix: "electrical.batteries." + unitId + "."
            readonly property var volt: boat.page.valueOf(prefix + "voltage")
            readonly property var soc: boat.page.valueOf(prefix + "capacity.stateOfCharge")
            readonly property var amps: boat.page.valueOf(prefix + "current")
            readonly property var temp: boat.page.valueOf(prefix + "temperature")
            readonly property var remaining: boat.page.valueOf(prefix + "capacity.timeRemaining")
            readonly property var limit: boat.limitFor(prefix + "capacity.stateOfCharge")
            voltText: { var t = boat.withUnit(volt); return t === "" ? "--" : t }
            charge: boat.isNum(boat.numberOf(soc)) ? Math.max(0, Math.min(1, boat.numberOf(soc))) : -1
            chargeText: charge >= 0 ? Math.round(charge * 100) + "%" : ""
            low: charge >= 0 && !!limit.side && (limit.side === "below" ? charge * 100 < limit.level : charge * 100 > limit.level)
            currentText: boat.currentLine(boat.numberOf(amps), boat.numberOf(remaining))
            tempText: { var t = boat.there(temp) ? boat.withUnit(temp) : ""; return t === "" ? "" : "Temperature " + t }
            stale: [volt, soc, amps].some(function (v) { return boat.there(v) && v.stale === true })
            shape: tile && tile.tshape ? tile.tshape : "ring"
            name: tile && tile.tlabel ? tile.tlabel : boat.unitName("battery", unitId)
            labelSize: boat.page.labelFor(height)
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: plotterTile
        PlotterTile {
            property var tile: null
            function ratio(p) { var x = boat.numberOf(boat.page.valueOf("environment.plotter." + p)); return boat.isNum(x) ? Math.max(0, Math.min(1, x)) : -1 }
            readonly property var cpuV: boat.page.valueOf("environment.plotter.cpu.utilisation")
            readonly property var memV: boat.page.valueOf("environment.plotter.memory.utilisation")
            readonly property var tempV: boat.page.valueOf("environment.plotter.cpu.temperature")
            readonly property var powerV: boat.page.valueOf("environment.plotter.power")
            cpu: ratio("cpu.utilisation")
            memory: ratio("memory.utilisation")
            storage: ratio("disk.utilisation")
            tempText: boat.there(tempV) ? boat.withUnit(tempV) : ""
            heat: { var x = boat.numberOf(tempV); var c = boat.isNum(x) ? x - 273.15 : 0; return c >= 80 ? 2 : c >= 70 ? 1 : 0 }
            power: powerV && typeof powerV.value === "string" ? powerV.value : ""
            stale: [cpuV, memV].some(function (v) { return boat.there(v) && v.stale === true })
            name: tile && tile.tlabel ? tile.tlabel : "This plotter"
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: timerTile
        TimerTile {
            id: tt
            property var tile: null
            timer: boat.core && boat.core.timer ? boat.core.timer : ({})
            name: tile && tile.tlabel ? tile.tlabel : "Timer"
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            onStartPause: running ? boat.core.timerPause() : boat.core.timerStart()
            onReset: boat.core.timerReset()
            onSilence: boat.core.alarmsSilence()
            // The core keeps the timer in memory only: after a restart the saved length goes
            // back into a timer at rest, never into one counting down or stopped part way.
            property bool lengthPut: false
            onTileChanged: {
                if (!tile || lengthPut) return
                lengthPut = true
                var saved = boat.page.tiles.filter(function (x) { return x.id === tile.tid })[0]
                var s = saved && boat.isNum(saved.seconds) && saved.seconds > 0 ? saved.seconds : 0
                var t = timer || {}
                var len = boat.isNum(t.length_s) ? t.length_s : 0, left = boat.isNum(t.left_s) ? t.left_s : 0
                if (s > 0 && t.running !== true && t.done !== true && left === len && s !== len) boat.core.timerSet(s)
            }
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: etaTile
        EtaTile {
            property var tile: null
            property real nowS: Date.now() / 1000
            Timer { interval: 10000; repeat: true; running: true; onTriggered: parent.nowS = Date.now() / 1000 }
            readonly property var route: boat.core && boat.core.route ? boat.core.route : ({})
            readonly property bool toNext: !!tile && tile.tshape === "next"
            readonly property bool hasRoute: !!route.waypoints && route.waypoints.length >= 2
            readonly property bool following: route.following === true
            readonly property real go: toNext ? (boat.isNum(route.next_eta_s) ? route.next_eta_s : NaN)
                                              : (boat.isNum(route.final_eta_s) ? route.final_eta_s : NaN)
            readonly property real dist: toNext ? (route.to_next && boat.isNum(route.to_next.distance_m) ? route.to_next.distance_m : NaN)
                                                : (boat.isNum(route.remaining_m) ? route.remaining_m : NaN)
            readonly property bool planning: hasRoute && !following && !toNext && boat.isNum(route.plan_s)
            readonly property var distU: boat.window.distanceU
            has: hasRoute && ((following && !isNaN(go)) || planning)
            note: !hasRoute ? "No route on the chart"
                : !following ? (toNext ? "Follow the route to see when you'll be there" : "No cruising speed set")
                : "Waiting for the boat to move"
            timeText: planning ? boat.window.durationText(route.plan_s) : has ? boat.window.timeOfDay(nowS + go) : "--"
            lineText: planning ? "whole route, cruising speed"
                    : has ? "in " + boat.window.durationText(go)
                            + (isNaN(dist) ? "" : " · " + (dist * distU.factor).toFixed(1) + " " + distU.symbol)
                    : ""
            name: tile && tile.tlabel ? tile.tlabel
                : !toNext ? "Arrival"
                : "Next route point" + (following && boat.isNum(route.next) ? " (" + (route.next + 1) + ")" : "")
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            valueAlign: boat.page.valueAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: followTile
        FollowTile {
            property var tile: null
            readonly property var route: boat.core && boat.core.route ? boat.core.route : ({})
            hasRoute: !!route.waypoints && route.waypoints.length >= 2
            following: route.following === true
            followColor: boat.window.routeColour
            active: !boat.page.editing
            palette: boat.page.tilePalette
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            onFollowOrStop: boat.core.routeFollow(!following)
        }
    }
    Component {
        id: welcomeTile
        // Square corners and a one-pixel border whatever the dashboard's style.
        WelcomeTile {
            property var tile: null
            editing: boat.page.editing
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            onEditTapped: boat.page.showLock()
        }
    }
    Component {
        id: textTile
        TextTile {
            property var tile: null
            message: tile ? tile.ttext : ""
            name: tile ? tile.tlabel : ""
            align: tile && (tile.tshape === "left" || tile.tshape === "right") ? tile.tshape : "center"
            textSize: tile ? tile.tsize : 0
            boxed: tile ? tile.tbox : true
            palette: boat.page.tilePalette
            layout: boat.page.tileLayout
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boxed ? boat.page.tileBorder : 0
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: imageTile
        ImageTile {
            property var tile: null
            readonly property var framing: boat.frameOf(tile ? boat.parsed(tile.tframe, null) : null, 0)
            source: tile ? boat.pictureUrl(tile.tpicture) : ""
            zoom: framing[0]
            px: framing[1]
            py: framing[2]
            caption: tile ? tile.tlabel : ""
            palette: boat.page.tilePalette
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            TapHandler { enabled: !boat.page.editing; onTapped: boat.page.poke() }
        }
    }
    Component {
        id: unknownTile
        Rectangle {
            property var tile: null
            radius: boat.page.tileRadius
            color: Theme.c("#ffffff")
            Text {
                anchors.centerIn: parent
                width: parent.width - 16
                text: "Needs a newer version of the app"
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.c("#5b6670")
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
