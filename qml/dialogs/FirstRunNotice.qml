import QtQuick
import Navorin

// Told once per person before anything else: what the application is and isn't. It goes only
// when the core reports the acceptance back in the settings, never on the tap itself.
BlockingVeil {
    id: notice
    required property var app
    readonly property var core: app.core
    objectName: "firstRunNotice"
    parent: app.contentItem
    readonly property bool accepted: app.setting("app.notice_accepted") === true
    visible: !!core && core.settingsReady && !accepted
             && !app.bench && !app.scripted
    column.objectName: "noticeColumn"

    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Before you start"
        font.pixelSize: 24
        font.bold: true
        color: Theme.c("#1b1f24")
    }
    Text {
        objectName: "noticeBody"
        width: parent.width
        wrapMode: Text.WordWrap
        lineHeight: 1.25
        font.pixelSize: 17
        color: Theme.c("#1b1f24")
        textFormat: Text.PlainText
        text: "Tidelark Navorin is a navigation aid, not a certified navigation system. "
              + "Don't rely on it as your only means of navigation.\n\n"
              + "Charts can be out of date or wrong, and a GPS can fail or be off. "
              + "Keep a lookout, and check with official charts and other sources."
    }
    VeilButton {
        objectName: "acceptButton"
        anchors.right: parent.right
        text: "I understand"
        label.objectName: "acceptText"
        onClicked: notice.core.setSetting("app.notice_accepted", true)
    }
}
