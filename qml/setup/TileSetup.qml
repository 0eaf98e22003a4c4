import QtQuick
import "../js/DashLayout.js" as L
import Navorin

// The tile setup dialogs of the dashboard page: one for every tile with a draft but the bars,
// the "Bars" dialog and a bar's own dialog. They only read the page's draft and change it a
// key at a time; nothing reaches the dashboard before Save.
Item {
    id: setup
    required property var page
    readonly property var d: page.tileDraft
    readonly property var ds: page.draftScale

    component Caption: Text { textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.c("#5b6670") }
    component Word: Text { textFormat: Text.PlainText; font.pixelSize: 16; color: Theme.c("#1b1f24"); anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
    // A one-line text box: every edit goes out, Enter saves.
    component LabelBox: Column {
        id: lb
        property string title: "Label"
        property string text: ""
        property string placeholder: ""
        property int most: 40
        signal edited(string text)
        signal entered()
        spacing: 6
        Caption { text: lb.title }
        Rectangle {
            width: lb.width
            height: 48
            radius: 8
            color: Theme.c("#ffffff")
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
            TextInput {
                selectionColor: Theme.selection
                selectedTextColor: Theme.selectedText
                id: input
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 17
                color: Theme.c("#1b1f24")
                clip: true
                selectByMouse: true
                maximumLength: lb.most
                property string doneText: "Save"
                text: lb.text
                onTextEdited: lb.edited(text)
                onAccepted: lb.entered()
            }
            Text {
                visible: input.text === ""
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: lb.placeholder
                textFormat: Text.PlainText
                font.pixelSize: 17
                color: Theme.c("#5b6670")
            }
        }
        property alias input: input
    }
    component Buttons: Row {
        id: buttons
        signal save()
        signal cancel()
        property bool busy: false
        spacing: 10
        BarButton { objectName: "saveButton"; text: "Save"; filled: true; active: !buttons.busy; onClicked: buttons.save() }
        BarButton { objectName: "cancelButton"; text: "Cancel"; onClicked: buttons.cancel() }
    }
    component Refusal: Text {
        visible: text !== ""
        text: setup.page.saveRefusal
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 15
        color: Theme.keep("#b42318")
    }

    function titleOf(t) {
        var words = { timer: "Timer", wind: "Wind", position: "Position", tide: "Tide", anchor: "Anchor alarm", clock: "Clock",
                      sun: "Sunrise and sunset", moon: "Moon", engine: "Engine", battery: "Battery", plotter: "This plotter",
                      text: "Text", image: "Picture", direction: "Direction", percent: "Percentage" }
        if (words[t]) return words[t]
        if (page.simpleTiles[t]) return page.simpleTiles[t].name
        return "Number"
    }
    function labelHint() {
        if (!d) return ""
        if (d.type === "wind") return d.source === "both" || d.shape === "compass" ? "Wind" : d.source === "true" ? "True wind" : "Apparent wind"
        if (d.type === "position" && page.shortLabels) return "POS"
        return d.name || ""
    }
    function span(s) { return s < 3600 ? Math.round(s / 60) + " minutes" : s / 3600 + " hours" }
    readonly property int every: d && [1, 10, 30, 60].indexOf(d.every) >= 0 ? d.every : 10
    readonly property int points: d && d.points > 0 ? d.points : 0
    readonly property string palette: page.tilePalette
    readonly property bool sided: !!d && !!d.side

    DashDialog {
        id: setupDialog
        objectName: "tileSetupDialog"
        visible: setup.d !== null && !!setup.d.path && !setup.page.choosingValue && !setup.page.draftBars && !setup.page.zonePicking
        title: setup.d ? setup.titleOf(setup.d.type) : ""
        closeX: true
        onDismissed: setup.page.cancelDraft()
        Column {
            id: questions
            width: parent.width
            spacing: 14
            // What the tile shows, and a way to choose another value.
            Column {
                visible: !setup.page.draftFixed
                width: parent.width
                spacing: 6
                Caption { text: "Shows" }
                Rectangle {
                    objectName: "showsCard"
                    width: parent.width
                    height: 62
                    radius: 8
                    color: Theme.c("#f1f4f6")
                    Column {
                        x: 14
                        width: parent.width - 14 - 90
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { width: parent.width; text: setup.d ? setup.d.name || "" : ""; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 17; color: Theme.c("#1b1f24") }
                        SignalKPath { width: parent.width; paths: setup.d ? [setup.d.path] : [] }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Change"
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.on("#1d4ed8", "#f1f4f6")
                    }
                    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: setup.page.choosingValue = true }
                }
            }
            StyleChoice {
                objectName: "etaTarget"
                visible: setup.page.draftEta
                width: parent.width
                title: "When the boat gets to"
                choices: [{ id: "final", text: "The end of the route" }, { id: "next", text: "The next route point" }]
                chosen: setup.d && setup.d.shape === "next" ? "next" : "final"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            // A length that is none of these (set elsewhere for the boat's one timer) shows none chosen.
            StyleChoice {
                objectName: "timerLength"
                visible: setup.page.draftTimer
                width: parent.width
                title: "Counts down from"
                choices: [1, 3, 5, 10, 15, 30, 60].map(function (m) { return { id: String(m * 60), text: m === 60 ? "1 hour" : m + " min" } })
                chosen: String(setup.d && setup.page.num(setup.d.seconds) ? setup.d.seconds : 300)
                onPicked: (id) => setup.page.setDraft("seconds", Number(id))
            }
            BarButton {
                objectName: "pictureButton"
                visible: setup.page.draftImage
                text: setup.d && setup.d.picture ? "Change picture" : "Choose a picture"
                onClicked: { setup.page.pictureFor = "tile"; setup.page.pickPicture() }
            }
            PictureFraming {
                objectName: "pictureFraming"
                visible: setup.page.draftImage && !!setup.d.picture
                width: parent.width
                aspect: setup.page.draftAspect
                source: setup.page.draftImage ? setup.page.pictureUrl(setup.d.picture) : ""
                frame: setup.page.frameOf(setup.d ? setup.d.frame : null, 0)
                caption: setup.d ? setup.d.label || "" : ""
                onFramed: (f) => setup.page.setDraft("frame", f)
            }
            Column {
                visible: setup.page.draftText
                width: parent.width
                spacing: 6
                Caption { text: "Message" }
                Rectangle {
                    objectName: "messageBox"
                    width: parent.width
                    height: Math.max(110, Math.min(220, message.contentHeight + 24))
                    radius: 8
                    color: Theme.c("#ffffff")
                    clip: true
                    border.width: message.activeFocus ? 2 : 1
                    border.color: message.activeFocus ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
                    TextEdit {
                        id: message
                        objectName: "message"
                        anchors.fill: parent
                        anchors.margins: 12
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 17
                        color: Theme.c("#1b1f24")
                        selectByMouse: true
                        text: setup.d && setup.page.draftText ? setup.d.text || "" : ""
                        // Only typing goes back. What is typed past 500 characters is refused where it
                        // went in, as a one-line field's limit does: cutting the whole text instead
                        // would set it anew, and the cursor would jump to the start.
                        onTextChanged: {
                            if (!activeFocus || !setup.page.draftText) return
                            if (length > 500) {
                                var over = length - 500, at = cursorPosition
                                if (at >= over) remove(at - over, at)
                                else remove(500, length)
                                return
                            }
                            if (text !== (setup.d.text || "")) setup.page.setDraft("text", text)
                        }
                    }
                    Text {
                        visible: message.text === ""
                        x: 12
                        y: 12
                        text: "Type what the tile should say"
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        color: Theme.c("#5b6670")
                    }
                }
            }
            AlignChoice {
                objectName: "textAlign"
                visible: setup.page.draftText
                title: "Alignment"
                chosen: setup.d && (setup.d.shape === "left" || setup.d.shape === "right") ? setup.d.shape : "center"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            StyleChoice {
                objectName: "textSize"
                visible: setup.page.draftText
                width: parent.width
                title: "Text size"
                choices: [{ id: "fit", text: "Best fit" }, { id: "set", text: "Choose" }]
                chosen: setup.d && setup.d.size > 0 ? "set" : "fit"
                onPicked: (id) => setup.page.setDraft("size", id === "fit" ? 0 : setup.d.size > 0 ? setup.d.size : 28)
            }
            StyleChoice {
                objectName: "textBox"
                visible: setup.page.draftText
                width: parent.width
                title: "Box"
                note: "None: no border or background, the words on the dashboard itself."
                choices: [{ id: "box", text: "Show" }, { id: "none", text: "None" }]
                chosen: setup.d && setup.d.box === false ? "none" : "box"
                onPicked: (id) => setup.page.setDraft("box", id === "box")
            }
            StyleSlider {
                objectName: "textSizeSlider"
                visible: setup.page.draftText && setup.d.size > 0
                width: parent.width
                title: "Size"
                low: 12
                high: 120
                value: setup.d && setup.d.size > 0 ? setup.d.size : 28
                onMoved: (v) => setup.page.setDraft("size", Math.round(v))
            }
            LabelBox {
                id: labelBox
                objectName: "labelBox"
                width: parent.width
                title: setup.page.draftText ? "Heading (optional)" : setup.page.draftImage ? "Caption (optional)" : "Label"
                text: setup.d ? setup.d.label || "" : ""
                placeholder: setup.labelHint()
                onEdited: (t) => setup.page.setDraft("label", t)
                onEntered: setup.page.saveDraft()
            }
            StyleChoice {
                objectName: "gaugeLooks"
                visible: setup.page.draftGaugeable
                width: parent.width
                title: "Show as"
                pictureType: visible ? "gauge" : ""
                sample: setup.page.draftSample
                palette: setup.palette
                window: setup.page.window
                choices: [{ id: "", text: "Number" }, { id: "half", text: "Half dial" }, { id: "dial", text: "Dial" }, { id: "graph", text: "Graph" }]
                chosen: setup.d && ["half", "dial", "graph"].indexOf(setup.d.shape) >= 0 ? setup.d.shape : ""
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            Column {
                visible: setup.page.draftGaugeable && (setup.d || {}).shape === "graph"
                width: parent.width
                spacing: 14
                StyleChoice {
                    objectName: "graphEvery"
                    width: parent.width
                    title: "A point every"
                    choices: [{ id: "1", text: "Second" }, { id: "10", text: "10 seconds" }, { id: "30", text: "30 seconds" }, { id: "60", text: "Minute" }]
                    chosen: String(setup.d && setup.d.every ? setup.d.every : 10)
                    note: "Up to the last " + setup.span(setup.every * setup.page.graphPoints) + ", from when the app started. Each point is the average over its time."
                    onPicked: (id) => setup.page.setDraft("every", Number(id))
                }
                StyleChoice {
                    objectName: "graphNumber"
                    width: parent.width
                    title: "Number"
                    choices: [{ id: "above", text: "Above" }, { id: "over", text: "Over the line" }, { id: "none", text: "None" }]
                    chosen: setup.d && setup.d.number ? setup.d.number : "above"
                    onPicked: (id) => setup.page.setDraft("number", id)
                }
                StyleChoice {
                    objectName: "graphPoints"
                    width: parent.width
                    title: "Points shown"
                    choices: [{ id: "0", text: "Best fit" }, { id: "60", text: "60" }, { id: "120", text: "120" }, { id: "360", text: "360" }, { id: "720", text: "720" }]
                    chosen: String(setup.points)
                    note: setup.points === 0 ? "Best fit: about one point for every 4 pixels across the tile."
                                             : "The line shows the last " + setup.span(setup.points * setup.every) + "."
                    onPicked: (id) => setup.page.setDraft("points", Number(id))
                }
            }
            // The needle's scale and coloured bands, in the user's units.
            Column {
                objectName: "scaleSection"
                visible: setup.page.draftNeedle
                width: parent.width
                spacing: 8
                Caption { text: "Scale" }
                Row {
                    spacing: 8
                    NumberBox { objectName: "scaleLo"; value: setup.ds ? setup.ds.lo : 0; onEdited: (v) => setup.page.setDraft("lo", v) }
                    Word { text: "to" }
                    NumberBox { objectName: "scaleHi"; value: setup.ds ? setup.ds.hi : 0; onEdited: (v) => setup.page.setDraft("hi", v) }
                    Caption { text: setup.ds ? setup.ds.unit : ""; anchors.verticalCenter: parent.verticalCenter }
                }
                Caption { text: "Colored bands" }
                Repeater {
                    id: bandRows
                    model: setup.ds && setup.page.draftNeedle ? setup.ds.bands : []
                    Row {
                        objectName: "band_" + index
                        spacing: 8
                        Rectangle {
                            objectName: "swatch"
                            width: 86; height: 44; radius: 8
                            color: setup.page.bandColour(modelData.c)
                            Text {
                                anchors.centerIn: parent
                                text: modelData.c === "red" ? "Red" : modelData.c === "yellow" ? "Yellow" : "Green"
                                font.pixelSize: 16
                                font.bold: true
                                color: Theme.onFill(parent.color)
                            }
                            TapHandler {
                                gesturePolicy: TapHandler.ReleaseWithinBounds
                                onTapped: setup.page.setBand(index, "c", modelData.c === "green" ? "yellow" : modelData.c === "yellow" ? "red" : "green")
                            }
                        }
                        NumberBox { objectName: "bandLo"; value: modelData.lo; onEdited: (v) => setup.page.setBand(index, "lo", v) }
                        Word { text: "to" }
                        NumberBox { objectName: "bandHi"; value: modelData.hi; onEdited: (v) => setup.page.setBand(index, "hi", v) }
                        Text {
                            objectName: "removeBand"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Remove"
                            font.pixelSize: 16
                            font.bold: true
                            color: Theme.keep("#b42318")
                            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: setup.page.removeBand(index) }
                        }
                    }
                }
                BarButton {
                    objectName: "addBand"
                    visible: !!setup.ds && setup.ds.bands.length < 5
                    text: "Add a band"
                    onClicked: setup.page.addBand()
                }
            }
            StyleChoice {
                objectName: "minmax"
                visible: setup.page.draftRangeable && (setup.d || {}).shape !== "graph"
                width: parent.width
                title: "Show min and max"
                note: "Since the app started. To start again, tap the dashboard, then the reset button."
                choices: [{ id: "", text: "None" }, { id: "low", text: "Min" }, { id: "high", text: "Max" }, { id: "both", text: "Both" }]
                chosen: setup.d && setup.d.minmax ? setup.d.minmax : ""
                onPicked: (id) => setup.page.setDraft("minmax", id)
            }
            // The engine or bank, and what its tile shows.
            StyleChoice {
                objectName: "unitChoice"
                visible: setup.page.draftEngine || setup.page.draftBattery
                width: parent.width
                title: setup.page.draftEngine ? "Engine" : "Battery"
                choices: visible ? setup.page.unitChoices(setup.page.draftEngine ? "engine" : "battery") : []
                chosen: setup.d && setup.d.source ? setup.d.source : ""
                onPicked: (id) => setup.page.chooseUnit(setup.page.draftEngine ? "engine" : "battery", id)
            }
            Column {
                visible: setup.page.draftEngine
                width: parent.width
                spacing: 6
                Caption { text: "Shows" }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: setup.page.draftEngine ? setup.page.partChoices() : []
                        BarButton {
                            objectName: "part_" + modelData.id
                            text: modelData.label
                            filled: ((setup.d || {}).paths || []).indexOf(modelData.id) >= 0
                            onClicked: setup.page.togglePart(modelData.id)
                        }
                    }
                }
            }
            LevelField {
                objectName: "redline"
                visible: setup.page.draftEngine && ((setup.d || {}).paths || []).indexOf("revolutions") >= 0
                width: parent.width
                title: "Red line"
                unit: "rpm"
                low: 1000
                high: 6000
                step: 50
                value: setup.d && typeof setup.d.redline === "number" ? setup.d.redline : 3600
                onEdited: (v) => setup.page.setDraft("redline", v)
            }
            StyleChoice {
                objectName: "batteryLooks"
                visible: setup.page.draftBattery
                width: parent.width
                title: "Show as"
                pictureType: visible ? "battery" : ""
                palette: setup.palette
                window: setup.page.window
                choices: [{ id: "ring", text: "Ring" }, { id: "rows", text: "Rows" }]
                chosen: setup.d && setup.d.shape ? setup.d.shape : "ring"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            LevelField {
                objectName: "lowCharge"
                visible: setup.page.draftBattery
                width: parent.width
                title: "Low charge"
                value: setup.d && typeof setup.d.lowCharge === "number" ? setup.d.lowCharge : 50
                onEdited: (v) => setup.page.setDraft("lowCharge", v)
            }
            SignalKPath {
                objectName: "unitPaths"
                visible: setup.page.draftEngine || setup.page.draftBattery
                width: parent.width
                paths: !setup.d ? [] : setup.page.draftEngine ? (setup.d.paths || []).map(function (p) { return setup.d.path + "." + p })
                     : setup.page.draftBattery ? ["voltage", "current", "capacity.stateOfCharge", "capacity.timeRemaining"].map(function (p) { return setup.d.path + "." + p }) : []
            }
            // A direction's look and the second direction it marks.
            StyleChoice {
                objectName: "directionLooks"
                visible: setup.page.draftDirection
                width: parent.width
                title: "Show as"
                pictureType: visible ? "direction" : ""
                palette: setup.palette
                window: setup.page.window
                choices: [{ id: "card", text: "Compass card" }, { id: "rose", text: "Rose" }, { id: "big", text: "Big" }, { id: "tape", text: "Tape" }]
                chosen: setup.d && setup.d.shape ? setup.d.shape : "rose"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            StyleChoice {
                objectName: "alsoChoice"
                visible: setup.page.draftDirection
                width: parent.width
                title: "Also show"
                choices: setup.page.alsoChoices
                chosen: setup.d && setup.d.also ? setup.d.also : ""
                note: {
                    var also = setup.d && setup.d.also ? setup.d.also : ""
                    var v = also ? setup.page.valueOf(also, setup.page.coreValues) : null
                    if (!v || !v.about) return ""
                    return v["short"] ? v["short"] + ": " + v.about : String(v.about)
                }
                onPicked: (id) => setup.page.setDraft("also", id)
            }
            SignalKPath {
                visible: setup.page.draftDirection && !!(setup.d || {}).also
                width: parent.width
                paths: setup.d && setup.d.also ? [setup.d.also] : []
            }
            // A percentage's look and its highlighted limit.
            StyleChoice {
                objectName: "percentLooks"
                visible: setup.page.draftPercent
                width: parent.width
                title: "Show as"
                pictureType: visible ? "percent" : ""
                sample: setup.page.draftSample
                palette: setup.palette
                window: setup.page.window
                choices: [{ id: "none", text: "Number" }, { id: "bar", text: "Bar" }, { id: "ring", text: "Circle" }]
                chosen: setup.d && setup.d.shape ? setup.d.shape : "bar"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            StyleChoice {
                objectName: "highlight"
                visible: setup.page.draftPercent
                width: parent.width
                title: "Highlight when"
                choices: [{ id: "none", text: "Not set" }, { id: "below", text: "Below" }, { id: "above", text: "Above" }]
                chosen: setup.d && setup.d.side ? setup.d.side : "none"
                onPicked: (id) => setup.page.setDraft("side", id === "none" ? "" : id)
            }
            LevelField {
                objectName: "limit"
                visible: setup.page.draftPercent && setup.sided
                width: parent.width
                title: "Limit"
                value: setup.d && typeof setup.d.level === "number" ? setup.d.level : 25
                onEdited: (v) => setup.page.setDraft("level", v)
            }
            FixedQuestions { width: parent.width; page: setup.page }
            SetupNote { page: setup.page; width: parent.width }
            Refusal { objectName: "refusal"; width: parent.width }
            Buttons { busy: setup.page.saving !== null; onSave: setup.page.saveDraft(); onCancel: setup.page.cancelDraft() }
        }
    }
    property alias setupDialog: setupDialog
    property alias labelBox: labelBox

    // ---- the "Bars" dialog: the values in order, the look and the name
    DashDialog {
        id: barsDialog
        objectName: "barsDialog"
        visible: setup.page.draftBars && !!(setup.d || {}).path && !setup.page.choosingValue && setup.page.barEdit === null
        title: "Bars"
        closeX: true
        onDismissed: setup.page.cancelDraft()
        Column {
            width: parent.width
            spacing: 14
            Column {
                width: parent.width
                spacing: 6
                Caption { text: "Shows" }
                ListView {
                    id: barList
                    width: parent.width
                    height: Math.min(contentHeight, 288)
                    clip: true
                    spacing: 4
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    model: setup.page.draftBars ? (setup.d || {}).paths || [] : []
                    delegate: Rectangle {
                        objectName: "bar_" + modelData
                        width: barList.width
                        height: 60
                        radius: 8
                        color: Theme.c("#f1f4f6")
                        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: setup.page.editBar(modelData) }
                        Column {
                            anchors.left: parent.left
                            anchors.leftMargin: 14
                            anchors.right: limitWords.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text { width: parent.width; text: setup.page.barName(modelData); textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 17; color: Theme.c("#1b1f24") }
                            SignalKPath { width: parent.width; paths: [modelData] }
                        }
                        Text {
                            id: limitWords
                            anchors.right: removeX.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: L.limitText(setup.d && setup.d.limits ? setup.d.limits[modelData] : null)
                            font.pixelSize: 15
                            color: Theme.c("#5b6670")
                        }
                        Item {
                            id: removeX
                            objectName: "removeBar"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48; height: 48
                            Text { anchors.centerIn: parent; text: "✕"; font.pixelSize: 18; color: Theme.c("#5b6670") }
                            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: setup.page.removeBar(modelData) }
                        }
                    }
                }
                BarButton {
                    objectName: "addValue"
                    visible: setup.page.draftBars && ((setup.d || {}).paths || []).length < 10
                    text: "Add a value"
                    onClicked: setup.page.choosingValue = true
                }
            }
            StyleChoice {
                objectName: "barsLooks"
                width: parent.width
                title: "Show as"
                pictureType: "bars"
                sample: setup.page.draftSample
                palette: setup.palette
                window: setup.page.window
                choices: [{ id: "vertical", text: "Vertical" }, { id: "horizontal", text: "Horizontal" }]
                chosen: setup.d && setup.d.shape ? setup.d.shape : "vertical"
                onPicked: (id) => setup.page.setDraft("shape", id)
            }
            LabelBox {
                objectName: "barsLabel"
                width: parent.width
                text: setup.d ? setup.d.label || "" : ""
                placeholder: "Levels"
                onEdited: (t) => setup.page.setDraft("label", t)
                onEntered: setup.page.saveDraft()
            }
            Text {
                width: parent.width
                text: "Tap a value to change its label, or when its bar turns red (never an alarm)."
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.c("#5b6670")
            }
            Refusal { width: parent.width }
            Buttons { busy: setup.page.saving !== null; onSave: setup.page.saveDraft(); onCancel: setup.page.cancelDraft() }
        }
    }
    property alias barsDialog: barsDialog

    // ---- one bar's own label and limit
    readonly property var be: page.barEdit
    DashDialog {
        id: barDialog
        objectName: "barDialog"
        visible: setup.be !== null && setup.page.draftBars
        title: setup.be ? setup.page.fullNameOf(setup.be.path) : ""
        closeX: true
        onDismissed: setup.page.barEdit = null
        Column {
            width: parent.width
            spacing: 14
            SignalKPath { width: parent.width; paths: setup.be ? [setup.be.path] : [] }
            LabelBox {
                objectName: "barLabel"
                width: parent.width
                most: 30
                text: setup.be ? setup.be.label || "" : ""
                placeholder: setup.be ? L.barLabel(setup.page.fullNameOf(setup.be.path)) : ""
                onEdited: (t) => setup.page.setBarEdit("label", t)
                onEntered: setup.page.saveBarEdit()
            }
            StyleChoice {
                objectName: "barHighlight"
                width: parent.width
                title: "Highlight when"
                choices: [{ id: "none", text: "Not set" }, { id: "below", text: "Below" }, { id: "above", text: "Above" }]
                chosen: setup.be && setup.be.side ? setup.be.side : "none"
                onPicked: (id) => setup.page.setBarEdit("side", id === "none" ? "" : id)
            }
            LevelField {
                objectName: "barLimit"
                visible: !!setup.be && !!setup.be.side
                width: parent.width
                title: "Limit"
                value: setup.be ? setup.be.level : 25
                onEdited: (v) => setup.page.setBarEdit("level", v)
            }
            Buttons { onSave: setup.page.saveBarEdit(); onCancel: setup.page.barEdit = null }
        }
    }
    property alias barDialog: barDialog
}
