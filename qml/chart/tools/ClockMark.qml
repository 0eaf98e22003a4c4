import QtQuick

// A clock face: a ring and two hands, at twelve and three.
Item {
    property color ink
    anchors.fill: parent

    Rectangle {
        anchors.centerIn: parent
        width: 28; height: 28; radius: 14
        color: "transparent"
        border.width: 2.5
        border.color: parent.ink
    }
    Rectangle { x: 26.75; y: 18; width: 2.5; height: 11; radius: 1; color: parent.ink }
    Rectangle { x: 27; y: 27; width: 10; height: 2.5; radius: 1; color: parent.ink }
}
