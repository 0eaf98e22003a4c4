import QtQuick
import QtTest
import Navorin
TestCase {
    name: "Smoke"
    when: windowShown
    width: 400; height: 400
    function test_make_data() { return ["BarsTile","GraphTile","GaugeTile","PositionTile","WindTile","DirectionTile","CompassTile"].map(function(n){return {tag:n}}) }
    function test_make(row) {
        var c = Qt.createComponent("qrc:/qt/qml/Navorin/tiles/" + row.tag + ".qml")
        if (c.status !== Component.Ready) fail(c.errorString())
        var o = createTemporaryObject(c, this, {width: 300, height: 200})
        verify(o)
        wait(50)
    }
}
