import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The boat's one countdown timer. The core keeps it; while it runs the tile counts down from
// its end moment by itself, so the digits move smoothly between state updates.
TileFace {
    id: tile

    property var timer: ({})
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"

    signal startPause()
    signal reset()
    signal silence()

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    readonly property bool running: !!(timer && timer.running === true)
    readonly property bool done: !!(timer && timer.done === true)
    readonly property bool silenced: !!(timer && timer.silenced === true)
    readonly property real lengthS: BT.timerLength(timer)
    property real nowMs: Date.now()
    readonly property real leftS: BT.timerLeft(timer, nowMs)
    readonly property bool flashOn: flash.on
    readonly property color ink: done && !silenced && flash.on ? Theme.onFill(Theme.keep("#b42318")) : c("#1b1f24")

    function c(day) { return Theme.at(day, palette, false) }
    function clockText(s) { return BT.clockText(s) }
    // Words on a filled button: white by day; where the palette dims the fill, whichever of
    // white, the tile's ink and its face stands out most against it.
    function wordsOn(fill) {
        return BT.strongest(fill, [Theme.keep("#ffffff"), c("#1b1f24"), c("#ffffff")], function (a, b) {
            return Theme.contrast(Qt.color(a), Qt.color(b))
        })
    }

    color: done && !silenced && flash.on ? Theme.keep("#b42318") : c("#ffffff")
    border.width: 1
    border.color: done ? Theme.keep("#b42318") : c("#d5dbe0")

    Timer {
        id: tick
        interval: 200
        repeat: true
        running: tile.running
        onTriggered: tile.nowMs = Date.now()
    }
    Timer {
        id: flash
        property bool on: false
        interval: 500
        repeat: true
        running: tile.done && !tile.silenced
        onTriggered: on = !on
        onRunningChanged: if (!running) on = false
    }

    component TimerButton: Rectangle {
        id: btn
        property string text: ""
        property bool filled: false
        signal clicked()
        readonly property bool pressed: tap.pressed
        height: buttons.h
        // The buttons shown share the tile's width when it is narrow.
        width: Math.min(Math.max(2 * buttons.h, caption.implicitWidth + 28), buttons.each)
        radius: 8
        border.width: 1.5
        // A darker orange than the ring's: white words on it stand 5.2:1.
        color: filled ? (pressed ? Theme.keep("#9a3412") : Theme.keep("#c2410c"))
                      : (pressed ? tile.c("#e3e8ec") : tile.c("#ffffff"))
        border.color: filled ? "transparent" : tile.c("#1e2a33")
        Text {
            id: caption
            renderType: Text.NativeRendering
            anchors.centerIn: parent
            width: Math.min(implicitWidth, btn.width - 8)
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            text: btn.text
            font.bold: true
            font.pixelSize: Math.trunc(Math.max(14, 0.4 * buttons.h))
            color: btn.filled ? tile.wordsOn(btn.color) : tile.c("#1b1f24")
        }
        TapHandler {
            id: tap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: btn.clicked()
        }
    }

    // On a small tile the name gives way to the time (never "Time's up"), and below 48 px the
    // ring gives way to the digits, which then take its whole room.
    readonly property bool nameShown: done || height - 3 * margin - buttons.h - label.implicitHeight - 4 >= 40
    // The ✕ over the top-left corner while editing (topCover): digits that take the name's place
    // start below it.
    Text {
        id: label
        renderType: Text.NativeRendering
        objectName: "label"
        visible: tile.nameShown
        readonly property string holds: tile.done ? "warning" : "name"
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.done ? "Time's up" : tile.name
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft
                             : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: tile.far ? BT.fontPx(0.12, tile.height, 16, 40) : BT.fontPx(0.09, tile.height, 13, 20)
        font.bold: tile.far || tile.done
        // On the red face while it flashes; red words on the tile's own face otherwise.
        color: tile.done ? (!tile.silenced && flash.on ? Theme.onFill(Theme.keep("#b42318")) : tile.c("#b42318"))
                         : (tile.far ? tile.c("#1b1f24") : tile.c("#5b6670"))
    }

    Item {
        id: ringArea
        x: tile.margin
        y: tile.nameShown ? label.y + label.height + tile.margin : Math.max(tile.margin, tile.topCover)
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: Math.max(0, buttons.y - 4 - y)
        readonly property bool ringShown: Math.min(width, height) >= 48

        Canvas {
            id: ring
            objectName: "ring"
            readonly property real d: Math.max(10, Math.min(ringArea.width, ringArea.height))
            visible: ringArea.ringShown
            width: d
            height: d
            anchors.centerIn: parent
            // Everything the picture depends on: a quarter second's step alone misses 10 s to
            // 10.01 s, where the arc turns from red to orange.
            property string paintKey: [Math.round(tile.leftS * 4), tile.leftS <= 10, tile.lengthS, tile.palette, tile.done, width, Theme.palette, Theme.styles !== null].join("|")
            property int paints: 0
            onPaintKeyChanged: requestPaint()
            onPaint: {
                paints += 1
                var g = getContext("2d")
                g.reset()
                var w = Math.max(4, 0.06 * d)
                var r = d / 2 - w / 2 - 1
                g.lineWidth = w
                g.lineCap = "round"
                // The track alone is the idle timer's ring: a grey that stands 3:1 in each palette.
                g.strokeStyle = String(tile.c("#7b858f"))
                g.beginPath(); g.arc(d / 2, d / 2, r, 0, 2 * Math.PI); g.stroke()
                var f = Math.max(0, Math.min(1, tile.leftS / tile.lengthS))
                if (f > 0) {
                    g.strokeStyle = String(Theme.at(tile.leftS <= 10 ? "#d92d20" : "#ea580c", tile.palette, true))
                    g.beginPath()
                    g.arc(d / 2, d / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.min(0.999, f), false)
                    g.stroke()
                }
            }
        }
        Text {
            id: digits
            renderType: Text.NativeRendering
            objectName: "digits"
            anchors.centerIn: ring
            width: ringArea.ringShown ? 0.72 * ring.d : ringArea.width
            height: ringArea.ringShown ? 0.42 * ring.d : ringArea.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            font.family: "monospace"
            fontSizeMode: Text.Fit
            font.pixelSize: 120
            minimumPixelSize: 10
            text: tile.clockText(tile.leftS)
            color: tile.ink
        }
    }

    Row {
        id: buttons
        readonly property real h: Math.max(48, Math.min(56, 0.18 * tile.height))
        readonly property int shownCount: (first.visible ? 1 : 0) + (resetButton.visible ? 1 : 0) + (silenceButton.visible ? 1 : 0)
        readonly property real each: (tile.width - 2 * tile.margin - spacing * Math.max(0, shownCount - 1)) / Math.max(1, shownCount)
        anchors.horizontalCenter: parent.horizontalCenter
        y: tile.height - tile.margin - h
        height: h
        spacing: 8
        TimerButton {
            id: first
            objectName: "firstButton"
            filled: true
            visible: !(tile.done && !tile.silenced)
            text: tile.done ? "Again" : tile.running ? "Pause" : "Start"
            onClicked: tile.done ? tile.reset() : tile.startPause()
        }
        TimerButton {
            id: resetButton
            objectName: "resetButton"
            visible: !tile.running && !tile.done && tile.leftS < tile.lengthS
            text: "Reset"
            onClicked: tile.reset()
        }
        TimerButton {
            id: silenceButton
            objectName: "silenceButton"
            filled: true
            visible: tile.done && !tile.silenced
            text: "Silence"
            onClicked: tile.silence()
        }
    }
}
