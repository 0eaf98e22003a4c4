import QtQuick
import QtQuick.Shapes
import QtTest
import Navorin

// A subtree with shapes that leaves the window while out of sight and comes back, as the
// chart's tools and the dashboard page do: it neither crashes the software renderer nor comes
// back with blank shapes.
TestCase {
    id: tc
    name: "ShapeRenewal"
    width: 120
    height: 120
    visible: true
    when: windowShown

    Item { id: home; anchors.fill: parent }
    Component {
        id: subtree
        Item {
            property bool seen: true
            property alias renewal: renewal
            parent: seen ? home : null
            width: 100
            height: 100
            ShapeRenewal { id: renewal }
            Repeater {
                model: 3
                Shape {
                    width: 100
                    height: 100
                    ShapePath {
                        strokeColor: "#ff0000"
                        strokeWidth: 6
                        startX: 0; startY: 50
                        PathLine { x: 100; y: 50 }
                    }
                    ShapePath {
                        strokeColor: "#0000ff"
                        strokeWidth: 6
                        startX: 50; startY: 0
                        PathLine { x: 50; y: 30 }
                    }
                    // A child item goes out and back with the shape's list.
                    Rectangle { x: 80; y: 80; width: 10; height: 10; color: "#00ff00" }
                }
            }
        }
    }

    function test_comesBackWhole() {
        var sub = createTemporaryObject(subtree, tc)
        waitForRendering(tc)
        for (var i = 0; i < 200; ++i) {
            sub.seen = false
            waitForRendering(tc)
            sub.seen = true
            waitForRendering(tc)
        }
        compare(sub.renewal.renewals, 3)
        var img = grabImage(tc)
        verify(img.pixel(20, 50) === Qt.color("#ff0000") || String(img.pixel(20, 50)) === "#ff0000", "red line: " + img.pixel(20, 50))
        compare(String(img.pixel(50, 10)), "#0000ff")
        compare(String(img.pixel(85, 85)), "#00ff00")
        // Each shape holds its own two paths and at most the one spare.
        var shape = sub.children[2]
        verify(shape.data.length <= 4, "paths and spare: " + shape.data.length)
    }
}
