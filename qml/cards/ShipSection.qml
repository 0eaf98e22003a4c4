import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// One AIS target in the tap card or a watched ship's row: what it is and does, why it is red,
// how close it passes, its motion, size and voyage, when it was heard and who it is.
Rectangle {
    id: section
    required property var ship
    property bool titled: true
    property var window
    readonly property var app: window
    readonly property bool fromBoat: has(ship.distance_m)
    readonly property bool isAton: has(ship.aton)
    readonly property bool red: !!ship.alarm || (!!ship.beacon && !ship.beacon_test)
    readonly property bool watched: app.watchedShips.indexOf(ship.mmsi) >= 0
    function has(v) { return v !== undefined && v !== null }

    visible: ship.mmsi !== undefined
    height: column.implicitHeight + 20
    radius: 8
    color: red ? Theme.c("#fdecea") : Theme.c("#eaf4ec")

    Column {
        id: column
        x: 10; y: 10
        width: parent.width - 20
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(head.implicitHeight, watchBox.visible ? watchBox.height : 0)
            Column {
                id: head
                width: parent.width - (watchBox.visible ? watchBox.width + 8 : 0)
                spacing: 2
                Text {
                    visible: section.titled
                    width: parent.width
                    text: Cards.shipTitle(section.ship)
                    elide: Text.ElideRight
                    font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                }
                Text {
                    readonly property string line: Cards.shipKindLine(section.ship)
                    visible: line !== ""
                    width: parent.width; wrapMode: Text.WordWrap
                    text: line; font.pixelSize: 15; color: Theme.c("#5b6670"); textFormat: Text.PlainText
                }
                Text {
                    readonly property string line: Cards.shipMessage(section.ship, section.app)
                    visible: line !== ""
                    width: parent.width; wrapMode: Text.WordWrap
                    text: line; font.pixelSize: 15; color: Theme.c("#1b1f24"); textFormat: Text.PlainText
                }
            }
            Rectangle {
                id: watchBox
                visible: !section.isAton
                anchors.right: parent.right
                height: 40; width: watchRow.width + 20; radius: 8
                color: section.watched ? Theme.c("#1e2a33") : Theme.c("#ffffff")
                border.width: section.watched ? 0 : 1.5
                border.color: Theme.c("#8c96a0")
                Row {
                    id: watchRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        width: 18; height: 18; radius: 4; color: "transparent"; border.width: 2
                        anchors.verticalCenter: parent.verticalCenter
                        border.color: section.watched ? Theme.c("#ffffff") : Theme.c("#5b6670")
                        Text { anchors.centerIn: parent; visible: section.watched; text: "✓"; font.pixelSize: 14; font.bold: true; color: Theme.c("#ffffff") }
                    }
                    Text {
                        text: "Watch"; font.pixelSize: 15; font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                        color: section.watched ? Theme.c("#ffffff") : Theme.c("#1b1f24")
                    }
                }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: section.app.setWatching(section.ship.mmsi, !section.watched) }
            }
        }
        Rectangle {
            visible: !!section.ship.alarm || !!section.ship.beacon
            width: parent.width; height: redWords.implicitHeight + 16; radius: 8
            color: section.ship.beacon && section.ship.beacon_test ? Theme.keep("#475467") : Theme.keep("#b42318")
            Text {
                id: redWords
                x: 10; width: parent.width - 20; anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap; font.pixelSize: 15; font.bold: true; color: Theme.onFill(parent.color)
                text: Cards.shipRedWords(section.ship)
            }
        }
        Rectangle {
            visible: section.has(section.ship.alarm_in_s) && !section.ship.alarm
            width: parent.width; height: coming.implicitHeight + 16; radius: 8
            color: Theme.c("#ffffff"); border.width: 2; border.color: Theme.keep("#b42318")
            Text {
                id: coming
                x: 10; width: parent.width - 20; anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap; font.pixelSize: 15; font.bold: true; color: Theme.keep("#b42318")
                text: parent.visible ? Cards.shipComingWords(section.ship, section.app.setting("alarms.ships_distance"), section.app) : ""
            }
        }
        Row {
            id: tiles
            visible: section.fromBoat
            spacing: 8
            readonly property var items: section.fromBoat ? Cards.shipTiles(section.ship, section.app) : []
            Repeater {
                model: tiles.items
                delegate: Rectangle {
                    required property var modelData
                    width: (column.width - 8 * (tiles.items.length - 1)) / tiles.items.length
                    height: 58; radius: 8; color: Theme.c("#ffffff")
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: modelData.big; font.pixelSize: 19; font.bold: true
                               color: modelData.warn ? Theme.keep("#b42318") : Theme.c("#1b1f24") }
                        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: modelData.small; font.pixelSize: 12
                               elide: Text.ElideRight; color: Theme.c("#5b6670") }
                    }
                }
            }
        }
        Text {
            visible: !section.fromBoat
            width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 14; color: Theme.c("#5b6670")
            text: "How close it will pass shows once your boat's position is known."
        }
        Repeater {
            model: Cards.shipFacts(section.ship, section.app)
            delegate: Text {
                required property string modelData
                width: column.width; wrapMode: Text.WordWrap; font.pixelSize: 15; color: Theme.c("#1b1f24")
                text: modelData; textFormat: Text.PlainText
            }
        }
        Text {
            width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 14
            color: section.ship.lost ? Theme.c("#b42318") : Theme.c("#5b6670")
            text: Cards.shipHeard(section.ship, section.app)
        }
        Text {
            width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: Theme.c("#5b6670")
            text: Cards.shipIdentity(section.ship); textFormat: Text.PlainText
        }
    }
}
