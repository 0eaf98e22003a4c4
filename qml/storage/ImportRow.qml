import QtQuick
import Navorin

// One line of the import panel: a tick box, the kind's icon when there is one, the item's name
// from the file (always plain text) and its detail.
Item {
    id: row
    required property var page
    property string key: ""
    property string title: ""
    property string detail: ""
    property string icon: ""
    width: parent ? parent.width : 0
    height: Math.max(48, texts.height + 12)
    opacity: enabled ? 1 : 0.5
    TickBox {
        id: box
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        ticked: row.enabled && row.page.importChosenSet[row.key] === true
    }
    Image {
        id: picture
        visible: row.icon !== ""
        x: box.x + box.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32; height: 32
        sourceSize.width: 64; sourceSize.height: 64
        source: row.icon
    }
    Column {
        id: texts
        x: (row.icon !== "" ? picture.x + picture.width : box.x + box.width) + 12
        width: row.width - x
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            font.pixelSize: 16
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Text {
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            textFormat: Text.PlainText
        }
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: if (row.enabled) row.page.importFlip(row.key) }
}
