import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// One watched ship: what it is and how close it passes; opened, its whole section.
Rectangle {
    id: row
    objectName: "watchRow"
    required property var app
    required property int mmsi
    readonly property var ship: {
        var views = app.watchedViews
        for (var i = 0; i < views.length; ++i) if (views[i].mmsi === mmsi) return views[i]
        return null
    }
    readonly property var s: ship || ({})
    readonly property bool open: app.openWatch === mmsi
    readonly property string figure: Explain.figure(s, app)

    visible: ship !== null
    height: head.height + (open ? openSection.height + 6 : 0)
    radius: 10
    clip: true
    color: s.lost ? Theme.c("#eef1f3") : s.alarm ? Theme.c("#fdecea") : Theme.c("#eaf4ec")
    border.width: open ? 2 : 1
    border.color: open ? Theme.c("#1e2a33") : Theme.c("#33000000")

    PanelSink {}
    Item {
        id: head
        width: parent.width
        height: 44
        Text {
            id: mark
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "▲"
            font.pixelSize: 15
            color: row.s.lost ? row.app.shipLostInk : row.s.alarm ? row.app.shipAlarmInk : row.app.shipInk
        }
        Text {
            objectName: "watchName"
            anchors.left: mark.right; anchors.leftMargin: 8
            anchors.right: figureText.left; anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: Explain.shipName(row.s)
            font.pixelSize: 15; font.bold: true; color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Text {
            id: figureText
            objectName: "watchFigure"
            anchors.right: openMark.left; anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.figure
            font.pixelSize: 15
            color: row.s.alarm ? Theme.keep("#b42318") : Theme.c("#3d4650")
        }
        Text {
            id: openMark
            anchors.right: parent.right; anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: row.open ? "▲" : "▼"
            font.pixelSize: 12; color: Theme.c("#5b6670")
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: {
                if (row.open) { row.app.openWatch = 0; return }
                row.app.openWatch = row.mmsi
                var p = row.s.position
                if (p && row.app.shownChart && row.app.shownChart.bringIntoView) row.app.shownChart.bringIntoView(p.lat, p.lon)
            }
        }
    }
    ShipSection {
        id: openSection
        objectName: "watchSection"
        visible: row.open && row.ship !== null
        window: row.app
        ship: row.s
        titled: false
        x: 6
        y: head.height
        width: row.width - 12
    }
}
