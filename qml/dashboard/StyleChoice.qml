import QtQuick
import Navorin

// A titled row of choices, as word buttons or as small pictures of a tile in each look. A
// tap on any choice, the chosen one too, reports it; one that can't be had yet is grayed.
Column {
    id: choice
    property string title: ""
    property string note: ""
    property var choices: []
    property string chosen: ""
    property string pictureType: ""
    property var sample: null
    // What the pictures use: the tiles' palette, and the drawing of a tile in a look (its root
    // gets type, shape, sample and palette). Without one, a number tile in that look stands in.
    property string palette: "day"
    property Component preview: null
    signal picked(string id)
    spacing: 6
    width: parent ? parent.width : 300

    Text { text: choice.title; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    Flow {
        id: words
        visible: choice.pictureType === ""
        width: choice.width
        spacing: 8
        Repeater {
            model: words.visible ? choice.choices : []
            BarButton {
                required property var modelData
                objectName: "choice_" + modelData.id
                text: modelData.text
                filled: modelData.id === choice.chosen
                active: modelData.off !== true
                onClicked: choice.picked(modelData.id)
            }
        }
    }
    Flow {
        id: pictures
        visible: choice.pictureType !== ""
        width: choice.width
        spacing: 8
        Repeater {
            model: pictures.visible ? choice.choices : []
            Rectangle {
                id: card
                required property var modelData
                readonly property bool on: modelData.id === choice.chosen
                objectName: "choice_" + modelData.id
                width: 112; height: 104; radius: 10
                color: on ? Theme.c("#e3e8ec") : Theme.c("#f6f8f9")
                border.width: on ? 2.5 : 1
                border.color: on ? Theme.c("#1e2a33") : Theme.c("#d5dbe0")
                Loader {
                    x: 6; y: 6
                    width: card.width - 12
                    height: name.y - 10
                    sourceComponent: choice.preview ? choice.preview : standIn
                    onLoaded: {
                        item.type = choice.pictureType
                        item.shape = card.modelData.id
                        item.sample = Qt.binding(function () { return choice.sample })
                        item.palette = Qt.binding(function () { return choice.palette })
                    }
                }
                Text {
                    id: name
                    x: 6; width: card.width - 12
                    y: card.height - 6 - height
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: card.modelData.text
                    font.pixelSize: 13; font.bold: card.on
                    color: Theme.c("#1b1f24")
                }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: choice.picked(card.modelData.id) }
            }
        }
    }
    Text {
        visible: choice.note !== ""
        width: choice.width
        text: choice.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: Theme.c("#5b6670")
    }

    Component {
        id: standIn
        NumberTile {
            property string type: ""
            property var sample: null
            radius: 8
            name: sample && sample.name ? sample.name : "Speed"
            shown: sample && sample.shown ? sample.shown : { text: "6.2", unit: "kn", side: "" }
            fraction: sample && sample.fraction !== undefined ? sample.fraction : 0.62
        }
    }
}
