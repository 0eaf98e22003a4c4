import QtQuick
import Navorin

// The box form the explanation panel's own sections share: a column inside with 10 px margins,
// as tall as its content + 20.
Rectangle {
    id: box
    default property alias content: column.data
    property alias spacing: column.spacing
    width: parent ? parent.width : 0
    height: visible ? column.implicitHeight + 20 : 0
    radius: 8
    color: Theme.c("#eef3f8")
    Column {
        id: column
        x: 10; y: 10
        width: box.width - 20
        spacing: 6
    }
}
