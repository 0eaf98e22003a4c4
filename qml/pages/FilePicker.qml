import QtQuick
import QtQuick.Dialogs

// The system's own Save and Open dialogs, for GPX files, dashboards files or pictures. Loaded
// only where the window uses them, so the Dialogs module is needed only there.
Item {
    id: picker
    property bool dashboards: false
    property bool pictures: false
    signal saveChosen(url file)
    signal openChosen(url file)
    property alias saveDialog: saveDialog
    property alias openDialog: openDialog

    // `folder` is a folder URL; the proposed file is made from it by QUrl, not by joining texts.
    function save(folder, name) {
        saveDialog.currentFolder = folder
        saveDialog.selectedFile = core ? core.fileInFolder(folder, name) : folder
        saveDialog.open()
    }
    function open(folder) {
        openDialog.currentFolder = folder
        openDialog.open()
    }
    // The page's core, for making URLs (set by the page that loads the picker).
    property var core: null

    FileDialog {
        id: saveDialog
        title: "Export"
        fileMode: FileDialog.SaveFile
        nameFilters: picker.dashboards ? ["Dashboards (*.tldash)"] : ["GPX files (*.gpx)"]
        defaultSuffix: picker.dashboards ? "tldash" : "gpx"
        onAccepted: picker.saveChosen(selectedFile)
    }
    FileDialog {
        id: openDialog
        title: picker.pictures ? "Choose a picture" : "Import"
        fileMode: FileDialog.OpenFile
        nameFilters: picker.pictures ? ["Pictures (*.png *.jpg *.jpeg)"]
                     : picker.dashboards ? ["Dashboards (*.tldash)", "All files (*)"] : ["GPX files (*.gpx)", "All files (*)"]
        onAccepted: picker.openChosen(selectedFile)
    }
}
