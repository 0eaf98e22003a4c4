import QtQuick
import Navorin

// One button per choice; the one equal to the value is filled.
Row {
    id: ch
    property var def: ({})
    property var value
    property var body: null
    spacing: 8
    Repeater {
        id: buttons
        model: ch.def.choices || []
        SettingChoiceButton {
            required property var modelData
            text: ch.body && ch.body.page.choiceWords[modelData] !== undefined ? ch.body.page.choiceWords[modelData] : modelData
            chosen: ch.value === modelData
            onClicked: ch.body.page.core.setSetting(ch.def.key, modelData)
        }
    }
}
