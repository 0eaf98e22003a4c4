import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// − value + for a number setting; each step goes through the window's stepLength.
Row {
    id: st
    property var def: ({})
    property var value
    property var body: null
    readonly property var app: body ? body.page.app : null
    readonly property string valueText: {
        var v = value
        if (v === undefined || v === null) v = def["default"]
        var w = body ? body.words : {}
        if (v === 0 && w.zero !== undefined) return w.zero
        if (!app) return Settings.numberText(v)
        if (def.unit === "m") return app.lengthText(def.key, v)
        if (def.unit === "kn") return app.speedText(v)
        if (def.unit === "L/h") return app.fuelRateText(v)
        if (def.unit === "%") return Settings.numberText(v) + "%"
        return Settings.numberText(v) + " " + def.unit
    }
    property alias minus: minus
    property alias plus: plus
    spacing: 12
    SettingRoundButton { id: minus; text: "−"; autoRepeat: true; onClicked: st.app.stepLength(st.def, -1) }
    Text {
        objectName: "value"
        width: 110
        height: 52
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: st.valueText
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.bold: true
        color: Theme.c("#1b1f24")
    }
    SettingRoundButton { id: plus; text: "+"; autoRepeat: true; onClicked: st.app.stepLength(st.def, 1) }
}
