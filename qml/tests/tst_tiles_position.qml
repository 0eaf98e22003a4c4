import QtQuick
import QtTest
import Navorin

// The position tile: each line as large as its half allows, aligned, greyed when stale.
Item {
    id: top
    width: 800
    height: 600

    Component { id: tileComponent; PositionTile { name: "Position"; latText: "47°40.912′ N"; lonText: "122°24.518′ W" } }

TestCase {
    id: test
    name: "PositionTile"
    when: windowShown

    function make(props) {
        var t = createTemporaryObject(tileComponent, top, props)
        verify(t)
        return t
    }
    function fits(line) { return line.contentWidth <= line.width + 0.5 && line.contentHeight <= line.height + 0.5 }

    function test_sizes() {
        var wide = make({ width: 700, height: 120 })
        compare(wide.latLine.fontInfo.pixelSize, wide.lonLine.fontInfo.pixelSize, "a low tile: both limited by the height")
        verify(fits(wide.latLine) && fits(wide.lonLine))
        var tall = make({ width: 180, height: 300 })
        verify(tall.lonLine.fontInfo.pixelSize < tall.latLine.fontInfo.pixelSize, "the longitude's extra digit makes it smaller")
        verify(fits(tall.latLine) && fits(tall.lonLine))
        var huge = make({ width: 2000, height: 600, latText: "--", lonText: "--" })
        compare(huge.latLine.fontInfo.pixelSize, 72)
        var tiny = make({ width: 40, height: 40 })
        compare(tiny.latLine.fontInfo.pixelSize, 10)
    }

    function test_alignAndStale() {
        var t = make({ width: 400, height: 200, valueAlign: "left" })
        compare(t.latLine.horizontalAlignment, Text.AlignLeft)
        t.valueAlign = "right"
        compare(t.lonLine.horizontalAlignment, Text.AlignRight)
        t.valueAlign = "centre"
        compare(t.lonLine.horizontalAlignment, Text.AlignHCenter)
        compare(String(t.latLine.color), "#1b1f24")
        t.stale = true
        compare(String(t.latLine.color), "#9aa3ab")
        compare(String(t.lonLine.color), "#9aa3ab")
        compare(String(t.label.color), "#5b6670", "the name keeps its colour")
        verify(!t.label.font.bold)
        compare(t.label.font.pixelSize, 20)
        t.layout = "far"
        verify(t.label.font.bold)
        compare(String(t.label.color), "#1b1f24")
        compare(t.label.font.pixelSize, 28)
        t.name = ""
        verify(t.label.height > 0, "an empty name still takes its line")
    }
}
}
