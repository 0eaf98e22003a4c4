import QtQuick
import Navorin

// The Storage page's section list on the left, with the space used and free at its foot.
Rectangle {
    id: list
    required property var page
    width: Math.min(220, page.width * 0.3)
    height: page.height
    color: Theme.c("#e9edf0")
    property alias useColumn: useColumn
    property alias rows: rows

    Column {
        id: sectionsColumn
        y: 12
        width: parent.width
        Text {
            x: 16
            text: "Storage"
            font.pixelSize: 22
            font.bold: true
            color: Theme.c("#1b1f24")
        }
        Item { width: 1; height: 8 }
        Repeater {
            id: rows
            model: list.page.sections
            Rectangle {
                id: sectionRow
                required property var modelData
                readonly property bool current: list.page.section === modelData.id
                width: list.width
                height: 56
                color: current ? Theme.c("#ffffff") : "transparent"
                Text {
                    x: 16
                    width: count.visible ? count.x - 8 - x : parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    text: sectionRow.modelData.title
                    elide: Text.ElideRight
                    font.pixelSize: 17
                    font.bold: sectionRow.current
                    color: Theme.c("#1b1f24")
                }
                Text {
                    id: count
                    visible: sectionRow.modelData.count > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(sectionRow.modelData.count)
                    font.pixelSize: 15
                    color: Theme.c("#5b6670")
                }
                TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: list.page.section = sectionRow.modelData.id }
            }
        }
    }
    Column {
        id: useColumn
        x: 16
        width: list.width - 32
        y: list.height - height - 16
        spacing: 6
        // Hidden rather than over the sections on a short page.
        visible: sectionsColumn.y + sectionsColumn.height + 8 <= list.height - height - 16
        Text {
            text: "On this device"
            font.pixelSize: 14
            font.bold: true
            color: Theme.c("#5b6670")
        }
        Repeater {
            model: [{ label: "Charts", key: "charts" }, { label: "Saved", key: "saved" },
                    { label: "Weather", key: "weather" }, { label: "Free", key: "free" }]
            Item {
                id: useLine
                required property var modelData
                readonly property var n: list.page.use ? list.page.use[modelData.key] : undefined
                width: useColumn.width
                height: 22
                Text {
                    width: figure.x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: useLine.modelData.label
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    color: Theme.c("#1b1f24")
                }
                Text {
                    id: figure
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: typeof useLine.n === "number" && useLine.n >= 0 ? list.page.sizeText(useLine.n) : "\u2014"
                    font.pixelSize: 15
                    font.bold: true
                    color: Theme.c("#1b1f24")
                }
            }
        }
    }
}
