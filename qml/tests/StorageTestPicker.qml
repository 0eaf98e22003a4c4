import QtQuick

// Stands in for the system's file dialogs where a test checks only what the page asks of them:
// the same members as FilePicker, with the folder and name it was asked for kept.
Item {
    property bool dashboards: false
    property bool pictures: false
    property var core: null
    signal saveChosen(url file)
    signal openChosen(url file)
    property var asked: null
    function save(folder, name) { asked = { what: "save", folder: String(folder), name: name, dashboards: dashboards, file: String(core.fileInFolder(folder, name)) } }
    function open(folder) { asked = { what: "open", folder: String(folder), dashboards: dashboards } }
}
