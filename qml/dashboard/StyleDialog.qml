import QtQuick
import Navorin

// The Style dialog of the dashboard shown, in four tabs. It has nothing to save: each choice
// is written at once and the dashboard behind follows, a slider even while it is dragged.
// The page's picture chooser lives here too, so a picture arriving after the dialog closed
// still becomes the background.
Item {
    id: styleRoot
    required property var page
    anchors.fill: parent
    z: 101
    readonly property var style: page.style
    readonly property bool hasPicture: typeof style.picture === "string" && style.picture !== ""
    property alias dialog: styleDialog
    property alias picker: picker

    DashDialog {
        id: styleDialog
        objectName: "styleDialog"
        visible: styleRoot.page.styleOpen
        title: "Style"
        closeX: true
        maxWidth: 480
        onDismissed: styleRoot.page.styleOpen = false

        Column {
            width: parent.width
            spacing: 14

            Item {
                id: strip
                width: parent.width
                height: 48
                Rectangle { y: parent.height - 1.5; width: parent.width; height: 1.5; color: Theme.c("#1e2a33") }
                Row {
                    spacing: -1.5
                    Repeater {
                        model: [{ id: "colors", text: "Colors" }, { id: "names", text: "Labels" },
                                { id: "tiles", text: "Tiles" }, { id: "picture", text: "Picture" }]
                        Rectangle {
                            id: tab
                            required property var modelData
                            readonly property bool on: styleRoot.page.styleTab === modelData.id
                            objectName: "tab_" + modelData.id
                            width: tabText.implicitWidth + 36
                            height: 48
                            color: on ? Theme.c("#1e2a33") : Theme.c("#ffffff")
                            border.width: 1.5
                            border.color: Theme.c("#1e2a33")
                            Text {
                                id: tabText
                                anchors.centerIn: parent
                                text: tab.modelData.text
                                font.pixelSize: 16
                                color: tab.on ? Theme.c("#ffffff") : Theme.c("#1e2a33")
                            }
                            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: styleRoot.page.styleTab = tab.modelData.id }
                        }
                    }
                }
            }

            // Every tab is laid out all the time, so the space is the tallest one's and the
            // dialog keeps its size as the tabs change; the others are hidden and take no touch.
            Item {
                id: tabs
                objectName: "tabSpace"
                width: parent.width
                height: Math.max(colorsTab.height, namesTab.height, tilesTab.height, pictureTab.height)

                Column {
                    id: colorsTab
                    objectName: "colorsTab"
                    readonly property bool shown: styleRoot.page.styleTab === "colors"
                    width: parent.width; spacing: 14
                    opacity: shown ? 1 : 0; enabled: shown
                    StyleChoice {
                        objectName: "colorsChoice"
                        title: "Colors"
                        choices: [{ id: "light", text: "Light" }, { id: "dark", text: "Dark" }]
                        chosen: styleRoot.style.colors === "dark" ? "dark" : "light"
                        onPicked: (id) => styleRoot.page.setStyle("colors", id)
                    }
                    StyleChoice {
                        objectName: "backgroundChoice"
                        title: "Background"
                        choices: [{ id: "tiles", text: "Same as tiles" }, { id: "apart", text: "Different" },
                                  { id: "picture", text: "Picture", off: !styleRoot.hasPicture }]
                        chosen: styleRoot.page.backgroundPicture ? "picture" : styleRoot.page.backgroundAsTiles ? "tiles" : "apart"
                        onPicked: (id) => styleRoot.page.setStyle("background", id)
                    }
                }

                Column {
                    id: namesTab
                    objectName: "namesTab"
                    readonly property bool shown: styleRoot.page.styleTab === "names"
                    width: parent.width; spacing: 14
                    opacity: shown ? 1 : 0; enabled: shown
                    StyleChoice {
                        objectName: "labelsChoice"
                        title: "Labels"
                        note: "Short: SOG, COG, AWA, DBT..., as instruments show them."
                        choices: [{ id: "full", text: "Full" }, { id: "short", text: "Short" }]
                        chosen: styleRoot.page.shortLabels ? "short" : "full"
                        onPicked: (id) => styleRoot.page.setStyle("labels", id)
                    }
                    StyleChoice {
                        objectName: "layoutChoice"
                        title: "Layout"
                        choices: [{ id: "standard", text: "Standard" }, { id: "far", text: "Large" }]
                        chosen: styleRoot.page.tileLayout
                        onPicked: (id) => styleRoot.page.setStyle("layout", id)
                    }
                    Row {
                        spacing: 28
                        AlignChoice {
                            objectName: "labelAlignChoice"
                            title: "Label"
                            chosen: styleRoot.page.labelAlign
                            onPicked: (id) => styleRoot.page.setStyle("labelAlign", id)
                        }
                        AlignChoice {
                            objectName: "valueAlignChoice"
                            title: "Value"
                            chosen: styleRoot.page.valueAlign
                            onPicked: (id) => styleRoot.page.setStyle("valueAlign", id)
                        }
                    }
                }

                Column {
                    id: tilesTab
                    objectName: "tilesTab"
                    readonly property bool shown: styleRoot.page.styleTab === "tiles"
                    width: parent.width; spacing: 14
                    opacity: shown ? 1 : 0; enabled: shown
                    StyleChoice {
                        objectName: "sizeChoice"
                        title: "Size"
                        note: "Fill the screen stretches tiles that stop short of the screen's edges. Editing shows them as made."
                        choices: [{ id: "made", text: "As made" }, { id: "fill", text: "Fill the screen" }]
                        chosen: styleRoot.style.size === "fill" ? "fill" : "made"
                        onPicked: (id) => styleRoot.page.setStyle("size", id)
                    }
                    Repeater {
                        model: styleRoot.page.tileNumbers
                        StyleSlider {
                            required property var modelData
                            objectName: "slider_" + modelData.key
                            page: styleRoot.page
                            key: modelData.key
                            title: modelData.title
                            low: modelData.low
                            high: modelData.high
                            value: styleRoot.page.styleNumber(modelData.key, modelData.otherwise, modelData.low, modelData.high)
                            unit: "px"
                        }
                    }
                }

                Column {
                    id: pictureTab
                    objectName: "pictureTab"
                    readonly property bool shown: styleRoot.page.styleTab === "picture"
                    width: parent.width; spacing: 14
                    opacity: shown ? 1 : 0; enabled: shown
                    Row {
                        spacing: 10
                        BarButton {
                            objectName: "choosePicture"
                            text: styleRoot.hasPicture ? "Change picture" : "Choose a picture"
                            onClicked: { styleRoot.page.pictureFor = "background"; picker.pick() }
                        }
                        BarButton {
                            objectName: "removePicture"
                            visible: styleRoot.hasPicture
                            text: "Remove"
                            ink: Theme.c("#b42318")
                            onClicked: {
                                var change = { picture: "", picture_frame: null }
                                if (styleRoot.style.background === "picture") change.background = "apart"
                                styleRoot.page.setStyles(change)
                            }
                        }
                    }
                    PictureFraming {
                        objectName: "backgroundFraming"
                        visible: styleRoot.hasPicture
                        width: parent.width
                        aspect: styleRoot.page.width / Math.max(1, styleRoot.page.height)
                        source: styleRoot.page.pictureUrl(styleRoot.style.picture)
                        frame: styleRoot.page.backgroundFrame
                        onFramed: (f) => styleRoot.page.setStyle("picture_frame", f)
                    }
                }
            }
        }
    }

    PicturePicker {
        id: picker
        objectName: "picturePicker"
        app: styleRoot.page.window
        onChosen: (name) => styleRoot.page.pictureChosen(name)
    }
}
