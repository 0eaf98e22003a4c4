import QtQuick
import Navorin

// The switch of an on/off setting: on only for exactly true.
SettingSwitch {
    id: tg
    property var def: ({})
    property var value
    property var body: null
    on: value === true
    onToggled: body.page.core.setSetting(def.key, !on)
}
