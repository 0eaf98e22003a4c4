import QtQuick

// One hazy edge of the time haze: a gradient from the edge's colour to clear.
Rectangle {
    property bool down: true
    property color from
    property color to
    gradient: Gradient {
        orientation: down ? Gradient.Vertical : Gradient.Horizontal
        GradientStop { position: 0; color: from }
        GradientStop { position: 1; color: to }
    }
}
