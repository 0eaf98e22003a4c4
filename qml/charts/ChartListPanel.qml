import QtQuick
import Navorin

// The chart manager's list: the state of the charts on the device, the legend of the outlines,
// the area's charts by purpose and the removal of the area's charts. A panel at the right in
// landscape, a sheet over the lower half in portrait. Everything in it is the core's.
Rectangle {
    id: panel
    required property var manager
    readonly property var m: manager
    readonly property var cs: m.cs

    visible: m.opened && m.listOpen
    width: m.panelWidth
    height: m.panelHeight
    x: m.sideList ? m.width - width : 0
    y: m.sideList ? 0 : m.height - height
    radius: m.sideList ? 0 : 12
    color: m.panelColour

    // Taps, drags and wheel turns over the panel stay off the map.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (w) => w.accepted = true
    }

    Column {
        id: header
        x: 16; y: 16
        width: panel.width - 32
        spacing: 10
        Text {
            text: "Charts"
            font.pixelSize: 22
            font.bold: true
            color: panel.m.textColour
            textFormat: Text.PlainText
        }
        Item {
            id: statusRow
            width: parent.width
            height: Math.max(checkButton.height, statusLine.implicitHeight)
            Rectangle {
                id: dot
                objectName: "light"
                readonly property string status: String(panel.cs.indicator)
                width: 14; height: 14; radius: 7
                anchors.verticalCenter: parent.verticalCenter
                color: panel.m.indicatorColour(panel.cs.indicator)
            }
            Text {
                id: statusLine
                x: dot.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: checkButton.x - 8 - x
                text: panel.cs.indicator_text ? String(panel.cs.indicator_text) : ""
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: panel.m.textColour
                textFormat: Text.PlainText
            }
            PanelButton {
                id: checkButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Check now"
                enabled: panel.m.canChange
                onClicked: panel.m.core.chartsRefresh()
            }
        }
        PanelButton {
            id: updateAllButton
            width: parent.width
            visible: panel.cs.action === "update" && !panel.m.busy
            enabled: !panel.m.readOnly
            text: "Update all charts"
            onClicked: panel.m.core.chartsUpdateAll()
        }
        Row {
            spacing: 16
            Repeater {
                model: [{ text: "On this device", installed: true }, { text: "Not downloaded", installed: false }]
                Row {
                    spacing: 6
                    required property var modelData
                    Rectangle {
                        width: 18; height: 12
                        border.width: 2
                        border.color: modelData.installed ? panel.m.installedColour : panel.m.unavailableColour
                        color: modelData.installed ? "transparent"
                                                   : Qt.rgba(panel.m.unavailableColour.r, panel.m.unavailableColour.g, panel.m.unavailableColour.b, 0.3)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: modelData.text
                        font.pixelSize: 13
                        color: panel.m.dimTextColour
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: panel.m.lineColour }
    }

    Flickable {
        id: list
        x: 16
        y: header.y + header.height + 4
        width: panel.width - 32
        height: footer.y - 16 - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: rows.implicitHeight
        Column {
            id: rows
            width: list.width
            spacing: 12
            Text {
                id: emptyText
                visible: !panel.cs.groups || panel.cs.groups.length === 0
                width: parent.width
                text: "No charts here. NOAA charts cover US waters."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: panel.m.dimTextColour
                textFormat: Text.PlainText
            }
            Repeater {
                id: groupRepeater
                model: panel.cs.groups ? panel.cs.groups : []
                Column {
                    id: group
                    required property var modelData
                    width: rows.width
                    spacing: 6
                    Text {
                        objectName: "groupHeading"
                        text: String(group.modelData.purpose)
                        font.pixelSize: 13
                        font.bold: true
                        font.capitalization: Font.AllUppercase
                        color: panel.m.dimTextColour
                        textFormat: Text.PlainText
                    }
                    Repeater {
                        model: group.modelData.entries ? group.modelData.entries : []
                        Item {
                            id: entry
                            objectName: "entryRow"
                            required property var modelData
                            width: group.width
                            height: 44
                            readonly property alias titleText: title.text
                            readonly property alias detailText: detail.text
                            readonly property alias statusWord: status
                            Text {
                                id: status
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: panel.m.statusText(entry.modelData.status)
                                color: panel.m.statusColour(entry.modelData.status)
                                font.pixelSize: 13
                                font.bold: entry.modelData.status !== "missing"
                                textFormat: Text.PlainText
                            }
                            Column {
                                anchors.left: parent.left
                                anchors.right: status.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    id: title
                                    width: parent.width
                                    text: String(entry.modelData.title)
                                    property string holds: "name"
                                    elide: Text.ElideRight
                                    font.pixelSize: 15
                                    color: panel.m.textColour
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    id: detail
                                    text: panel.m.chartsText(entry.modelData.charts)
                                          + (entry.modelData.get_size > 0 ? " · " + panel.m.sizeText(entry.modelData.get_size) : "")
                                    font.pixelSize: 12
                                    color: panel.m.dimTextColour
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: footer
        x: 16
        width: panel.width - 32
        y: panel.height - 16 - height
        spacing: 8
        readonly property int removeCount: Number(panel.cs.remove_count) || 0
        Rectangle { width: parent.width; height: 1; color: panel.m.lineColour }
        PanelButton {
            id: removeButton
            visible: !panel.m.confirmRemove
            width: parent.width
            danger: true
            enabled: panel.m.canChange && footer.removeCount > 0
            text: footer.removeCount > 0 ? "Remove " + panel.m.chartsText(footer.removeCount) + " here (" + panel.m.sizeText(panel.cs.remove_size) + ")"
                                         : "No charts here to remove"
            onClicked: panel.m.confirmRemove = true
        }
        Column {
            id: question
            visible: panel.m.confirmRemove
            width: parent.width
            spacing: 8
            Text {
                id: questionText
                width: parent.width
                text: "Remove " + panel.m.chartsText(footer.removeCount) + " from this device? They can be downloaded again later."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: panel.m.textColour
                textFormat: Text.PlainText
            }
            Row {
                spacing: 8
                PanelButton {
                    id: cancelButton
                    text: "Cancel"
                    onClicked: panel.m.confirmRemove = false
                }
                PanelButton {
                    id: confirmButton
                    text: "Remove"
                    primary: true
                    danger: true
                    onClicked: {
                        panel.m.confirmRemove = false
                        panel.m.sendArea()
                        panel.m.core.chartsRemoveArea()
                    }
                }
            }
        }
        Text {
            id: totals
            width: parent.width
            text: panel.m.chartsText(Number(panel.cs.installed_count) || 0) + " on this device, " + panel.m.sizeText(panel.chartsBytes)
            elide: Text.ElideRight
            font.pixelSize: 13
            color: panel.m.dimTextColour
            textFormat: Text.PlainText
        }
    }

    // The charts' room on the device as the Storage page counts it: the cells and the chart set
    // the map draws from them (more than the cells alone), the catalogue and any part-downloads.
    property var use: ({})
    readonly property real chartsBytes: typeof use.charts === "number" && use.charts >= 0 ? use.charts
                                                                                         : Number(cs.installed_size) || 0
    readonly property string useKey: visible ? cs.installed_size + "/" + cs.chartset + "/" + (cs.job ? "job" : "") : ""
    // Counted off the window's thread where the bridge can (years of saved files take a while).
    onUseKeyChanged: {
        if (!visible || !m.core) return
        if (m.core.countDiskUse) m.core.countDiskUse()
        else if (m.core.diskUse) use = m.core.diskUse()
    }
    Connections {
        target: panel.m.core
        ignoreUnknownSignals: true
        function onDiskUseCounted(counted) { if (panel.visible) panel.use = counted }
    }

    property alias statusLine: statusLine
    property alias dot: dot
    property alias checkButton: checkButton
    property alias updateAllButton: updateAllButton
    property alias list: list
    property alias rows: rows
    property alias emptyText: emptyText
    property alias removeButton: removeButton
    property alias questionText: questionText
    property alias cancelButton: cancelButton
    property alias confirmButton: confirmButton
    property alias totals: totals
}
