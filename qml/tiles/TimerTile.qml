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
    readonly property color ink: done && !silenced && flash.on ? Theme.keep("#ffffff") : c("#1b1f24")

    function c(day) { return Theme.at(day, palette, false) }
    function clockText(s) { return BT.clockText(s) }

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
        width: Math.max(2 * buttons.h, caption.implicitWidth + 28)
        radius: 8
        border.width: 1.5
        color: filled ? (pressed ? Theme.keep("#c2410c") : Theme.keep("#ea580c"))
                      : (pressed ? tile.c("#e3e8ec") : tile.c("#ffffff"))
        border.color: filled ? "transparent" : tile.c("#1e2a33")
        Text {
            id: caption
            anchors.centerIn: parent
            text: btn.text
            font.bold: true
            font.pixelSize: Math.trunc(Math.max(14, 0.4 * buttons.h))
            color: btn.filled ? Theme.keep("#ffffff") : tile.c("#1b1f24")
        }
        TapHandler {
            id: tap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: btn.clicked()
        }
    }

    Text {
        id: label
        objectName: "label"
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
        color: tile.done ? (flash.on ? Theme.keep("#ffffff") : Theme.keep("#b42318"))
                         : (tile.far ? tile.c("#1b1f24") : tile.c("#5b6670"))
    }

    Item {
        id: ringArea
        x: tile.margin
        y: label.y + label.height + tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: buttons.y - tile.margin - y

        Canvas {
            id: ring
            objectName: "ring"
            readonly property real d: Math.max(10, Math.min(ringArea.width, ringArea.height))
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
                g.strokeStyle = String(tile.c("#d5dbe0"))
                g.beginPath(); g.arc(d / 2, d / 2, r, 0, 2 * Math.PI); g.stroke()
                var f = Math.max(0, Math.min(1, tile.leftS / tile.lengthS))
                if (f > 0) {
                    g.strokeStyle = String(tile.leftS <= 10 ? Theme.keep("#d92d20") : Theme.keep("#ea580c"))
                    g.beginPath()
                    g.arc(d / 2, d / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.min(0.999, f), false)
                    g.stroke()
                }
            }
        }
        Text {
            id: digits
            objectName: "digits"
            anchors.centerIn: ring
            width: 0.72 * ring.d
            height: 0.42 * ring.d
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
        readonly property real h: Math.max(36, Math.min(56, 0.18 * tile.height))
        anchors.horizontalCenter: parent.horizontalCenter
        y: tile.height - tile.margin - h
        height: h
        spacing: 8
        TimerButton {
            objectName: "firstButton"
            filled: true
            visible: !(tile.done && !tile.silenced)
            text: tile.done ? "Again" : tile.running ? "Pause" : "Start"
            onClicked: tile.done ? tile.reset() : tile.startPause()
        }
        TimerButton {
            objectName: "resetButton"
            visible: !tile.running && !tile.done && tile.leftS < tile.lengthS
            text: "Reset"
            onClicked: tile.reset()
        }
        TimerButton {
            objectName: "silenceButton"
            filled: true
            visible: tile.done && !tile.silenced
            text: "Silence"
            onClicked: tile.silence()
        }
    }
}
