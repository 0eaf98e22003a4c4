import QtQuick
import Navorin

// The names and paths of the boat's values as the Dashboard page keeps them: taken again only
// when a path or a name changes, not at every poll's new numbers.
QtObject {
    id: naming
    required property var page
    // The values' paths and names in one text, which changes only when a path or a name does:
    // the Default dashboard and the tiles' names follow it, not every poll's new numbers.
    // Made by one join: adding the pieces one by one made some two hundred strings a poll for
    // the script heap's collector to sweep.
    readonly property string boatNamesKey: {
        var values = page.coreValues
        var parts = new Array(4 * values.length)
        for (var i = 0; i < values.length; i++) {
            var v = values[i]
            parts[4 * i] = v.path
            parts[4 * i + 1] = v.kind || ""
            parts[4 * i + 2] = v.name || ""
            parts[4 * i + 3] = v.short || ""
        }
        return parts.join("\u0001")
    }
    property var boatPathsKept: []
    property var boatNamesKept: ({})
    property var boatShortsKept: ({})
    // Each path's name and short name, the first of a path as the tiles' look-ups find it.
    property var valueNames: ({})
    property var valueShorts: ({})
    // Every value's path and kind, for what counts or lists the values a tile may show.
    property var boatPathList: []
    property var valueKinds: []
    onBoatNamesKeyChanged: keepNames()
    function keepNames() {
        var values = page.coreValues
        var names = Object.create(null), shorts = Object.create(null), paths = []
        values.forEach(function (v) {
            if (!(v.path in names)) {
                names[v.path] = v.name
                if (v.short) shorts[v.path] = v.short
            }
            if (v.kind !== "text") paths.push(v.path)
        })
        valueNames = names
        valueShorts = shorts
        boatPathList = values.map(function (v) { return v.path })
        valueKinds = values.map(function (v) { return { path: v.path, kind: v.kind } })
        if (JSON.stringify(paths) === JSON.stringify(boatPathsKept)) return
        var allNames = {}, allShorts = {}
        values.forEach(function (v) {
            allNames[v.path] = v.name
            if (v.short) allShorts[v.path] = v.short
        })
        boatNamesKept = allNames
        boatShortsKept = allShorts
        boatPathsKept = paths
    }
}
