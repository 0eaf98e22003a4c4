import QtQuick
import Navorin
import "../../js/Cards.js" as Cards

// Bottom right: Course up and North up while the chart follows the boat, else the sight that
// takes it back to the boat; nothing without a usable position.
Column {
    id: column

    required property Item view
    readonly property var window: view.window
    readonly property bool following: !!view.following
    readonly property bool courseUp: !!view.courseUp
    property alias courseUpButton: courseUpButton
    property alias northUpButton: northUpButton
    property alias sightButton: sightButton

    spacing: 12
    visible: !!(window && window.gpsOk) && !(window && window.bench) && !!view.overlaysShown

    function iconUrl(path) { return Cards.fileUrl(path) }

    MapButton {
        id: courseUpButton
        visible: column.following && column.view.showFollowButtons !== false
        selected: column.courseUp
        onTapped: column.view.setOrientation("course_up")
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: 27; y: 8 + index * 5; width: 2; height: 3
                color: courseUpButton.ink
            }
        }
        Image {
            x: 16; y: 22; width: 24; height: 24
            sourceSize: Qt.size(48, 48)
            source: column.iconUrl(column.window ? (courseUpButton.selected ? column.window.arrowInkSelected
                                                                            : column.window.arrowInk) : "")
        }
    }
    MapButton {
        id: northUpButton
        visible: column.following && column.view.showFollowButtons !== false
        selected: !column.courseUp
        onTapped: column.view.setOrientation("north_up")
        // Painted, not a layered Shape: Qt 6.4 kept a layered shape's first colour when the
        // palette changed under a chart tile, leaving a black mark on the dark selected face.
        Canvas {
            x: 22; y: 9; width: 12; height: 11
            readonly property color ink: northUpButton.ink
            onInkChanged: requestPaint()
            onPaint: {
                var c = getContext("2d")
                c.reset()
                c.fillStyle = ink
                c.beginPath()
                c.moveTo(6, 0)
                c.lineTo(12, 10.4)
                c.lineTo(0, 10.4)
                c.closePath()
                c.fill()
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 19
            text: "N"
            font.pixelSize: 22
            font.bold: true
            color: northUpButton.ink
            topPadding: 0
            textFormat: Text.PlainText
        }
    }
    MapButton {
        id: sightButton
        visible: !column.following
        onTapped: column.view.followAgain()
        Rectangle {
            anchors.centerIn: parent
            width: 26; height: 26; radius: 13
            color: "transparent"
            border.width: 2.5
            border.color: sightButton.ink
        }
        Rectangle { anchors.centerIn: parent; width: 6; height: 6; radius: 3; color: sightButton.ink }
        Rectangle { x: 26.75; y: 11; width: 2.5; height: 8; color: sightButton.ink }
        Rectangle { x: 26.75; y: 37; width: 2.5; height: 8; color: sightButton.ink }
        Rectangle { x: 11; y: 26.75; width: 8; height: 2.5; color: sightButton.ink }
        Rectangle { x: 37; y: 26.75; width: 8; height: 2.5; color: sightButton.ink }
    }
}
