import QtQuick
import Navorin
import "../js/StorageRows.js" as Rows

// A tick box for a whole list, with its words: a tap ticks every key, or none when all were.
Item {
    id: all
    property string text: ""
    property var keys: []
    // The ticked keys as a set (Rows.keySet): the page keeps one already; or every key ticked.
    property var tickedSet: ({})
    property bool tickedAll: false
    property bool onRight: false
    readonly property int count: tickedAll ? keys.length : Rows.countIn(keys, tickedSet)
    signal toggled(var keys)

    width: parent ? parent.width : 0
    height: 48
    enabled: keys.length > 0
    opacity: enabled ? 1 : 0.5
    TickBox {
        id: box
        x: all.onRight ? all.width - 26 - 14 : 12
        anchors.verticalCenter: parent.verticalCenter
        enabled: true
        ticked: all.keys.length > 0 && all.count === all.keys.length
        partly: all.count > 0
    }
    Text {
        x: all.onRight ? 12 : 50
        width: all.width - 26 - 38
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: all.onRight ? Text.AlignRight : Text.AlignLeft
        text: all.text
        elide: Text.ElideRight
        font.pixelSize: 16
        color: Theme.c("#1b1f24")
        textFormat: Text.PlainText
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: all.tap()
    }
    // Every key, or none when all were (the list of keys itself: the page knows it so).
    function tap() { toggled(box.ticked ? [] : all.keys) }
}
