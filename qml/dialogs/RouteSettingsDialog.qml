import QtQuick
import Navorin
import "../js/Dialogs.js" as Dialogs

// The route being planned: the boat's usual speed and fuel burn that its estimates use, saving
// it (over its saved route, or under a new name), reloading the saved route, and clearing it.
DialogVeil {
    id: dialog
    shown: app.estimatesOpen && app.chartShown
    onTapped: app.estimatesOpen = false
    readonly property var core: app.core
    // The settings' definitions (tests give their own).
    property var schema: core.settingsSchema
    readonly property var linked: app.linkedRoute
    readonly property bool unsaved: core.routeUnsaved === true
    readonly property bool saveActive: linked === null || unsaved
    readonly property bool reloadShown: linked !== null && unsaved && !app.routeFollowing
    readonly property var status: Dialogs.routeStatus(app.routeJustSaved, app.routeJustReloaded, linked !== null, unsaved)
    readonly property string clearQuestion: Dialogs.clearQuestion(linked !== null, unsaved, app.wps.length)
    readonly property string doneText: app.routeDeleteAsked ? "Keep it" : app.routeReloadAsked ? "Keep changes" : "Done"
    readonly property var rows: [
        { key: "boat.cruise_speed", label: "Average speed" },
        { key: "boat.fuel_per_hour", label: "Fuel burned per hour" }
    ]
    property alias card: card
    property alias saveButton: saveButton
    property alias saveAsButton: saveAsButton
    property alias reloadButton: reloadButton
    property alias doneButton: doneButton
    property alias clearButton: clearButton
    property alias closeButton: closeButton
    property alias statusLine: statusLine
    property alias errorLine: errorLine
    property alias clearLine: clearLine
    property alias reloadLine: reloadLine
    property alias linkedName: linkedName
    property alias estimateRows: estimateRows

    function valueText(key, value) {
        if (key === "boat.fuel_per_hour") return value === 0 ? "Not set" : app.fuelRateText(value)
        return app.speedText(value)
    }
    function save() {
        if (!saveActive) return
        if (linked === null) { app.askRouteName(); return }
        core.routeSave(Dialogs.utcOffsetMin())
        app.routeJustSaved = true
    }
    function reload() {
        if (!app.routeReloadAsked) { app.routeReloadAsked = true; return }
        core.routeOpen(linked.id)
        app.selectedWp = -1
        app.tapAt = null
        app.routeReloadAsked = false
        app.routeJustSaved = false
        app.routeJustReloaded = true
    }
    function done() {
        if (app.routeDeleteAsked) app.routeDeleteAsked = false
        else if (app.routeReloadAsked) app.routeReloadAsked = false
        else app.estimatesOpen = false
    }
    // On a short screen the card scrolls: a question asked, near its end, is scrolled into sight.
    readonly property bool asking: app.routeDeleteAsked || app.routeReloadAsked
    function reveal() { if (asking) flick.contentY = Math.max(0, flick.contentHeight - flick.height) }
    onAskingChanged: reveal()
    function clearRoute() {
        if (!app.routeDeleteAsked) { app.routeDeleteAsked = true; return }
        core.routeClear()
        app.selectedWp = -1
        app.tapAt = null
        app.estimatesOpen = false
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(460, dialog.width - 32)
        height: Math.min(dialog.height - 24, column.implicitHeight + 40)
        radius: 16
        color: Theme.c("#ffffff")
        CardSink {}
        Flickable {
            id: flick
            x: 20; y: 20
            width: card.width - 40
            height: card.height - 20
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 20
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            onContentHeightChanged: dialog.reveal()
            Column {
                id: column
                width: flick.width
                spacing: 12
                // As high as the ✕'s target, which stays inside the scrolling area's edges: a
                // target half cut away by them is too small for a finger.
                Item {
                    width: parent.width
                    height: 48
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Route settings"
                        font.pixelSize: 22
                        font.bold: true
                        color: Theme.c("#1b1f24")
                        textFormat: Text.PlainText
                    }
                    Rectangle {
                        id: closeButton
                        width: 48; height: 48; radius: 24
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        color: closeArea.pressed ? Theme.c("#1a000000") : "transparent"
                        Text { anchors.centerIn: parent; text: "✕"; font.pixelSize: 22; color: Theme.c("#1b1f24"); textFormat: Text.PlainText }
                        MouseArea { id: closeArea; anchors.fill: parent; onClicked: dialog.app.estimatesOpen = false }
                    }
                }
                Text {
                    width: parent.width
                    text: "These are typical figures you set, not measured ones. They're used only to estimate the time and fuel of a route before you follow it; once you follow, the times use your actual speed."
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.c("#5b6670")
                    textFormat: Text.PlainText
                }
                Repeater {
                    id: estimateRows
                    model: dialog.rows
                    delegate: Column {
                        id: estimate
                        required property var modelData
                        readonly property var def: Dialogs.schemaDef(dialog.schema, modelData.key)
                        readonly property real value: Dialogs.settingValue(dialog.app.settings, def, modelData.key)
                        property alias minus: minus
                        property alias plus: plus
                        property alias valueText: valueText
                        spacing: 4
                        Text { text: estimate.modelData.label; font.pixelSize: 15; color: Theme.c("#5b6670"); textFormat: Text.PlainText }
                        Row {
                            spacing: 12
                            StepButton { id: minus; text: "−"; autoRepeat: true; onClicked: dialog.app.stepLength(estimate.def, -1) }
                            Text {
                                id: valueText
                                width: 150
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: dialog.valueText(estimate.modelData.key, estimate.value)
                                font.pixelSize: 22
                                font.bold: true
                                color: Theme.c("#1b1f24")
                                textFormat: Text.PlainText
                            }
                            StepButton { id: plus; text: "+"; autoRepeat: true; onClicked: dialog.app.stepLength(estimate.def, 1) }
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: "With fuel at 0 (not set), no fuel estimate is shown."
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.c("#5b6670")
                    textFormat: Text.PlainText
                }
                Rectangle { width: parent.width; height: 1; color: Theme.c("#dde3e8") }
                Text {
                    id: linkedName
                    visible: dialog.linked !== null
                    width: parent.width
                    text: dialog.linked ? String(dialog.linked.name) : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 17
                    font.bold: true
                    color: Theme.c("#1b1f24")
                    textFormat: Text.PlainText
                }
                Text {
                    id: statusLine
                    visible: text !== ""
                    width: parent.width
                    text: dialog.status.text
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: Theme.c(dialog.status.colour)
                    textFormat: Text.PlainText
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    DialogButton { id: saveButton; text: "Save"; active: dialog.saveActive; onClicked: dialog.save() }
                    DialogButton { id: saveAsButton; text: "Save as"; onClicked: dialog.app.askRouteName() }
                    DialogButton {
                        id: reloadButton
                        visible: dialog.reloadShown
                        text: dialog.app.routeReloadAsked ? "Confirm reload" : "Reload"
                        ink: dialog.app.routeReloadAsked ? "#b42318" : "#1b1f24"
                        onClicked: dialog.reload()
                    }
                }
                Text {
                    id: reloadLine
                    visible: dialog.app.routeReloadAsked
                    width: parent.width
                    text: "Reload the saved route? The changes since you saved it are lost."
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.c("#b42318")
                    textFormat: Text.PlainText
                }
                Text {
                    id: errorLine
                    visible: text !== ""
                    width: parent.width
                    text: dialog.core.savedError || ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.c("#b42318")
                    textFormat: Text.PlainText
                }
                Text {
                    id: clearLine
                    visible: dialog.app.routeDeleteAsked
                    width: parent.width
                    text: dialog.clearQuestion
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.c("#b42318")
                    textFormat: Text.PlainText
                }
                Item {
                    width: parent.width
                    height: 48
                    FilledDialogButton { id: doneButton; text: dialog.doneText; onClicked: dialog.done() }
                    DialogButton {
                        id: clearButton
                        anchors.right: parent.right
                        text: dialog.app.routeDeleteAsked ? "Confirm" : "Clear route"
                        ink: "#b42318"
                        onClicked: dialog.clearRoute()
                    }
                }
            }
        }
    }
}
