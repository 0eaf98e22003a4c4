import QtQuick

// A stand-in Dashboard page for the Storage page's tests: its list of dashboards and the calls
// the Storage page makes, recorded; importDashes adds as many as there is room for.
QtObject {
    property var allDashes: []
    property var calls: []
    function record(what) { var c = calls.slice(); c.push(what); calls = c }
    function showDash(id) { record("showDash " + id) }
    function hideDash(id, hidden) { record("hideDash " + id + " " + hidden) }
    function renameDash(id, name) { record("renameDash " + id + " " + name) }
    function deleteDash(id) { record("deleteDash " + id) }
    function moveDash(id, by) { record("moveDash " + id + " " + by) }
    function importDashes(list) {
        var room = Math.max(0, 20 - allDashes.length)
        var added = Math.min(room, list.length)
        record("importDashes " + list.map(function (d) { return d.name }).join(","))
        return { list: allDashes.concat(list.slice(0, added)), added: added, skipped: list.length - added }
    }
}
