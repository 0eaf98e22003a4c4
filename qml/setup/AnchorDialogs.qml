import QtQuick
import Navorin
import "../js/DashLayout.js" as L

// The anchor alarm's dialogs on the dashboard: typing where the anchor is, raising it, and
// nudging it to where the crew sees it. Their open flags live on the page.
Item {
    id: dialogs
    required property var page
    readonly property var core: page.core
    anchors.fill: parent

    // An anchor raised elsewhere (the chart, another screen) leaves nothing to raise or move.
    readonly property var anchorNow: {
        var a = core ? core.alarm : null  // read once: each read makes the section anew
        return a && a.anchor ? a.anchor : null
    }
    // Written only when they hold something: the alarm section (and this with it) changes with
    // the ships in alarm, and each write would run the closed dialogs' bindings again.
    onAnchorNowChanged: if (!anchorNow) {
        if (page.raiseAsked) page.raiseAsked = false
        if (page.anchorAdjusting !== null) page.anchorAdjusting = null
    }

    // ---- the unit lengths are shown in, and one nudge's step
    readonly property var unitU: page.anchorU ? page.anchorU : { factor: 1, symbol: "m" }
    readonly property bool feet: unitU.symbol === "ft"
    readonly property real stepM: feet ? 5 / unitU.factor : 1
    function lengthText(m) { return Math.floor(Math.abs(m) * unitU.factor + 0.5) + " " + unitU.symbol }

    // ---- typing the anchor's position
    function openTyping() {
        var has = core && core.hasPosition
        // The program's own filling is no edit: it leaves the message alone.
        latInput.text = has ? L.positionText(core.latitude, true, "dm") : ""
        lonInput.text = has ? L.positionText(core.longitude, false, "dm") : ""
        page.anchorTypeError = ""
        page.anchorTyping = true
        latInput.forceActiveFocus()
        latInput.selectAll()
    }
    function saveTyping() {
        var lat = L.parseCoord(latInput.text, true), lon = L.parseCoord(lonInput.text, false)
        if (isNaN(lat)) { page.anchorTypeError = "That latitude isn't one: e.g. 47 41.107 N, or 47.6851."; return }
        if (isNaN(lon)) { page.anchorTypeError = "That longitude isn't one: e.g. 122 30.049 W, or -122.5008."; return }
        core.anchorDrop(lat, lon)
        page.anchorTyping = false
    }

    // ---- nudging the anchor: the record is the dialog's own until Save
    readonly property var adj: page.anchorAdjusting
    function openAdjust() {
        var a = core && core.alarm ? core.alarm.anchor : null
        if (!a || typeof a !== "object" || typeof a.lat !== "number" || typeof a.lon !== "number") return
        var has = !!core.hasPosition
        var sight = has && typeof a.distance_m === "number" && a.distance_m >= 3 && typeof a.bearing_deg === "number" ? a.bearing_deg
                  : core.orientationSource ? Number(core.orientationDeg) || 0 : 0
        page.anchorAdjusting = { lat: a.lat, lon: a.lon, fromLat: a.lat, fromLon: a.lon, sight: sight,
                                 boatLat: has ? core.latitude : a.lat, boatLon: has ? core.longitude : a.lon }
    }
    function nudge(direction) {
        var r = page.anchorAdjusting
        if (!r) return
        var p = L.movedBy(r.lat, r.lon, r.sight + direction, stepM)
        var c = Object.assign({}, r)
        c.lat = p[0]; c.lon = p[1]
        page.anchorAdjusting = c
    }
    // [right, ahead] metres of a position from the boat, looking along the sight.
    function seen(lat, lon) {
        var r = page.anchorAdjusting
        if (!r) return [0, 0]
        return L.bowUp(L.anchorOffset(r.boatLat, r.boatLon, lat, lon), r.sight)
    }
    readonly property var seenNow: adj ? seen(adj.lat, adj.lon) : [0, 0]
    readonly property var seenFrom: adj ? seen(adj.fromLat, adj.fromLon) : [0, 0]
    readonly property string movedText: {
        if (!adj) return ""
        var along = seenNow[1] - seenFrom[1], across = seenNow[0] - seenFrom[0], out = []
        function whole(m) { return Math.floor(Math.abs(m) * unitU.factor + 0.5) }
        if (whole(along) !== 0) out.push(lengthText(along) + (along > 0 ? " farther" : " closer"))
        if (whole(across) !== 0) out.push(lengthText(across) + (across > 0 ? " right" : " left"))
        return out.length ? out.join(" and ") + " of where it was" : "Not moved"
    }
    function saveAdjust() {
        var r = page.anchorAdjusting
        if (!r) return
        core.anchorMove(r.lat, r.lon)
        page.anchorAdjusting = null
    }

    component CoordBox: Rectangle {
        property bool focused: false
        width: parent ? parent.width : 300
        height: 48
        radius: 8
        color: Theme.c("#ffffff")
        border.width: focused ? 2 : 1
        border.color: focused ? Theme.keep("#ea580c") : Theme.c("#8c96a0")
    }
    component CoordInput: TextInput {
        selectionColor: Theme.selection
        selectedTextColor: Theme.selectedText
        anchors.fill: parent
        anchors.leftMargin: 12; anchors.rightMargin: 12
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 17; color: Theme.c("#1b1f24")
        clip: true; selectByMouse: true
        maximumLength: 30
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: page.anchorTypeError = ""
    }
    component Label: Text { font.pixelSize: 15; color: Theme.c("#5b6670") }

    DashDialog {
        id: typing
        objectName: "anchorTypingDialog"
        visible: page.anchorTyping
        title: "Where is the anchor?"
        closeX: true
        onDismissed: page.anchorTyping = false
        Column {
            width: parent.width
            spacing: 14
            Column {
                width: parent.width; spacing: 6
                Label { text: "Latitude" }
                CoordBox {
                    focused: latInput.activeFocus
                    CoordInput {
                        id: latInput
                        objectName: "anchorLatInput"
                        property string doneText: "Next"
                        onAccepted: lonInput.forceActiveFocus()
                    }
                }
            }
            Column {
                width: parent.width; spacing: 6
                Label { text: "Longitude" }
                CoordBox {
                    focused: lonInput.activeFocus
                    CoordInput {
                        id: lonInput
                        objectName: "anchorLonInput"
                        property string doneText: "Drop"
                        onAccepted: dialogs.saveTyping()
                    }
                }
            }
            Text {
                objectName: "anchorTypeError"
                visible: page.anchorTypeError !== ""
                width: parent.width; wrapMode: Text.WordWrap
                text: page.anchorTypeError
                font.pixelSize: 15; color: Theme.keep("#b42318")
            }
            Text {
                width: parent.width; wrapMode: Text.WordWrap
                text: "Degrees and minutes with N or S, E or W, or decimal degrees. It starts at the boat's position."
                font.pixelSize: 14; color: Theme.c("#5b6670")
            }
            Row {
                spacing: 10
                BarButton { objectName: "anchorDropButton"; text: "Drop anchor"; filled: true; onClicked: dialogs.saveTyping() }
                BarButton { text: "Cancel"; onClicked: page.anchorTyping = false }
            }
        }
    }

    DashDialog {
        id: raise
        objectName: "raiseDialog"
        visible: page.raiseAsked
        title: "Raise the anchor?"
        onDismissed: page.raiseAsked = false
        Column {
            width: parent.width
            spacing: 14
            Text {
                width: parent.width; wrapMode: Text.WordWrap
                text: "The anchor alarm stops watching the boat."
                font.pixelSize: 16; color: Theme.c("#1b1f24")
            }
            Row {
                spacing: 10
                BarButton { objectName: "raiseButton"; text: "Raise anchor"; filled: true; onClicked: { dialogs.core.anchorRaise(); page.raiseAsked = false } }
                BarButton { text: "Cancel"; onClicked: page.raiseAsked = false }
            }
        }
    }

    DashDialog {
        id: adjust
        objectName: "anchorAdjustDialog"
        visible: page.anchorAdjusting !== null
        title: "Adjust anchor coordinates"
        closeX: true
        onDismissed: page.anchorAdjusting = null
        Column {
            width: parent.width
            spacing: 12
            AnchorAdjust {
                objectName: "anchorAdjustView"
                width: parent.width
                height: Math.min(width, 360)
                bearing: dialogs.adj ? dialogs.adj.sight : 0
                at: dialogs.seenNow
                from: dialogs.seenFrom
                onNudge: (direction) => dialogs.nudge(direction)
            }
            Column {
                width: parent.width
                spacing: 2
                Text {
                    objectName: "anchorDistanceText"
                    width: parent.width; horizontalAlignment: Text.AlignHCenter
                    text: dialogs.adj ? dialogs.lengthText(Math.hypot(dialogs.seenNow[0], dialogs.seenNow[1])) + " from the boat" : ""
                    font.pixelSize: 20; font.bold: true; color: Theme.c("#1b1f24")
                }
                Text {
                    objectName: "anchorMovedText"
                    width: parent.width; horizontalAlignment: Text.AlignHCenter
                    text: dialogs.movedText
                    font.pixelSize: 15; color: Theme.c("#5b6670")
                }
                Text {
                    objectName: "anchorPositionText"
                    width: parent.width; horizontalAlignment: Text.AlignHCenter
                    text: dialogs.adj ? L.positionText(dialogs.adj.lat, true, "dm") + "   " + L.positionText(dialogs.adj.lon, false, "dm") : ""
                    font.pixelSize: 15; color: Theme.c("#5b6670")
                }
            }
            Text {
                objectName: "anchorStepText"
                width: parent.width; horizontalAlignment: Text.AlignHCenter
                text: "Each tap adjusts the coordinates by " + (dialogs.feet ? "5 ft" : "1 m") + "."
                font.pixelSize: 15; color: Theme.c("#5b6670")
            }
            Row {
                spacing: 10
                BarButton { objectName: "anchorAdjustSave"; text: "Save"; filled: true; onClicked: dialogs.saveAdjust() }
                BarButton { objectName: "anchorAdjustCancel"; text: "Cancel"; onClicked: page.anchorAdjusting = null }
            }
        }
    }
    property alias latInput: latInput
    property alias lonInput: lonInput
}
