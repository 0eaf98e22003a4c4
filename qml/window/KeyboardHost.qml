import QtQuick
import Navorin

// The on-screen keyboard and its button over the window. What is typed into, and whether the
// keyboard shows, are the window's (typingInto, keyboardShown); a field coming under the
// keyboard is scrolled into sight a moment after it shows.
QtObject {
    id: host
    required property var window
    readonly property var w: window

    property Timer reveal: Timer { interval: 150; onTriggered: host.w.revealTyping() }
    property Connections typing: Connections {
        target: host.w
        function onKeyboardShownChanged() { if (host.w.keyboardShown) host.reveal.restart() }
        function onTypingIntoChanged() { if (host.w.keyboardShown) host.reveal.restart() }
    }
    property OnScreenKeyboard keyboard: OnScreenKeyboard {
        parent: host.w.contentItem
        visible: host.w.keyboardShown
        z: 900
        target: host.w.typingInto
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        onHideAsked: { host.w.keyboardWanted = false; host.w.keyboardDismissed = host.w.typingInto }
    }
    property KeyboardButton button: KeyboardButton { app: host.w; parent: host.w.contentItem }
}
