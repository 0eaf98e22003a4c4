import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// One charted object at the tapped spot: its chart symbol or a sample of how it is drawn, what
// it is, its name and what it means for the boat, with the tide's figures put in.
Row {
    id: row
    required property var app
    required property var entry
    readonly property var tide: app.tide
    readonly property var callout: Explain.calloutLines(entry, tide)
    readonly property var lines: Explain.entryLines(entry, tide)
    readonly property var symbol: entry.icon ? app.chartStyles.symbol(app.chartsetName, String(entry.icon), Theme.palette) : ({})
    readonly property bool hasSymbol: !!(symbol && symbol.url)
    spacing: 12

    Item {
        id: symbolBox
        objectName: "symbolBox"
        width: 44; height: 44
        Item {
            visible: row.hasSymbol
            anchors.centerIn: parent
            width: row.hasSymbol ? row.symbol.width / 2 : 0
            height: row.hasSymbol ? row.symbol.height / 2 : 0
            clip: true
            Image {
                source: row.hasSymbol ? row.symbol.url : ""
                smooth: true
                // The sheet is drawn at twice the size: halve it and show only this symbol.
                width: sourceSize.width / 2; height: sourceSize.height / 2
                x: row.hasSymbol ? -row.symbol.x / 2 : 0
                y: row.hasSymbol ? -row.symbol.y / 2 : 0
            }
        }
        Canvas {
            id: swatchCanvas
            objectName: "swatchCanvas"
            anchors.fill: parent
            visible: !row.hasSymbol && !!row.entry.swatch
            renderTarget: Canvas.Image
            readonly property var repaintOn: [row.entry.swatch, Theme.palette, visible]
            onRepaintOnChanged: requestPaint()
            onPaint: {
                var g = getContext("2d")
                g.reset()
                var s = row.entry.swatch
                if (!s || !visible) return
                var left = 5, right = width - 5, top = 11, bottom = height - 11
                var lw = Math.max(1.5, s.width || 0)
                if (s.fill) {
                    g.globalAlpha = s.fill_opacity === undefined || s.fill_opacity === null ? 1 : s.fill_opacity
                    g.fillStyle = Theme.c(s.fill)
                    g.fillRect(left, top, right - left, bottom - top)
                }
                if (!s.line) return
                g.globalAlpha = s.opacity === undefined || s.opacity === null ? 1 : s.opacity
                g.strokeStyle = Theme.c(s.line)
                g.lineWidth = lw
                g.setLineDash((s.dash || []).map(function (d) { return d * lw }))
                g.beginPath()
                if (s.wave) {
                    for (var x = left; x <= right; x += 1) {
                        var y = height / 2 + 4 * Math.sin((x - left) / (right - left) * 2 * Math.PI * 2.5)
                        if (x === left) g.moveTo(x, y); else g.lineTo(x, y)
                    }
                } else if (s.shape === "line") {
                    g.moveTo(left, height / 2); g.lineTo(right, height / 2)
                } else {
                    g.rect(left + lw / 2, top + lw / 2, right - left - lw, bottom - top - lw)
                }
                g.stroke()
            }
        }
    }
    Column {
        width: row.width - 44 - 12
        spacing: 3
        Text {
            objectName: "entryTitle"
            width: parent.width; wrapMode: Text.Wrap
            text: String(row.entry.title || "")
            font.pixelSize: 17; font.bold: true
            color: row.entry.warning ? Theme.c("#b42318") : Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Text {
            objectName: "entryName"
            visible: !!row.entry.name
            width: parent.width; wrapMode: Text.Wrap
            text: "“" + String(row.entry.name || "") + "”"
            font.pixelSize: 15; color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Rectangle {
            objectName: "calloutBox"
            visible: row.callout.length > 0
            width: parent.width
            height: calloutColumn.implicitHeight + 16
            radius: 6
            color: row.entry.warning ? Theme.c("#fdecea") : Theme.c("#e8f1fb")
            border.width: 1
            border.color: row.entry.warning ? Theme.c("#b42318") : Theme.c("#2b6cb0")
            Column {
                id: calloutColumn
                x: 8; y: 8
                width: parent.width - 16
                spacing: 3
                Repeater {
                    model: row.callout
                    delegate: Text {
                        required property var modelData
                        required property int index
                        width: calloutColumn.width; wrapMode: Text.Wrap
                        text: modelData
                        font.pixelSize: index === 0 ? 17 : 15; font.bold: index === 0
                        color: Theme.c("#1b1f24")
                        textFormat: Text.PlainText
                    }
                }
            }
        }
        Repeater {
            model: row.lines
            delegate: Text {
                required property var modelData
                objectName: "entryLine"
                width: row.width - 56; wrapMode: Text.Wrap
                text: modelData
                font.pixelSize: 15; color: Theme.c("#3d4650")
                textFormat: Text.PlainText
            }
        }
    }
}
