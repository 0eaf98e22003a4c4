import QtQuick
import QtQuick.Window
import QtTest
import Navorin

// The on-screen keyboard's keys on a field, and its sizes.
TestCase {
    id: test
    name: "OnScreenKeyboard"
    when: windowShown
    width: 800; height: 600

    TextInput { id: field; width: 200; height: 30; property string doneText: ""; signal doneSeen() ; onAccepted: doneSeen() }
    SignalSpy { id: acceptedSpy; target: field; signalName: "accepted" }
    Component { id: keyboardComponent; OnScreenKeyboard {} }
    Window { id: shownWindow; width: 800; height: 600; visible: true }

    function make(w) {
        var k = createTemporaryObject(keyboardComponent, test, { width: w, target: field })
        verify(k)
        return k
    }
    function init() { field.text = ""; field.cursorPosition = 0; field.doneText = "" }
    function key(k, label) {
        var rows = k.layouts[k.mode]
        for (var r = 0; r < rows.length; ++r)
            for (var i = 0; i < rows[r].length; ++i) {
                var x = rows[r][i]
                if ((typeof x === "string" ? x : x.label) === label) return x
            }
        fail("no key " + label)
    }

    function test_sizes_data() {
        return [{ tag: "800 wide", w: 800, unit: 73, key: 58, height: 266 }, { tag: "400 wide", w: 400, unit: 33, key: 44, height: 210 }]
    }
    function test_sizes(row) {
        var k = make(row.w)
        compare(k.keyWidth, row.unit)
        compare(k.keyHeight, row.key)
        compare(k.height, row.height)
    }

    function keyItems(root) {
        var n = root.special !== undefined && root.label !== undefined ? 1 : 0
        for (var i = 0; i < root.children.length; ++i) n += keyItems(root.children[i])
        return n
    }
    // A keyboard never shown makes no keys, and is as high as it will be when it shows.
    function test_keysMadeWhenShown() {
        var k = createTemporaryObject(keyboardComponent, shownWindow.contentItem, { width: 800, target: field, visible: false })
        verify(k)
        compare(keyItems(k), 0)
        compare(k.height, 266)
        k.visible = true
        compare(keyItems(k), 34)
        compare(k.height, 266)
        k.visible = false
        compare(keyItems(k), 34)
    }

    function test_typing() {
        var k = make(800)
        k.press(key(k, "h")); k.press(key(k, "i"))
        compare(field.text, "hi")
        // Shift once, then a digit: the digit is typed and Shift goes off.
        k.press(key(k, "⇧"))
        compare(k.keyLabel(key(k, "q")), "Q")
        compare(k.keyLabel(key(k, "space")), "space")
        compare(k.keyLabel(key(k, ",")), ",")
        k.press(key(k, "123")); k.press(key(k, "1"))
        compare(field.text, "hi1")
        compare(k.shift, 0)
        k.press(key(k, "ABC"))
        // Locked: stays on through letters; a third press turns it off.
        k.press(key(k, "⇧")); k.press(key(k, "⇧"))
        k.press(key(k, "a")); k.press(key(k, "b"))
        compare(field.text, "hi1AB")
        compare(k.shift, 2)
        k.press(key(k, "⇧"))
        compare(k.shift, 0)
        k.press(key(k, "space"))
        compare(field.text, "hi1AB ")
    }

    function test_backspaceAndSelection() {
        var k = make(800)
        field.text = "abc"
        field.cursorPosition = 0
        k.press(key(k, "⌫"))
        compare(field.text, "abc")
        field.select(1, 3)
        k.press(key(k, "⌫"))
        compare(field.text, "a")
        field.text = "abcd"
        field.select(1, 3)
        k.press(key(k, "x"))
        compare(field.text, "axd")
        field.cursorPosition = 3
        k.press(key(k, "⌫"))
        compare(field.text, "ax")
    }

    function test_doneAndLabels() {
        var k = make(800)
        compare(k.keyLabel(key(k, "Done")), "Done")
        field.doneText = "Drop marker"
        compare(k.keyLabel(key(k, "Done")), "Drop marker")
        field.forceActiveFocus()
        acceptedSpy.clear()
        k.press(key(k, "Done"))
        compare(acceptedSpy.count, 1)
        compare(field.focus, false)
        // A new target starts on letters without Shift.
        k.mode = "symbols"; k.shift = 2
        k.target = null
        compare(k.mode, "letters")
        compare(k.shift, 0)
        // Without a target a key does nothing at all.
        k.press({ label: "⇧", action: "shift", w: 1.5 })
        compare(k.shift, 0)
    }
}
