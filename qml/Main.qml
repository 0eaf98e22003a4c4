import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Navorin"
    color: "#0b2030"

    Text {
        anchors.centerIn: parent
        text: "Navorin"
        color: "#e0ecf4"
        font.pixelSize: 48
        textFormat: Text.PlainText
    }
}
