import QtQuick
import Navorin

// A setting's row, with the panel of its sub-settings under a switch that is on.
Column {
    id: row
    required property var modelData
    required property var page
    readonly property var w: page.words[modelData.key] || ({})
    readonly property var subs: page.subsOf(modelData.key)
    readonly property bool panelShown: subs.length > 0 && page.core.settings && page.core.settings[modelData.key] === true
    visible: w.dependsOn === undefined
    width: page.contentWidth
    height: visible ? implicitHeight : 0
    spacing: 10
    SettingBody { width: row.width; def: row.modelData; page: row.page }
    Rectangle {
        objectName: "subPanel"
        visible: row.panelShown
        width: row.width
        height: visible ? subColumn.implicitHeight + 28 : 0
        radius: 10
        color: Theme.c("#e9edf0")
        Rectangle {
            x: 12
            width: 4
            height: parent.height - 24
            anchors.verticalCenter: parent.verticalCenter
            radius: 2
            color: Theme.keep("#ea580c")
        }
        Column {
            id: subColumn
            x: 32; y: 14
            width: parent.width - 48
            spacing: 14
            Repeater {
                model: row.panelShown ? row.subs : []
                SettingBody {
                    required property var modelData
                    width: subColumn.width
                    def: modelData
                    page: row.page
                }
            }
        }
    }
}
