import QtQuick
import Navorin

// The system's own keyboard for touch screens: it types into the field it is given.
Rectangle {
    id: keyboard
    property var target: null
    property string mode: "letters"
    property int shift: 0
    readonly property bool upper: shift > 0
    readonly property real keyGap: 6
    readonly property real keyWidth: (width - 2 * 8 - 9 * keyGap) / 10
    readonly property real keyHeight: Math.min(58, Math.max(44, keyWidth * 0.85))
    signal hideAsked()

    readonly property var layouts: ({
        letters: [
            "qwertyuiop".split(""),
            "asdfghjkl".split(""),
            [{ label: "⇧", action: "shift", w: 1.5 }].concat("zxcvbnm".split("")).concat([{ label: "⌫", action: "back", w: 1.5 }]),
            [{ label: "123", action: "numbers", w: 1.5 }, { label: "," }, { label: "space", type: " ", w: 3.5 }, { label: "." },
             { label: "Hide", action: "hide", w: 1.5 }, { label: "Done", action: "done", w: 1.5 }]
        ],
        numbers: [
            "1234567890".split(""),
            ["-", "/", ":", ";", "(", ")", "$", "&", "@", "\""],
            [{ label: "#+=", action: "symbols", w: 1.5 }, ".", ",", "?", "!", "'", { label: "⌫", action: "back", w: 1.5 }],
            [{ label: "ABC", action: "letters", w: 1.5 }, { label: "space", type: " ", w: 4.5 }, { label: "Hide", action: "hide", w: 1.5 },
             { label: "Done", action: "done", w: 1.5 }]
        ],
        symbols: [
            ["[", "]", "{", "}", "#", "%", "^", "*", "+", "="],
            ["_", "\\", "|", "~", "<", ">", "`", "€", "£", "¥"],
            [{ label: "123", action: "numbers", w: 1.5 }, ".", ",", "?", "!", "'", { label: "⌫", action: "back", w: 1.5 }],
            [{ label: "ABC", action: "letters", w: 1.5 }, { label: "space", type: " ", w: 4.5 }, { label: "Hide", action: "hide", w: 1.5 },
             { label: "Done", action: "done", w: 1.5 }]
        ]
    })

    function units(key) { return typeof key === "string" ? 1 : (key.w || 1) }
    function keyLabel(key) {
        if (typeof key !== "string" && key.action === "done")
            return target && target.doneText ? String(target.doneText) : "Done"
        var label = typeof key === "string" ? key : key.label
        return mode === "letters" && upper && label.length === 1 ? label.toUpperCase() : label
    }
    function press(key) {
        if (!target) return
        var action = typeof key === "string" ? "" : (key.action || "")
        if (action === "shift") { shift = (shift + 1) % 3; return }
        if (action === "letters" || action === "numbers" || action === "symbols") { mode = action; return }
        if (action === "hide") { hideAsked(); return }
        if (action === "done") {
            if (target.accepted) target.accepted()
            target.focus = false
            return
        }
        if (action === "back") {
            if (target.selectedText && target.selectedText.length > 0) target.remove(target.selectionStart, target.selectionEnd)
            else if (target.cursorPosition > 0) target.remove(target.cursorPosition - 1, target.cursorPosition)
            return
        }
        var text = typeof key === "string" ? key : key.type !== undefined ? key.type : key.label
        if (mode === "letters" && upper) text = text.toUpperCase()
        if (target.selectedText && target.selectedText.length > 0) target.remove(target.selectionStart, target.selectionEnd)
        target.insert(target.cursorPosition, text)
        if (shift === 1) shift = 0
    }
    onTargetChanged: { mode = "letters"; shift = 0 }

    // The keys are made the first time the keyboard shows: most runs never show it, and the
    // window's start doesn't wait for them.
    property bool keysMade: visible
    onVisibleChanged: if (visible) keysMade = true

    // The height of the rows, made or not yet.
    readonly property int rowCount: layouts[mode].length
    height: rowCount * keyHeight + (rowCount - 1) * keyGap + 16
    color: Theme.c("#d3d9de")
    MouseArea { anchors.fill: parent }

    Column {
        id: keys
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        anchors.margins: 8
        spacing: keyboard.keyGap
        Repeater {
            model: keyboard.keysMade ? keyboard.layouts[keyboard.mode] : []
            delegate: Item {
                id: row
                required property var modelData
                readonly property real rowUnits: modelData.reduce(function (a, k) { return a + keyboard.units(k) }, 0)
                readonly property real rowWidth: rowUnits * keyboard.keyWidth + (rowUnits - 1) * keyboard.keyGap
                width: keys.width; height: keyboard.keyHeight
                Row {
                    x: Math.max(0, (keys.width - row.rowWidth) / 2)
                    spacing: keyboard.keyGap
                    Repeater {
                        model: row.modelData
                        delegate: Rectangle {
                            id: key
                            required property var modelData
                            readonly property bool special: typeof modelData !== "string" && !!modelData.action
                            readonly property bool isDone: special && modelData.action === "done"
                            readonly property bool lit: special && modelData.action === "shift" && keyboard.shift > 0
                            readonly property string label: keyboard.keyLabel(modelData)
                            width: keyboard.units(modelData) * keyboard.keyWidth + (keyboard.units(modelData) - 1) * keyboard.keyGap
                            height: keyboard.keyHeight
                            radius: 6
                            border.color: Theme.c("#33000000")
                            color: tap.pressed ? Theme.c("#9aa5ae") : lit ? Theme.keep("#ea580c") : isDone ? Theme.keep("#1d4ed8")
                                   : special ? Theme.c("#b8c1c8") : Theme.c("#ffffff")
                            Text {
                                anchors.centerIn: parent
                                width: parent.width - 8
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: key.label
                                font.pixelSize: key.label.length > 2 ? 17 : 23
                                font.bold: key.special
                                color: Theme.onFill(key.color)
                                textFormat: Text.PlainText
                            }
                            TapHandler {
                                id: tap
                                gesturePolicy: TapHandler.WithinBounds
                                onPressedChanged: if (pressed) keyboard.press(key.modelData)
                            }
                            Timer {
                                running: tap.pressed && key.special && key.modelData.action === "back"
                                interval: 450; repeat: true
                                onTriggered: { keyboard.press(key.modelData); interval = 80 }
                                onRunningChanged: if (!running) interval = 450
                            }
                        }
                    }
                }
            }
        }
    }
}
