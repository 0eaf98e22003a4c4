import QtQuick
import Navorin

// A padlock beside a network that needs a password.
Item {
    width: 16
    height: 20
    Rectangle {
        x: 2.5; y: 0
        width: 11; height: 12; radius: 5.5
        color: "transparent"
        border.width: 2
        border.color: Theme.c("#5b6670")
    }
    Rectangle {
        y: 9
        width: 16; height: 11; radius: 2
        color: Theme.c("#5b6670")
    }
}
