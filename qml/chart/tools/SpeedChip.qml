import QtQuick
import Navorin

// The boat's speed in the user's unit; a tap opens the speed dialog.
Rectangle {
    id: chip

    required property Item view
    readonly property var window: view.window
    readonly property var unit: window && window.speedU ? window.speedU : ({ factor: 1, symbol: "kn" })
    // Hidden (a boat at rest), its number is not laid out again at every report; shown, the
    // figure changes only when its tenth does, not at each report of a speed that wavers.
    readonly property string figure: visible && window && typeof window.shownSpeed === "number" && isFinite(window.shownSpeed)
                                     ? (window.shownSpeed * unit.factor).toFixed(1) : ""
    property alias number: number
    property alias unitText: unitText

    visible: !!view.active && !!(window && window.speedShown) && view.showSpeed !== false
    width: row.width + 28
    height: 56
    radius: 12
    color: Theme.c("#ffffff")
    border.width: 1
    border.color: Theme.c("#33000000")

    Row {
        id: row
        anchors.centerIn: parent
        height: number.height
        spacing: 6
        Text {
            id: number
            anchors.verticalCenter: parent.verticalCenter
            text: chip.figure
            font.pixelSize: 30
            font.bold: true
            color: Theme.c("#1b1f24")
            textFormat: Text.PlainText
        }
        Text {
            id: unitText
            anchors.baseline: number.baseline
            text: chip.unit.symbol
            font.pixelSize: 15
            color: Theme.c("#5b6670")
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onClicked: if (chip.window) chip.window.speedDialogOpen = true
        onWheel: (wheel) => wheel.accepted = true
    }
}
