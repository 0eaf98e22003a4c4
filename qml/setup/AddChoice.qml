import QtQuick
import Navorin

// A large choice card: a title and what it is, or, greyed, why it can't be had.
Rectangle {
    id: choice
    property string title: ""
    property string detail: ""
    property bool ok: true
    property string why: ""
    signal chosen()
    radius: 10
    color: Theme.c("#f1f4f6")
    opacity: ok ? 1 : 0.6
    height: words.height + 24
    Column {
        id: words
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text { text: choice.title; textFormat: Text.PlainText; font.pixelSize: 18; font.bold: true; color: Theme.c("#1b1f24") }
        Text {
            objectName: "line"
            width: parent.width
            text: choice.ok ? choice.detail : choice.why
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: choice.ok ? Theme.c("#5b6670") : Theme.c("#9a3412")
            // An empty line still takes its height.
            height: Math.max(implicitHeight, fontMetrics.height)
            FontMetrics { id: fontMetrics; font.pixelSize: 15 }
        }
    }
    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: if (choice.ok) choice.chosen() }
}
