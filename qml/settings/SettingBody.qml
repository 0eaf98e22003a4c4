import QtQuick
import Navorin

// One setting: its title, "Reset" while it isn't the default, its help, its control, and the
// core's refusal of the last value sent for it.
Column {
    id: body
    required property var def
    required property var page
    readonly property var words: page.words[def.key] || ({})
    readonly property var value: page.core.settings ? page.core.settings[def.key] : undefined
    readonly property bool isDefault: JSON.stringify(value) === JSON.stringify(def["default"])
    readonly property string title: words.title !== undefined ? words.title : def.key
    readonly property string refusal: page.refusalFor(def.key, title)
    spacing: 6

    Item {
        width: body.width
        height: 24
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (reset.visible ? reset.width + 12 : 0)
            text: body.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 17
            font.bold: true
            color: Theme.c("#1b1f24")
        }
        Text {
            id: reset
            objectName: "reset"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !body.isDefault
            text: "Reset"
            font.pixelSize: 14
            color: body.page.link
            // The words are small; the target around them takes a finger.
            MouseArea {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width, 48)
                height: Math.max(parent.height, 48)
                onClicked: body.page.core.resetSetting(body.def.key)
            }
        }
    }
    // Each help text in a clip of its own, a few pixels wider than its words so that no letter's
    // edge is cut: Qt 6.4's renderer keeps every batch it has drawn with its buffers at the largest
    // they have held, and a page's help texts merged into one batch twice the size of any other
    // grew one more of those buffers on every visit.
    Item {
        width: body.width
        height: help.height
        visible: body.words.help !== undefined
        Item {
            x: -4
            y: -4
            width: parent.width + 8
            height: parent.height + 8
            clip: true
            Text {
                id: help
                x: 4
                y: 4
                width: body.width
                text: body.words.help || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.c("#5b6670")
            }
        }
    }
    Loader {
        id: control
        sourceComponent: body.def.type === "number" && body.def.unit === "" ? body.page.entryControl
                       : body.def.type === "text" ? body.page.entryControl
                       : body.def.type === "number" ? body.page.numberControl
                       : body.def.type === "choice" ? body.page.choiceControl
                       : body.def.type === "bool" ? body.page.boolControl
                       : null
        visible: item !== null
        Binding { target: control.item; property: "def"; value: body.def; when: control.item !== null }
        Binding { target: control.item; property: "value"; value: body.value; when: control.item !== null }
        Binding { target: control.item; property: "body"; value: body; when: control.item !== null }
    }
    Text {
        objectName: "refusal"
        width: body.width
        visible: body.refusal !== ""
        text: body.refusal
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: Theme.c("#d92d20")
    }
}
