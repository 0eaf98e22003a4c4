import QtQuick
import Navorin

// Chooses a picture for the dashboard: the system's Open dialog where the window uses file
// dialogs, else the app's own list of places. The chosen file is handed to the core, which
// keeps a copy; `chosen` names the copy once the core reports it.
Item {
    id: picker

    required property var app
    readonly property var core: app ? app.core : null

    signal chosen(string name)

    property string waitingFor: ""
    // The request number sent with the path. The core echoes it with the stored name, so
    // choosing the file it stored last still gives a report of its own and never hangs.
    property int waitingRequest: 0
    property int lastRequest: 0
    property bool listOpen: false
    readonly property var places: core && core.places ? core.places : ({})
    readonly property var placeOpen: {
        var list = places.places || []
        for (var i = 0; i < list.length; ++i) if (list[i].id === places.open) return list[i]
        return null
    }
    readonly property var pictureFiles: (places.files || []).filter(function (f) {
        return /\.(png|jpe?g)$/i.test(String(f.name))
    })
    readonly property bool busy: places.busy === true
    readonly property string path: places.path ? String(places.path) : ""
    readonly property string folder: places.folder ? String(places.folder) : ""

    anchors.fill: parent
    z: 200
    visible: listOpen

    function pick() {
        waitingFor = ""
        waitingRequest = 0
        if (app && app.fileDialogs === true && dialogLoader.status === Loader.Ready)
            dialogLoader.item.open(core.transferFolder())
        else
            listOpen = true
    }

    function fileUrl(path) {
        var p = String(path).replace(/\\/g, "/")
        if (p.charAt(0) === "/") p = p.substring(1)
        var escaped = p.split("/").map(function (part) { return encodeURIComponent(part) }).join("/")
        // A drive letter's colon stays as it is.
        escaped = escaped.replace(/^([A-Za-z])%3A/, "$1:")
        return "file:///" + escaped
    }

    function keep(path) {
        var seen = core && core.pictureAdded && core.pictureAdded.request !== undefined ? Number(core.pictureAdded.request) : 0
        lastRequest = Math.max(lastRequest, isNaN(seen) ? 0 : seen) + 1
        waitingFor = path
        waitingRequest = lastRequest
        core.pictureAdd(path, lastRequest)
    }

    function placeName(p) {
        if (!p) return ""
        if (p.kind === "device") return "This device"
        var title = p.kind === "sd" ? "SD card" : "USB drive"
        return p.label ? title + " " + p.label : title
    }

    function pathOfUrl(url) {
        var s = String(url)
        var windows = Qt.platform.os === "windows"
        if (s.indexOf("file:///") === 0) s = (windows ? "" : "/") + s.substring(8)
        return decodeURIComponent(s)
    }

    function heard() {
        var rec = core ? core.pictureAdded : null
        if (!rec || waitingFor === "" || rec.from !== waitingFor) return
        // A core that echoes request numbers must echo ours; one that doesn't is matched by path.
        if (rec.request !== undefined && Number(rec.request) !== waitingRequest) return
        var name = String(rec.name)
        waitingFor = ""
        waitingRequest = 0
        chosen(name)
    }

    onListOpenChanged: if (core) core.placesWatch(listOpen)
    onPathChanged: list.contentY = 0

    Connections {
        target: picker.core
        ignoreUnknownSignals: true
        function onSavedChanged() { picker.heard() }
    }

    // Tests put a stand-in in the system dialogs' place.
    property url pickerSource: "../pages/FilePicker.qml"
    readonly property alias dialog: dialogLoader.item
    Loader {
        id: dialogLoader
        active: picker.app !== null && picker.app !== undefined && picker.app.fileDialogs === true
        source: picker.pickerSource
        onLoaded: {
            item.core = picker.core
            item.pictures = true
        }
        Connections {
            target: dialogLoader.item
            ignoreUnknownSignals: true
            function onOpenChosen(file) { picker.keep(picker.pathOfUrl(file)) }
        }
    }

    component Button: Rectangle {
        id: b
        property string text: ""
        property bool dark: false
        property int textPx: 16
        signal clicked()
        radius: 8
        border.width: 1.5
        border.color: Theme.c("#1e2a33")
        color: "transparent"
        Text {
            id: bt
            objectName: "buttonText"
            anchors.centerIn: parent
            text: b.text
            font.pixelSize: b.textPx
            color: b.dark ? Theme.c("white") : Theme.c("#1b1f24")
        }
        readonly property real labelWidth: bt.implicitWidth
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: b.clicked()
        }
    }

    Rectangle {
        objectName: "dim"
        anchors.fill: parent
        color: Theme.keep("#66000000")
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: picker.listOpen = false
        }
    }

    Rectangle {
        id: card
        objectName: "card"
        width: Math.min(640, picker.width - 32)
        height: picker.height - 48
        anchors.centerIn: parent
        radius: 16
        color: Theme.c("#ffffff")
        // Taps on the card stay on the card.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }

        Column {
            id: head
            objectName: "head"
            x: 20
            y: 20
            width: card.width - 40
            spacing: 10
            Text {
                text: "Choose a picture"
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
            }
            Flow {
                width: parent.width
                spacing: 8
                visible: (picker.places.places || []).length > 0
                Repeater {
                    model: picker.places.places || []
                    delegate: Button {
                        required property var modelData
                        objectName: "place_" + modelData.id
                        readonly property bool isOpen: modelData.id === picker.places.open
                        text: picker.placeName(modelData)
                        dark: isOpen
                        width: Math.max(120, labelWidth + 28)
                        height: 48
                        color: isOpen ? Theme.c("#1e2a33") : Theme.c("#ffffff")
                        onClicked: picker.core.placeOpen(modelData.id)
                    }
                }
            }
            Text {
                visible: picker.busy
                text: "Opening the drive…"
                font.pixelSize: 16
                color: Theme.c("#1b1f24")
            }
            Text {
                objectName: "error"
                visible: typeof picker.places.error === "string" && picker.places.error !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: visible ? picker.places.error : ""
                font.pixelSize: 16
                color: Theme.c("#b42318")
            }
            Row {
                visible: !picker.busy && picker.path !== ""
                width: parent.width
                spacing: 10
                Button {
                    id: upButton
                    objectName: "upButton"
                    visible: picker.folder !== ""
                    width: 72
                    height: 44
                    text: "Up"
                    onClicked: picker.core.placeFolder("..")
                }
                Text {
                    objectName: "location"
                    width: parent.width - (upButton.visible ? upButton.width + 10 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.c("#1b1f24")
                    text: picker.placeOpen === null ? ""
                          : picker.placeName(picker.placeOpen)
                            + (picker.folder !== "" ? " / " + picker.folder.split("/").join(" / ") : "")
                }
            }
        }

        Flickable {
            id: list
            objectName: "list"
            x: 20
            y: head.y + head.height + 20
            width: card.width - 40
            height: Math.max(0, foot.y - 20 - y)
            clip: true
            contentHeight: items.height
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: items
                width: list.width
                spacing: 6
                Repeater {
                    model: picker.busy ? [] : (picker.places.folders || [])
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "folder_" + modelData
                        width: items.width
                        height: 52
                        radius: 8
                        color: Theme.c("#f4f6f8")
                        Text {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData + "  ›"
                            font.pixelSize: 16
                            color: Theme.c("#1b1f24")
                        }
                        TapHandler {
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: picker.core.placeFolder(modelData)
                        }
                    }
                }
                Text {
                    objectName: "emptyNote"
                    visible: !picker.busy && picker.path !== "" && picker.pictureFiles.length === 0
                    width: items.width
                    wrapMode: Text.WordWrap
                    text: "There are no pictures (PNG or JPEG) in this folder."
                    font.pixelSize: 16
                    color: Theme.c("#5b6670")
                }
                Flow {
                    width: items.width
                    spacing: 8
                    Repeater {
                        model: picker.busy ? [] : picker.pictureFiles
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "picture_" + modelData.name
                            width: 136
                            height: 128
                            radius: 8
                            color: Theme.c("#f4f6f8")
                            border.width: 1
                            border.color: Theme.c("#c9d0d6")
                            Image {
                                x: 6
                                y: 6
                                width: parent.width - 12
                                height: 90
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                sourceSize.width: 248
                                source: picker.fileUrl(modelData.path)
                            }
                            Text {
                                x: 6
                                width: parent.width - 12
                                y: parent.height - 6 - height
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                text: modelData.name
                                font.pixelSize: 12
                                color: Theme.c("#1b1f24")
                            }
                            TapHandler {
                                gesturePolicy: TapHandler.ReleaseWithinBounds
                                onTapped: {
                                    picker.keep(modelData.path)
                                    picker.listOpen = false
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            id: foot
            objectName: "foot"
            x: 20
            y: card.height - 20 - height
            width: 110
            height: 48
            text: "Cancel"
            textPx: 17
            onClicked: picker.listOpen = false
        }
    }
}
