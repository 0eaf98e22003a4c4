import QtQuick
import QtQuick.Window
import Navorin
import "../../js/TimeBarRules.js" as TL
import "../../js/SkyZones.js" as Z
import "../../js/SettingDefaults.js" as SettingDefaults

// The timeline: the shown time in a box at the left, and a track on which time runs left to
// right under a pin. Dragging the track moves the time, a flick carries on, play runs it on.
Rectangle {
    id: strip

    required property var app
    required property var core
    property bool closable: true
    property string palette: ""

    readonly property bool scrubbing: trackDrag.active || flingTimer.running || dragging
    property bool playing: false
    property bool fast: false
    property real playAt: 0
    property real playStop: 0
    readonly property bool windWanted: !!(app && app.shownChart && app.shownChart.windBarbsWanted)
    readonly property real nowS: app.clockNow / 1000
    readonly property real playEnd: TL.playEnd(windWanted, app.windForecast, app.latestOffset, nowS)

    // Screen.pixelDensity by default; settable for tests.
    property real screenDensity: Screen.pixelDensity
    readonly property real pixelsPerMm: TL.pixelsPerMm(screenDensity)
    readonly property real pixelsPerHour: TL.pixelsPerHour(pixelsPerMm, app.timeFine)
    readonly property real tickS: app.timeFine ? 60 : 3600
    readonly property real fingerSeconds: TL.fingerSeconds(pixelsPerMm, pixelsPerHour)
    // A short track (a small tile) keeps its length for the time itself: no buttons on it, the
    // pin nearer its start, and a tap on the time box brings the time back to now.
    readonly property bool narrow: track.width < 260
    readonly property real pinX: narrow ? Math.max(20, Math.round(0.4 * track.width)) : 68
    property real raw: 0
    readonly property real shown: scrubbing ? raw : app.timeOffset
    readonly property real at: nowS + shown

    // Milliseconds now: the fling's and the drag's clock, replaced in tests.
    property var msNow: function() { return Date.now() }

    // The marks on the track (route points, leave-time grip, close passes, wind).
    readonly property var plan: core && core.routePlan ? core.routePlan : ({})
    readonly property var arrivals: plan.arrivals ? plan.arrivals : []
    readonly property int firstPoint: TL.firstKnown(arrivals)
    readonly property var drawn: TL.drawnPoints(arrivals, fingerSeconds)
    property real tripShift: 0
    readonly property real shipsDistance: SettingDefaults.number(core, "alarms.ships_distance")
    // Hidden, it leaves the ship list alone (read, it is made anew at every poll).
    readonly property var passes: visible && core ? TL.passes(core.shipList, shipsDistance, nowS, fingerSeconds) : []
    readonly property var routeSpan: TL.routeSpan(plan)
    readonly property var windSamples: app.windAlongData ? app.windAlongData : []
    readonly property real windStep: TL.windStep(windSamples)
    readonly property var windPieces: TL.windPieces(windSamples, windStep, routeSpan,
                                                    function(kn) { return app.windBandColor(kn) })
    readonly property var windArrows: TL.windArrows(windSamples, windStep, plan, routeSpan, pixelsPerHour, windArrowRoomPx)
    readonly property real windArrowRoomPx: 48
    readonly property var windTimes: windWanted && app.windForecast && app.windForecast.times ? app.windForecast.times : []

    // The grip.
    readonly property bool dragging: route.gripDrag.active
    property real fingerAt: 0
    property real fingerFrom: 0
    property real stripFrom: 0

    property alias track: track
    property alias timeBox: timeBox
    property alias buttons: buttons
    property alias fineButton: fineButton
    property alias nowButton: nowButton
    property alias playButton: playButton
    property alias paceButton: paceButton
    property alias stopButton: stopButton
    property alias closeButton: closeButton
    // The middle line of the route points, the grip and the wind band: halfway between the day
    // names along the track's top and the hour labels along its bottom, so that a point stands
    // on neither.
    FontMetrics { id: dayFont; font.pixelSize: 12; font.bold: true }
    FontMetrics { id: hourFont; font.pixelSize: 11 }
    readonly property real markMid: (3 + dayFont.height + track.height - 1 - hourFont.height) / 2
    property alias route: route
    property alias wind: wind
    property alias flingTimer: flingTimer
    property alias playTimer: playTimer
    property alias gripTimer: gripTimer
    property alias gripReset: gripReset

    function xOf(unix) { return pinX + (unix - at) / 3600 * pixelsPerHour }
    function c(day) { return palette === "" ? Theme.c(day) : Theme.at(day, palette, false) }
    function keep(day) { return palette === "" ? Theme.keep(day) : Theme.at(day, palette, true) }
    function on(day, groundDay) { return Theme.on(day, groundDay, palette) }
    function clampOffset(s) { return Math.max(app.earliestOffset, Math.min(app.latestOffset, s)) }

    // Dragging right goes back in time: the track follows the finger.
    function moveStrip(px) {
        raw = clampOffset(raw - px / pixelsPerHour * 3600)
        app.scrubTo(raw)
    }

    property real flingSpeed: 0
    function stopFling() { flingTimer.stop(); flingSpeed = 0 }
    function flingStep() {
        var s = TL.flingStep(flingSpeed)
        if (!s) { flingTimer.stop(); return }
        moveStrip(s.move)
        flingSpeed = s.speed
        if (Math.abs(flingSpeed) < 40) flingTimer.stop()
    }

    function play(faster) {
        fast = faster
        if (app.timeOffset >= playEnd - 60) app.setTimeOffset(0)
        playAt = app.timeOffset
        var last = TL.lastArrival(plan)
        var arrive = last === null ? null : last + tripShift - app.clockNow / 1000
        playStop = TL.playStop(app.timeOffset, arrive, playEnd)
        playing = true
    }
    function playTick() {
        if (Math.abs(app.timeOffset - playAt) > 1) { playing = false; return }
        var next = app.timeOffset + TL.playStep(app.timeFine, fast)
        playAt = Math.min(next, playStop)
        app.setTimeOffset(playAt)
        if (next >= playStop) playing = false
    }
    onVisibleChanged: if (!visible) playing = false

    // When the trip leaves: the plan's time, else its first arrival, else now.
    function leaveUnix() { return TL.isNum(plan.leave_unix) ? plan.leave_unix : (firstPoint >= 0 ? arrivals[firstPoint] : nowS) }
    // The grip: the whole trip moves with the finger; at either end the strip moves on too.
    function placeTrip() {
        var leave = leaveUnix()
        var moved = (fingerAt - fingerFrom) / pixelsPerHour * 3600 + raw - stripFrom
        tripShift = TL.tripShift(moved, app.clockNow / 1000, leave)
        app.planShift = tripShift
    }
    function gripStart(x) {
        stopFling()
        gripReset.stop()
        raw = app.timeOffset
        stripFrom = raw
        fingerFrom = x
        fingerAt = x
    }
    function gripMove(x) {
        fingerAt = x
        placeTrip()
    }
    function gripEdgeTick() {
        var by = fingerAt > track.width - 50 ? 300 : fingerAt < 50 ? -300 : 0
        if (by === 0) return
        raw = clampOffset(raw + by)
        app.scrubTo(raw)
        placeTrip()
    }
    function gripRelease() {
        var leave = leaveUnix()
        core.routeLeave(TL.leaveMark(leave + tripShift))
        // The shift stays until the core's new plan has the trip in its new place.
        gripReset.restart()
    }

    Timer { id: flingTimer; interval: 30; repeat: true; onTriggered: strip.flingStep() }
    Timer { id: playTimer; interval: 100; repeat: true; running: strip.playing && strip.visible; onTriggered: strip.playTick() }
    Timer { id: gripTimer; interval: 30; repeat: true; running: strip.dragging; onTriggered: strip.gripEdgeTick() }
    Timer {
        id: gripReset
        interval: 300
        onTriggered: { strip.tripShift = 0; strip.app.planShift = 0 }
    }

    color: c("#ffffff")

    Rectangle { width: parent.width; height: 1; color: strip.c("#33000000") }

    // The window's time, not the sliding one.
    Rectangle {
        id: timeBox
        readonly property date date: new Date(strip.app.clockNow + strip.app.timeOffset * 1000)
        readonly property bool shifted: !!strip.app.timeShifted
        readonly property color ink: shifted ? Theme.readableOn(strip.keep("#ffffff"), color, 5) : strip.c("#ffffff")
        // This device's zone, named while the boat keeps another time. A closed strip leaves the
        // sky alone: reading it makes the whole of it over in script at each change.
        readonly property string zoneMark: !strip.visible ? "" : Z.deviceMark(date.getTime() / 1000, strip.core ? strip.core.sky : null,
                                                        function (n, ms) { return strip.core ? strip.core.zoneOffset(n, ms) : null })
        property alias dayText: dayText
        property alias clockText: clockText
        property alias offsetText: offsetLine
        x: 10; y: 8; width: 88; height: strip.height - 16
        radius: 10
        color: shifted ? strip.keep("#7a5c00") : strip.c("#1e2a33")
        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            Text {
                id: dayText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: (timeBox.shifted ? Qt.formatDate(timeBox.date, "ddd d") : "Now") + (timeBox.zoneMark !== "" ? " " + timeBox.zoneMark : "")
                font.pixelSize: 13
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                color: timeBox.ink
                textFormat: Text.PlainText
            }
            Text {
                id: clockText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: strip.app.clockOf(timeBox.date)
                font.pixelSize: 18
                font.bold: true
                color: timeBox.ink
                textFormat: Text.PlainText
            }
            Text {
                id: offsetLine
                visible: timeBox.shifted
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: timeBox.shifted ? strip.app.offsetText(strip.app.timeOffset) : ""
                font.pixelSize: 11
                elide: Text.ElideRight
                color: timeBox.ink
                textFormat: Text.PlainText
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: strip.narrow && timeBox.shifted
            onClicked: { strip.stopFling(); strip.playing = false; strip.app.setTimeOffset(0) }
        }
    }

    Rectangle {
        id: track
        x: timeBox.x + timeBox.width + 8
        y: 8
        width: strip.width - x - 10
        height: strip.height - 16
        clip: true
        color: strip.c("#eef1f3")

        DragHandler {
            id: trackDrag
            target: null
            yAxis.enabled: false
            property real lastX: 0
            property real lastMs: 0
            property real speed: 0
            onActiveChanged: {
                if (active) {
                    strip.stopFling()
                    strip.raw = strip.app.timeOffset
                    lastX = centroid.position.x
                    lastMs = strip.msNow()
                    speed = 0
                } else if (TL.flings(strip.msNow() - lastMs, speed)) {
                    strip.flingSpeed = speed
                    flingTimer.start()
                }
            }
            onCentroidChanged: {
                if (!active) return
                var x = centroid.position.x
                var ms = strip.msNow()
                var dx = x - lastX
                if (dx === 0) return
                speed = dx / Math.max(1, ms - lastMs) * 1000
                strip.moveStrip(dx)
                lastX = x
                lastMs = ms
            }
        }

        // Day bands, each from its local midnight to the next (23 or 25 hours included).
        Repeater {
            model: Math.ceil(track.width / strip.pixelsPerHour / 24) + 2
            delegate: Rectangle {
                required property int index
                readonly property date start: {
                    var d = new Date(strip.at * 1000)
                    d.setHours(0, 0, 0, 0)
                    d.setDate(d.getDate() + index)
                    return d
                }
                readonly property date end: {
                    var d = new Date(start.getTime())
                    d.setDate(d.getDate() + 1)
                    return d
                }
                x: strip.xOf(start.getTime() / 1000)
                width: strip.xOf(end.getTime() / 1000) - x
                height: track.height
                color: start.getDate() % 2 === 1 ? strip.c("#eef1f3") : strip.c("#e3e8ec")
                Rectangle { width: 2; height: parent.height; color: strip.c("#8c96a0") }
                Text {
                    x: Math.max(6, strip.pinX + 6 - parent.x)
                    y: 3
                    // Whole or not at all: a date cut at the track's end reads as another.
                    visible: parent.x + x + width <= track.width
                    text: Qt.formatDate(parent.start, strip.narrow ? "ddd d" : "ddd MMM d")
                    font.pixelSize: 12
                    font.bold: true
                    color: strip.on("#3d4650", "#e3e8ec")
                    textFormat: Text.PlainText
                }
            }
        }

        // Ticks on the local whole hours (minutes with Fine), matching their labels.
        Repeater {
            id: ticks
            readonly property real first: {
                var d = new Date(strip.at * 1000)
                if (strip.app.timeFine) d.setSeconds(0, 0)
                else d.setMinutes(0, 0, 0)
                return d.getTime() / 1000 - strip.tickS
            }
            model: Math.ceil(track.width / (strip.pixelsPerHour * strip.tickS / 3600)) + 3
            delegate: Item {
                required property int index
                readonly property real t: ticks.first + index * strip.tickS
                x: strip.xOf(t)
                height: track.height
                Rectangle { y: parent.height - 12; width: 1; height: 12; color: strip.c("#8c96a0") }
                Text {
                    x: 3
                    y: parent.height - 1 - height
                    visible: parent.x + x >= 0 && parent.x + x + width <= track.width
                    text: strip.app.timeFine ? strip.app.clockOf(new Date(parent.t * 1000))
                                             : strip.app.hourMark(new Date(parent.t * 1000))
                    font.pixelSize: 11
                    color: strip.on("#3d4650", "#e3e8ec")
                    textFormat: Text.PlainText
                }
            }
        }
        Repeater {
            id: fineTicks
            readonly property real first: Math.floor(strip.at / 10) * 10 - 10
            model: strip.app.timeFine ? Math.ceil(track.width / (strip.pixelsPerHour * 10 / 3600)) + 3 : 0
            delegate: Rectangle {
                required property int index
                readonly property real t: fineTicks.first + index * 10
                visible: Math.round(t) % 60 !== 0
                x: strip.xOf(t)
                y: track.height - 5
                width: 1
                height: 5
                color: strip.c("#8c96a0")
            }
        }

        TimelineWind {
            id: wind
            strip: strip
            anchors.fill: parent
        }

        Rectangle {
            id: nowLine
            readonly property real at: strip.xOf(strip.app.clockNow / 1000)
            x: at - 1
            width: 2
            height: track.height
            visible: at > -2 && at < track.width
            color: strip.keep("#e0201b")
        }

        TimelineRoute {
            id: route
            strip: strip
            anchors.fill: parent
        }

        Rectangle { x: strip.pinX - 2; width: 3; height: track.height; color: strip.c("#1b1f24") }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: strip.closable ? 46 : 2
            anchors.verticalCenter: parent.verticalCenter
            visible: !strip.narrow
            StripButton {
                id: fineButton
                strip: strip
                glyph: "Fine"
                filled: !!strip.app.timeFine
                onTapped: strip.app.timeFine = !strip.app.timeFine
            }
            StripButton {
                id: nowButton
                strip: strip
                glyph: "Now"
                visible: !!strip.app.timeShifted && !strip.playing
                onTapped: { strip.stopFling(); strip.playing = false; strip.app.setTimeOffset(0) }
            }
            StripButton {
                id: playButton
                strip: strip
                glyph: "▶"
                visible: !strip.playing
                onTapped: strip.play(false)
            }
            StripButton {
                id: paceButton
                strip: strip
                glyph: strip.fast ? "▶" : "▶▶"
                visible: strip.playing
                onTapped: strip.play(!strip.fast)
            }
            StripButton {
                id: stopButton
                strip: strip
                glyph: "■"
                filled: true
                visible: strip.playing
                onTapped: strip.playing = false
            }
        }

        Item {
            id: closeButton
            visible: strip.closable
            width: 44
            height: 44
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.centerIn: parent
                width: 26; height: 26; radius: 13
                color: strip.c("#ffffff")
                border.width: 1.5
                border.color: strip.c("#5b6670")
                Text {
                    anchors.centerIn: parent
                    text: "✕"
                    font.pixelSize: 13
                    color: strip.c("#1b1f24")
                    textFormat: Text.PlainText
                }
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onClicked: { strip.stopFling(); strip.app.closeTimeBar() }
            }
        }
    }
}
