import QtQuick
import Navorin
import "../../js/DashLayout.js" as L
import "../../js/EngineArt.js" as EA
import "../../js/Dialogs.js" as Dialogs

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

    // The anchor's dialogs are the page's; the chooser is the page's one picture chooser.
    // The core's alarm read once (each read converts the whole map), and only while the page is shown.
    readonly property var anchorNow: {
        var alarm = page.shown && core ? core.alarm : null
        return alarm && alarm.anchor ? alarm.anchor : null
    }
    // The alarm distance the core starts from, as its settings schema gives it.
    readonly property real anchorRadiusDefault: {
        var d = Dialogs.schemaDef(core ? core.settingsSchema : null, "anchor.radius")
        return d ? Number(d["default"]) : NaN
    }
    readonly property bool dialogOpen: page.picturePicker ? page.picturePicker.listOpen === true : false
    function pickPictureFor(tid) { page.pictureFor = tid; page.pickPicture() }

    // ---- the delegates
    Component {
        id: anchorTile
        AnchorTile {
            property var tile: null
            readonly property var c0: boat.core
            anchor: boat.anchorNow
            radiusM: { var r = Number(boat.page.setting("anchor.radius", boat.anchorRadiusDefault)); return r > 0 ? r : boat.anchorRadiusDefault }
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
            soundOn: boat.page.setting("alarms.sound") !== false
            soundFault: c0 && c0.alarmSoundFault ? c0.alarmSoundFault : ""
            palette: boat.page.tilePalette
            labelAlign: boat.page.labelAlign
            radius: boat.page.tileRadius
            border.width: boat.page.tileBorder
            onDropHere: c0.anchorDropHere()
            onTypePosition: boat.page.openAnchorTyping()
            onRaise: boat.page.raiseAsked = true
            onAdjust: boat.page.openAnchorAdjust()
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
            name: tile && tile.tlabel ? tile.tlabel : boat.page.unitName("engine", unitId)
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
            readonly property var limit: boat.page.limitFor(prefix + "capacity.stateOfCharge")
            voltText: { var t = boat.withUnit(volt); return t === "" ? "--" : t }
            charge: boat.isNum(boat.numberOf(soc)) ? Math.max(0, Math.min(1, boat.numberOf(soc))) : -1
            chargeText: charge >= 0 ? Math.round(charge * 100) + "%" : ""
            low: charge >= 0 && !!limit.side && (limit.side === "below" ? charge * 100 < limit.level : charge * 100 > limit.level)
            currentText: boat.currentLine(boat.numberOf(amps), boat.numberOf(remaining))
            tempText: { var t = boat.there(temp) ? boat.withUnit(temp) : ""; return t === "" ? "" : "Temperature " + t }
            stale: [volt, soc, amps].some(function (v) { return boat.there(v) && v.stale === true })
            shape: tile && tile.tshape ? tile.tshape : "ring"
            name: tile && tile.tlabel ? tile.tlabel : boat.page.unitName("battery", unitId)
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
            function putLength() {
                if (!tile || lengthPut) return
                var t = timer || {}
                // Not before the core has said what its timer is doing: one counting down is
                // never reset by a tile that did not know.
                if (!boat.isNum(t.length_s)) return
                lengthPut = true
                // The saved tile from the dashboard itself: while a new dashboard arrives its
                // tiles are made before the page's own `tiles` follows it.
                var l = L.layoutOf(boat.page.dash)
                var saved = (l && l.tiles && l.tiles.length !== undefined ? l.tiles : []).filter(function (x) { return x.id === tile.tid })[0]
                var s = saved && boat.isNum(saved.seconds) && saved.seconds > 0 ? saved.seconds : 0
                var len = t.length_s, left = boat.isNum(t.left_s) ? t.left_s : 0
                if (s > 0 && t.running !== true && t.done !== true && left === len && s !== len) boat.core.timerSet(s)
            }
            onTileChanged: putLength()
            onTimerChanged: putLength()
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
            id: welcome
            property var tile: null
            editing: boat.page.editing
            // The page's ✕ is centred on the tile's corner.
            editTop: boat.page.handleSize / 2 + 6
            // The page's arrows, followed as the board pans under them.
            covers: {
                var b = boat.page.board
                void boat.page.boardView.contentX; void boat.page.boardView.contentY; void boat.page.tiles
                void b.x; void b.y; void b.width; void b.height; void boat.page.width; void boat.page.height; void width; void height
                return boat.page.edgeCovers.map(function (r) { return welcome.mapFromItem(boat.page, r) })
            }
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
            // No tap of its own: a tap on it is the board's, which brings the controls too.
        }
    }
    Component {
        id: imageTile
        ImageTile {
            property var tile: null
            readonly property var framing: boat.page.frameOf(tile ? boat.parsed(tile.tframe, null) : null, 0)
            source: tile ? boat.page.pictureUrl(tile.tpicture) : ""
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
