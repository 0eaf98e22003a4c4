import QtQuick
import QtTest
import Navorin
import NavorinTest

// The picture chooser over a scripted bridge: the places list, which files it offers, and that
// each choice waits for the core's report of its own request, so choosing the file stored last
// once more still ends in `chosen`, and an earlier choice's late report is ignored.
Item {
    id: stage
    width: 1024
    height: 700

    ScriptedFeed { id: feed }
    Component { id: appComponent; QtObject { property var core: feed.bridge; property bool fileDialogs: false } }
    Component { id: pickerComponent; PicturePicker {} }
    SignalSpy { id: spy; signalName: "chosen" }

TestCase {
    id: test
    name: "BoatTilesPicker"
    when: windowShown

    function state(parts) {
        var doc = { settings: { ready: true, values: {} } }
        for (var k in parts) doc[k] = parts[k]
        feed.setState(JSON.stringify(doc))
        feed.poll()
    }
    function lastSent(cmd) { var l = feed.sent(cmd); return l.length ? l[l.length - 1] : null }
    function make(appProps) {
        feed.clearCommands()
        state({ places: {}, picture_added: {} })
        var app = createTemporaryObject(appComponent, stage, appProps || {})
        var p = createTemporaryObject(pickerComponent, stage, { app: app })
        verify(p)
        spy.clear()
        spy.target = p
        return p
    }
    function listing(extra) {
        var r = { places: [{ id: "device", kind: "device", label: "" }, { id: "usb1", kind: "usb", label: "SPARE" }],
                  open: "usb1", path: "/media/usb1/Photos/2025", folder: "Photos/2025", folders: ["Old"],
                  files: [{ name: "boat.JPEG", path: "/media/usb1/Photos/2025/boat.JPEG", size_bytes: 10, modified_unix: 2 },
                          { name: "chart.png", path: "/media/usb1/Photos/2025/chart.png", size_bytes: 10, modified_unix: 1 },
                          { name: "route.gpx", path: "/media/usb1/Photos/2025/route.gpx", size_bytes: 10, modified_unix: 1 },
                          { name: "notes.tldash", path: "/media/usb1/Photos/2025/notes.tldash", size_bytes: 10, modified_unix: 1 }],
                  busy: false, read_only: true, error: null }
        for (var k in extra) r[k] = extra[k]
        return r
    }
    function tap(p, item) {
        // Rows and flows place their children at the next polish.
        for (var it = item.parent; it && it !== p; it = it.parent) waitForItemPolished(it)
        var q = item.mapToItem(p, item.width / 2, item.height / 2)
        mouseClick(p, q.x, q.y)
    }

    function test_names() {
        var p = make()
        compare(p.placeName({ kind: "usb", label: "" }), "USB drive")
        compare(p.placeName({ kind: "sd", label: "CAM" }), "SD card CAM")
        compare(p.placeName({ kind: "device", label: "x" }), "This device")
        compare(p.placeName({ kind: "usb", label: "SPARE" }), "USB drive SPARE")
        compare(p.fileUrl("/media/usb/boat.jpg"), "file:///media/usb/boat.jpg")
        compare(p.fileUrl("C:\\Pictures\\boat.jpg"), "file:///C:/Pictures/boat.jpg")
        compare(p.fileUrl("/media/a #1/50%?.png"), "file:///media/a%20%231/50%25%3F.png")
    }

    function test_list() {
        var p = make()
        p.pick()
        verify(p.visible)
        compare(lastSent("places_watch").on, true)
        compare(findChild(p, "card").width, 640)
        state({ places: listing({}), picture_added: {} })
        compare(p.pictureFiles.map(function (f) { return f.name }), ["boat.JPEG", "chart.png"])
        compare(findChild(p, "location").text, "USB drive SPARE / Photos / 2025")
        verify(findChild(p, "upButton").visible)
        tap(p, findChild(p, "upButton"))
        compare(lastSent("place_folder").into, "..")
        tap(p, findChild(p, "folder_Old"))
        compare(lastSent("place_folder").into, "Old")
        tap(p, findChild(p, "place_device"))
        compare(lastSent("place_open").id, "device")
        state({ places: listing({ files: [], folder: "", path: "/media/usb1" }), picture_added: {} })
        verify(findChild(p, "emptyNote").visible)
        verify(!findChild(p, "upButton").visible)
        compare(findChild(p, "location").text, "USB drive SPARE")
        tap(p, findChild(p, "foot"))
        verify(!p.visible)
        compare(lastSent("places_watch").on, false)
        compare(feed.sent("picture_add").length, 0)
        compare(spy.count, 0)
    }

    // The fault: the same file chosen twice. Without a request number the core's second report
    // equals the first, the bridge announces nothing, and the chooser would wait for ever.
    function test_sameFileTwice() {
        var p = make()
        var path = "/media/usb1/Photos/2025/chart.png"
        p.pick()
        state({ places: listing({}), picture_added: {} })
        tap(p, findChild(p, "picture_chart.png"))
        verify(!p.visible)
        var first = lastSent("picture_add")
        compare(first.path, path)
        verify(first.request > 0)
        // The list closing changes the places record; an old report of this path must not count.
        state({ places: {}, picture_added: { from: path, name: "old.png", request: first.request - 1 } })
        compare(spy.count, 0)
        state({ places: {}, picture_added: { from: path, name: "abc.png", request: first.request } })
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "abc.png")
        // Again, the same file: a new request number, and its own report.
        p.pick()
        state({ places: listing({}), picture_added: { from: path, name: "abc.png", request: first.request } })
        compare(spy.count, 1)
        tap(p, findChild(p, "picture_chart.png"))
        var second = lastSent("picture_add")
        verify(second.request > first.request)
        state({ places: {}, picture_added: { from: path, name: "abc.png", request: first.request } })
        compare(spy.count, 1)
        state({ places: {}, picture_added: { from: path, name: "abc.png", request: second.request } })
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], "abc.png")
    }

    function test_pickForgetsAnEarlierChoice() {
        var p = make()
        p.pick()
        state({ places: listing({}), picture_added: {} })
        tap(p, findChild(p, "picture_boat.JPEG"))
        var asked = lastSent("picture_add")
        p.pick()
        state({ places: listing({}), picture_added: { from: asked.path, name: "late.jpg", request: asked.request } })
        compare(spy.count, 0)
        compare(p.waitingFor, "")
    }

    function test_systemDialog() {
        var p = make({ fileDialogs: true })
        p.pickerSource = Qt.resolvedUrl("StorageTestPicker.qml")
        tryVerify(function () { return p.dialog !== null })
        verify(p.dialog.pictures)
        p.pick()
        verify(!p.visible)
        compare(p.dialog.asked.what, "open")
        compare(p.dialog.asked.folder, String(feed.bridge.transferFolder()))
        p.dialog.openChosen("file:///media/usb/Boat%201.png")
        var asked = lastSent("picture_add")
        compare(asked.path, "/media/usb/Boat 1.png")
        state({ picture_added: { from: "/media/usb/Boat 1.png", name: "b.png", request: asked.request } })
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "b.png")
    }
}
}
