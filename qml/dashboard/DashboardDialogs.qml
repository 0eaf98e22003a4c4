import QtQuick
import Navorin
import "../js/DashLayout.js" as L

// The dashboard page's dialogs, each shown while its page flag is set: adding a tile, choosing
// a value, the dashboard's name, a new dashboard, hiding one, the style and resetting a tile's
// lowest and highest.
Item {
    id: dialogs
    required property var page
    readonly property var core: page.core

    component Back: Item {
        id: back
        property string text: "‹  Back"
        signal tapped()
        width: backText.implicitWidth + 24
        height: 48
        Text { id: backText; anchors.verticalCenter: parent.verticalCenter; text: back.text; font.pixelSize: 17; font.bold: true; color: Theme.c("#1d4ed8") }
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: back.tapped() }
    }
    component Choice: Rectangle {
        id: choice
        property string title: ""
        property string detail: ""
        property bool on: false
        signal chosen()
        width: parent ? parent.width : 200
        height: Math.max(56, words.height + 20)
        radius: 8
        color: on ? Theme.c("#1e2a33") : press.pressed ? Theme.c("#e3e8ec") : Theme.c("#f1f4f6")
        Column {
            id: words
            x: 14; width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { width: parent.width; text: choice.title; textFormat: Text.PlainText; font.pixelSize: 17; font.bold: true; color: choice.on ? Theme.c("#ffffff") : Theme.c("#1b1f24"); elide: Text.ElideRight }
            Text { visible: text !== ""; width: parent.width; text: choice.detail; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 14; color: choice.on ? Theme.c("#d5dbe0") : Theme.c("#5b6670") }
        }
        TapHandler { id: press; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: choice.chosen() }
    }

    // ---- Add a tile
    DashDialog {
        id: addDialog
        objectName: "addDialog"
        visible: page.addAt !== null && !page.choosingValue && page.tileDraft === null
        title: page.addOpen ? page.addOpen.title : "Add a tile"
        closeX: true
        maxWidth: 960
        margin: 56
        onDismissed: page.addAt = null
        // A category opens at its top, its heading and the way back in sight; back on the list,
        // the sailor is where they left it.
        property real listY: 0
        // The place to go back to while the list's cards are laid out again (-1: none).
        property real backTo: -1
        function backOnList() {
            var f = flick
            f.contentY = Math.max(0, Math.min(backTo, f.contentHeight - f.height))
        }
        onVisibleChanged: backTo = -1
        Connections {
            target: addDialog.flick
            function onContentYChanged() {
                if (page.addOpen === null && addDialog.visible && addDialog.backTo < 0) addDialog.listY = addDialog.flick.contentY
            }
            function onContentHeightChanged() { if (addDialog.backTo >= 0) addDialog.backOnList() }
            function onMovementStarted() { addDialog.backTo = -1 }
        }
        Connections {
            target: page
            function onAddCategoryChanged() {
                addDialog.backTo = -1
                if (page.addCategory !== "") { addDialog.flick.contentY = 0; return }
                addDialog.backTo = addDialog.listY
                addDialog.backOnList()
            }
        }
        Column {
            width: parent.width
            spacing: 12
            Back { objectName: "addBack"; visible: page.addOpen !== null; text: "‹  All tiles"; onTapped: page.addCategory = "" }
            Flow {
                id: cards
                width: parent.width
                spacing: 12
                readonly property bool first: page.addOpen === null
                readonly property var model: first ? L.ADD_CATEGORIES
                    : page.addOpen.types.map(function (t) { return { id: t, title: L.ADD_TITLES[t], types: [t] } })
                readonly property int across: first ? Math.max(2, Math.min(3, Math.floor((width + 12) / 240)))
                    : Math.max(1, Math.min(3, Math.floor((width + 12) / 260),
                                           page.addOpen.types.filter(function (t) { return t !== "timeline" }).length))
                readonly property real cardW: (width - (across - 1) * 12) / across
                Repeater {
                    model: cards.model
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        readonly property bool single: modelData.types.length === 1
                        readonly property string kind: modelData.types[0]
                        readonly property bool strip: !cards.first && kind === "timeline"
                        readonly property string why: single ? page.addWhy(kind) : ""
                        readonly property string line: why !== "" ? why
                            : single && (kind === "number" || kind === "percent" || kind === "bars") ? L.valueCountText(page.valueCount(kind)) : ""
                        // [picture type, look] of each picture: a value category's looks, else
                        // the first three kinds in their usual look.
                        readonly property var pictures: cards.first && page.addLooks[modelData.id] ? page.addLooks[modelData.id]
                            : modelData.types.slice(0, 3).map(function (t) { return [t, ""] })
                        objectName: "addCard_" + modelData.id
                        width: strip ? cards.width : cards.cardW
                        height: strip ? Math.min(180, cards.width * 0.22) : cards.cardW * (cards.first ? 0.82 : 0.7)
                        radius: 12
                        color: cardTap.pressed ? Theme.c("#e3e8ec") : Theme.c("#f1f4f6")
                        border.color: Theme.c("#d5dbe0")
                        opacity: single && why !== "" ? 0.55 : 1
                        // The tiles' likenesses, overlapping by a fifth and filling the width.
                        Item {
                            id: pics
                            objectName: "pictures"
                            x: 10; y: 10
                            width: parent.width - 20
                            height: titleLine.y - 16
                            readonly property real each: width / (0.8 * card.pictures.length + 0.2)
                            Repeater {
                                model: card.pictures
                                TilePreview {
                                    required property var modelData
                                    required property int index
                                    x: index * 0.8 * pics.each
                                    width: pics.each
                                    height: pics.height
                                    type: modelData[0]
                                    shape: modelData[1]
                                    palette: page.tilePalette
                                    window: page.window
                                }
                            }
                        }
                        Text {
                            id: titleLine
                            x: 10; width: parent.width - 20
                            y: parent.height - 10 - height - (reason.visible ? reason.height + 2 : 0)
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: card.modelData.title
                            font.pixelSize: 17; font.bold: true
                            color: Theme.c("#1b1f24")
                        }
                        Text {
                            id: reason
                            visible: card.line !== ""
                            x: 8; width: parent.width - 16
                            y: parent.height - 8 - height
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: card.line
                            font.pixelSize: 13
                            color: card.why !== "" ? Theme.c("#9a3412") : Theme.c("#5b6670")
                        }
                        TapHandler {
                            id: cardTap
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: card.single ? page.addKind(card.kind) : page.addCategory = card.modelData.id
                        }
                    }
                }
            }
        }
    }
    property alias addDialog: addDialog

    // ---- Show: choosing a value
    ListModel { id: valueModel }
    property alias valueModel: valueModel
    function syncValues() {
        var rows = page.valueRows
        var same = valueModel.count === rows.length
        for (var i = 0; same && i < rows.length; i++) if (valueModel.get(i).path !== rows[i].path) same = false
        if (same) {
            for (var j = 0; j < rows.length; j++) if (valueModel.get(j).name !== rows[j].name) valueModel.setProperty(j, "name", rows[j].name)
            return
        }
        valueModel.clear()
        rows.forEach(function (r) { valueModel.append({ path: r.path, name: r.name, abbr: r["short"], group: r.group }) })
    }
    Connections { target: dialogs.page; function onValueRowsChanged() { dialogs.syncValues() } }
    Component.onCompleted: syncValues()
    DashDialog {
        id: valueDialog
        objectName: "valueDialog"
        visible: page.choosingValue
        title: "Show"
        onVisibleChanged: if (visible) { page.valueSearch = ""; search.text = "" }
        onDismissed: page.leaveValueList()
        Column {
            width: parent.width
            spacing: 10
            Back { objectName: "valueBack"; onTapped: page.leaveValueList() }
            Rectangle {
                width: parent.width; height: 44; radius: 8
                color: Theme.c("#ffffff")
                border.width: search.activeFocus ? 2 : 1
                border.color: search.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
                TextInput {
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.selectedText
                    id: search
                    anchors.fill: parent; anchors.leftMargin: 12; anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 16; color: Theme.c("#1b1f24"); clip: true; selectByMouse: true
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onTextChanged: page.valueSearch = text
                    Text { visible: search.text === ""; anchors.verticalCenter: parent.verticalCenter; text: "Search"; font.pixelSize: 16; color: Theme.c("#8c96a0") }
                }
            }
            Row {
                spacing: 8
                BarButton { height: 40; text: "Most useful"; filled: page.valueSort === "useful"; onClicked: page.valueSort = "useful" }
                BarButton { height: 40; text: "A–Z"; filled: page.valueSort === "az"; onClicked: page.valueSort = "az" }
                BarButton { height: 40; text: "By group"; filled: page.valueSort === "group"; onClicked: page.valueSort = "group" }
            }
            SwitchRow {
                objectName: "signalkNamesRow"
                text: "Show Signal K names"
                on: page.signalkNames
                onToggled: page.core.setSetting("dashboards.signalk_names", !page.signalkNames)
            }
            Text {
                visible: valueModel.count === 0
                width: parent.width; wrapMode: Text.Wrap
                text: (page.valueFor === "percent" || page.valueFor === "bars") && page.valueSearch.trim() === ""
                      ? "The boat isn't sending any percentages right now." : "Nothing the boat sends matches."
                font.pixelSize: 16; color: Theme.c("#5b6670")
            }
            ListView {
                id: valueList
                objectName: "valueList"
                width: parent.width
                height: Math.min(contentHeight, Math.max(120, page.height - 300))
                clip: true
                spacing: 4
                model: valueModel
                section.property: page.valueSort === "group" ? "group" : ""
                section.delegate: Text { required property string section; text: section; font.pixelSize: 14; font.bold: true; color: Theme.c("#5b6670"); topPadding: 8; bottomPadding: 4 }
                delegate: Rectangle {
                    id: row
                    required property string path
                    required property string name
                    required property string abbr
                    readonly property bool chosen: page.tileDraft !== null && (page.tileDraft.type === "bars" ? page.tileDraft.paths.indexOf(path) >= 0 : page.tileDraft.path === path)
                    readonly property var reading: page.valueText(page.valueOf(path, page.coreValues))
                    width: valueList.width
                    height: page.signalkNames ? 64 : 52
                    radius: 8
                    color: chosen ? Theme.c("#1e2a33") : Theme.c("#f1f4f6")
                    Column {
                        x: 14; anchors.verticalCenter: parent.verticalCenter
                        width: row.width - readingText.width - 44
                        spacing: 2
                        Text {
                            width: parent.width; elide: Text.ElideRight; textFormat: Text.PlainText
                            text: row.name + (L.isAbbreviation(row.abbr, row.name) ? "  (" + row.abbr + ")" : "")
                            font.pixelSize: 17; color: row.chosen ? Theme.c("#ffffff") : Theme.c("#1b1f24")
                        }
                        Text {
                            visible: page.signalkNames
                            width: parent.width; elide: Text.ElideMiddle; textFormat: Text.PlainText
                            text: row.path; font.pixelSize: 13; font.family: "monospace"
                            color: row.chosen ? Theme.c("#d5dbe0") : Theme.c("#5b6670")
                        }
                    }
                    Text {
                        id: readingText
                        anchors.right: parent.right; anchors.rightMargin: 14; anchors.verticalCenter: parent.verticalCenter
                        text: row.reading.text === "--" ? "Not sent" : row.reading.text + (row.reading.unit ? " " + row.reading.unit : "")
                        font.pixelSize: 15; color: row.chosen ? Theme.c("#d5dbe0") : Theme.c("#5b6670")
                    }
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: page.pickValue({ path: row.path, name: row.name, "short": row.abbr, now: row.reading })
                    }
                }
            }
        }
    }
    property alias valueDialog: valueDialog

    // ---- the dashboard's name
    DashDialog {
        id: renameDialog
        objectName: "renameDialog"
        visible: page.renameOpen
        title: "Dashboard name"
        onDismissed: page.renameOpen = false
        Column {
            width: parent.width
            spacing: 12
            Rectangle {
                width: parent.width; height: 48; radius: 8
                color: Theme.c("#ffffff")
                border.width: nameField.activeFocus ? 2 : 1
                border.color: nameField.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
                TextInput {
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.selectedText
                    id: nameField
                    objectName: "renameInput"
                    anchors.fill: parent; anchors.leftMargin: 12; anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 17; color: Theme.c("#1b1f24"); clip: true; selectByMouse: true
                    maximumLength: 40
                    property string doneText: "Save"
                    onAccepted: dialogs.saveRename()
                }
            }
            Row {
                spacing: 10
                BarButton { objectName: "renameSave"; text: "Save"; filled: true; active: nameField.text.trim() !== ""; onClicked: dialogs.saveRename() }
                BarButton { text: "Cancel"; onClicked: page.renameOpen = false }
            }
        }
    }
    property alias renameInput: nameField
    function openRename() {
        nameField.text = page.dash && page.dash.name ? page.dash.name : ""
        page.renameOpen = true
        nameField.forceActiveFocus()
        nameField.selectAll()
    }
    // A blank name keeps the dialog open; the name is saved trimmed, at most 40 characters.
    function saveRename() {
        var n = nameField.text.trim()
        if (n === "" || !page.dash) return
        var d = JSON.parse(JSON.stringify(page.dash))
        d.name = n.slice(0, 40)
        delete d.made
        page.saveDash(d)
        page.renameOpen = false
    }

    // ---- a new dashboard
    DashDialog {
        objectName: "newDialog"
        visible: page.newAsked
        title: "New dashboard"
        onDismissed: page.newAsked = false
        Column {
            width: parent.width
            spacing: 10
            Choice { objectName: "newWithTiles"; title: "Chart and values"; detail: "A chart, what your boat sends, and how to make it your own."; onChosen: { page.newAsked = false; page.newDashboard(true) } }
            Choice { objectName: "newEmpty"; title: "Empty"; detail: "Add the tiles yourself."; onChosen: { page.newAsked = false; page.newDashboard(false) } }
        }
    }

    // ---- hiding the dashboard shown
    DashDialog {
        objectName: "hideDialog"
        visible: page.removeAsked
        title: "Hide dashboard"
        onDismissed: page.removeAsked = false
        Column {
            width: parent.width
            spacing: 16
            Text {
                objectName: "hideQuestion"
                width: parent.width; wrapMode: Text.WordWrap; textFormat: Text.PlainText
                text: "Hide \"" + (page.dash ? page.dash.name : "") + "\"? It's kept, and Unhide in Storage → Dashboards brings it back."
                font.pixelSize: 17; color: Theme.c("#1b1f24")
            }
            Row {
                spacing: 10
                BarButton {
                    objectName: "hideButton"
                    text: "Hide"
                    onClicked: {
                        var id = page.dash ? page.dash.id : ""
                        page.removeAsked = false
                        page.editing = false
                        if (id !== "") page.hideDash(id, true)
                    }
                }
                BarButton { text: "Cancel"; onClicked: page.removeAsked = false }
            }
        }
    }

    // ---- resetting a tile's lowest and highest
    DashDialog {
        objectName: "resetDialog"
        visible: page.resetAsk !== null
        title: "Reset min and max"
        onDismissed: page.resetAsk = null
        Column {
            width: parent.width
            spacing: 16
            Text {
                objectName: "resetQuestion"
                width: parent.width; wrapMode: Text.WordWrap; textFormat: Text.PlainText
                text: "Reset the min and max of " + (page.resetAsk ? page.resetAsk.name : "") + "? They start again from now."
                font.pixelSize: 17; color: Theme.c("#1b1f24")
            }
            Row {
                spacing: 10
                BarButton {
                    objectName: "resetButton"
                    text: "Reset"; filled: true
                    onClicked: {
                        var ask = page.resetAsk
                        if (ask) page.core.valueRangeReset(ask.path)
                        page.resetAsk = null
                        if (page.rangeTiles.length <= 1) page.resetting = false
                    }
                }
                BarButton { objectName: "resetCancel"; text: "Cancel"; onClicked: page.resetAsk = null }
            }
        }
    }
    // What to do while tiles are marked for a reset, and the way out.
    Rectangle {
        id: resetStrip
        objectName: "resetStrip"
        visible: page.resetting && !page.editing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        height: 64
        radius: 32
        width: stripRow.width + 32
        color: Theme.c("#f2ffffff")
        border.color: Theme.c("#33000000")
        // Takes the press, so a tile under the strip is not asked about.
        MouseArea { anchors.fill: parent }
        Row {
            id: stripRow
            anchors.centerIn: parent
            spacing: 16
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Tap a tile to reset its min and max"; font.pixelSize: 17; color: Theme.c("#1b1f24") }
            BarButton { objectName: "resetDone"; anchors.verticalCenter: parent.verticalCenter; text: "Done"; filled: true; onClicked: page.resetting = false }
        }
    }
    property alias resetStrip: resetStrip

    // ---- the style of the dashboard shown, and the page's picture chooser
    StyleDialog { id: styleDialogs; page: dialogs.page }
    readonly property alias styleDialog: styleDialogs.dialog
    readonly property alias picturePicker: styleDialogs.picker
}
