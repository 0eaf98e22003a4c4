import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The tidal current at the tapped current station: now, which way, the next turn and the day.
SectionBox {
    id: card
    required property var app
    readonly property var c: app.current
    readonly property var r: c || ({})

    visible: c !== null
    spacing: 8
    Column {
        width: parent.width
        spacing: 2
        Text {
            width: parent.width; wrapMode: Text.Wrap
            text: card.r.name ? String(card.r.name) : ""
            font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Text {
            width: parent.width; wrapMode: Text.Wrap
            text: Explain.currentDepth(card.r)
            font.pixelSize: 15; color: Theme.c("#3d4650")
            textFormat: Text.PlainText
        }
        Text {
            objectName: "currentNow"
            width: parent.width; wrapMode: Text.Wrap
            text: card.c ? Explain.currentNow(card.c, card.app) : ""
            font.pixelSize: 22; font.bold: true
            color: Explain.currentRunning(card.c) ? card.app.currentInk : Theme.c("#1b1f24")
        }
        Text {
            readonly property string words: card.c ? card.app.currentNextWords(card.c) : ""
            visible: words !== ""
            width: parent.width; wrapMode: Text.Wrap
            text: words
            font.pixelSize: 16; color: Theme.c("#1b1f24")
        }
    }
    CurrentGraph {
        window: card.app
        reading: card.c
        width: parent.width
        height: 250
    }
    Text {
        visible: !!card.r.estimated
        width: parent.width; wrapMode: Text.Wrap
        text: "NOAA gives only the times and strengths in the circles; the curve between them is a guess."
        font.pixelSize: 13; color: Theme.c("#3d4650")
    }
}
