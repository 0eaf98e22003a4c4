import QtQuick
import Navorin

// A titled row of choices, as words or as pictures of the tile in each look.
Column {
    id: row
    property string title: ""
    property string note: ""
    property var choices: []
    property string chosen: ""
    property string pictureType: ""
    property var sample: null
    property string palette: "day"
    property var window: null
    signal picked(string id)
    spacing: 6
    width: parent ? parent.width : 300
    Text { text: row.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Flow {
        width: row.width
        spacing: 8
        visible: row.pictureType === ""
        Repeater {
            model: row.pictureType === "" ? row.choices : []
            BarButton {
                objectName: "choice_" + modelData.id
                text: modelData.text
                filled: modelData.id === row.chosen
                active: modelData.off !== true
                onClicked: row.picked(modelData.id)
            }
        }
    }
    Flow {
        width: row.width
        spacing: 8
        visible: row.pictureType !== ""
        Repeater {
            model: row.pictureType !== "" ? row.choices : []
            Rectangle {
                objectName: "choice_" + modelData.id
                readonly property bool on: modelData.id === row.chosen
                width: 112
                height: 104
                radius: 10
                color: on ? Theme.c("#e3e8ec") : Theme.c("#f6f8f9")
                border.width: on ? 2.5 : 1
                border.color: on ? Theme.c("#1e2a33") : Theme.c("#d5dbe0")
                TilePreview {
                    anchors.fill: parent
                    anchors.margins: 6
                    anchors.bottomMargin: 24
                    type: row.pictureType
                    shape: modelData.id
                    sample: row.sample
                    palette: row.palette
                    window: row.window
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 12
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: parent.on
                    color: Theme.c("#1b1f24")
                }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: row.picked(modelData.id) }
            }
        }
    }
    Text {
        visible: row.note !== ""
        width: row.width
        text: row.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: Theme.c("#5b6670")
    }
}
