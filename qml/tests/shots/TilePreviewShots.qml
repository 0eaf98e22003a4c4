import QtQuick
import QtQuick.Window
import QtTest
import Navorin

// Every tile preview, day and night, on one sheet. Not part of the test run:
//   NAVORIN_SHOTS=<dir> navorin_qml_test -input qml/tests/shots/TilePreviewShots.qml
TestCase {
    id: test
    name: "TilePreviewShots"
    when: windowShown
    width: 1120
    height: 640
    readonly property var kinds: [["number", ""], ["gauge", ""], ["gauge", "half"], ["gauge", "dial"], ["gauge", "graph"], ["percent", "bar"],
        ["percent", "ring"], ["bars", "vertical"], ["wind", "dial"], ["wind", "compass"], ["direction", "card"], ["position", "dms"],
        ["tide", "curve"], ["engine", ""], ["battery", "ring"], ["anchor", ""], ["clock", ""], ["sun", ""], ["moon", ""], ["sunpath", ""],
        ["daylight", ""], ["chart", ""], ["timeline", ""], ["plotter", ""], ["text", ""], ["image", ""], ["tidetimes", ""], ["current", ""],
        ["tidedepth", ""], ["eta", ""], ["timer", ""], ["follow", ""]]
    Component {
        id: sheetWindow
        Window {
            visible: true
            width: 1120
            height: 640
            property alias sheet: sheet
            property alias palette: sheet.palette
        Rectangle {
            id: sheet
            property string palette: "day"
            width: 1120
            height: 640
            color: Theme.at("#e6eaee", palette, false)
            Flow {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                Repeater {
                    model: test.kinds
                    TilePreview { width: 130; height: 100; type: modelData[0]; shape: modelData[1]; palette: sheet.palette }
                }
            }
        }
        }
    }
    function test_sheet_data() { return [{ tag: "day" }, { tag: "night" }] }
    function test_sheet(row) {
        if (shotsDir === "") skip("NAVORIN_SHOTS is not set")
        Theme.styles = testChartStyles
        var w = createTemporaryObject(sheetWindow, test, { palette: row.tag })
        wait(500)
        var s = w.sheet
        waitForRendering(s)
        grabImage(s).save(shotsDir + "/previews-" + row.tag + ".png")
    }
}
