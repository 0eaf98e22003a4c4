import QtQuick
import QtTest
import Navorin

// The picture frame's framing numbers over a real 800 × 600 picture, its wheel and drag, and
// the picture tile's placeholder and caption.
Item {
    id: stage
    width: 1700
    height: 1000

    // The picture the tests frame: drawn here and saved once.
    Rectangle {
        id: art
        width: 800
        height: 600
        gradient: Gradient {
            GradientStop { position: 0; color: "#1d4ed8" }
            GradientStop { position: 1; color: "#facc15" }
        }
    }
    property string picturePath: ""

    Component { id: frameComponent; PictureFrame { width: 400; height: 300 } }
    Component { id: tileComponent; ImageTile { width: 300; height: 200 } }
    SignalSpy { id: spy; signalName: "moved" }

TestCase {
    id: test
    name: "BoatTilesPicture"
    when: windowShown

    function initTestCase() {
        var done = false
        var path = "/tmp/navorin-tiles-picture-" + Date.now() + ".png"
        art.grabToImage(function (r) { done = r.saveToFile(path) })
        tryVerify(function () { return done }, 5000)
        stage.picturePath = path
        art.visible = false
    }

    function frame(props) {
        var p = props || {}
        p.source = "file://" + stage.picturePath
        var f = createTemporaryObject(frameComponent, stage, p)
        tryCompare(f, "status", Image.Ready, 5000)
        spy.clear()
        spy.target = f
        return f
    }

    function test_framing() {
        var f = frame({})
        compare(f.loadSide, 800)
        compare(f.iw, 800)
        compare(f.cover, 0.5)
        compare(f.minZoom, 1)
        f.zoom = 0
        compare(f.sz, 1)
        // A wide frame: the picture fits its width at zoom 1, its height is clamped.
        f.width = 1600
        f.height = 900
        tryCompare(f, "status", Image.Ready, 5000)
        compare(f.loadSide, 3000)
        compare(f.cover, 2)
        compare(f.minZoom, 0.75)
        f.zoom = 1
        f.px = 0
        f.py = 0
        compare(f.cx, 0.5)
        compare(f.cy, 0.375)
        compare(findChild(f, "picture").y, 0)
        f.zoom = 0.5
        compare(f.sz, 0.75)
        compare(f.cy, 0.5)
        f.zoom = 7
        compare(f.sz, 5)
        f.zoom = NaN
        compare(f.sz, 1)
        f.width = 333.3
        f.height = 200
        compare(Math.trunc(f.loadSide), 666)
    }

    function test_wheel() {
        var f = frame({ interactive: true })
        mouseWheel(f, 200, 150, 0, 120)
        fuzzyCompare(f.sz, 1.15, 1e-9)
        mouseWheel(f, 200, 150, 0, 120)
        mouseWheel(f, 200, 150, 0, 120)
        compare(spy.count, 0)
        tryCompare(spy, "count", 1, 3000)
        fuzzyCompare(spy.signalArguments[0][0], Math.pow(1.15, 3), 1e-9)
        compare(spy.signalArguments[0][1], 0.5)
        // The host didn't bind the numbers back: the frame shows its inputs again.
        compare(f.sz, 1)
    }

    function test_drag() {
        var f = frame({ interactive: true, zoom: 4 })
        // The drag counts from the press, not from where it passed the platform's threshold:
        // 100 px of finger move the picture 100 px.
        mousePress(f, 150, 150)
        mouseMove(f, 170, 150)
        verify(f.handling)
        mouseMove(f, 250, 150)
        mouseRelease(f, 250, 150)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 4)
        fuzzyCompare(spy.signalArguments[0][1], 0.4375, 1e-9)
        compare(spy.signalArguments[0][2], 0.5)
        // Not interactive: nothing moves and nothing is told.
        f.interactive = false
        mouseDrag(f, 150, 150, 100, 0)
        mouseWheel(f, 200, 150, 0, 120)
        compare(f.handling, false)
        compare(spy.count, 1)
    }

    function test_tile() {
        var t = createTemporaryObject(tileComponent, stage, { caption: "Our boat" })
        compare(findChild(t, "placeholder").text, "No picture yet")
        verify(findChild(t, "placeholder").visible)
        verify(findChild(t, "captionBar").visible)
        compare(findChild(t, "captionText").font.pixelSize, 16)
        t.height = 100
        compare(findChild(t, "captionText").font.pixelSize, 12)
        t.height = 400
        compare(findChild(t, "captionText").font.pixelSize, 20)
        t.radius = 10
        compare(findChild(t, "inside").corner, 9)
        t.radius = 1
        t.border.width = 3
        compare(findChild(t, "inside").corner, 0)
        compare(findChild(t, "inside").x, 3)
        t.source = "file:///nonexistent/nothing.png"
        tryCompare(findChild(t, "placeholder"), "text", "The picture can't be shown", 3000)
        t.source = "file://" + stage.picturePath
        tryCompare(findChild(t, "picture"), "status", Image.Ready, 3000)
        verify(!findChild(t, "placeholder").visible)
        var pf = findChild(t, "picture")
        compare(pf.sz, pf.minZoom)  // zoom 0: the whole picture
        verify(pf.minZoom < 1)
    }

    function test_tileMoved() {
        var t = createTemporaryObject(tileComponent, stage, { source: "file://" + stage.picturePath, interactive: true, zoom: 2 })
        tryCompare(findChild(t, "picture"), "status", Image.Ready, 3000)
        spy.clear()
        spy.target = t
        mousePress(t, 100, 100)
        mouseMove(t, 120, 100)
        mouseMove(t, 140, 100)
        mouseMove(t, 160, 100)
        mouseRelease(t, 160, 100)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 2)
        verify(spy.signalArguments[0][1] < 0.5)
    }
}
}
