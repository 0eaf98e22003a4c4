import QtQuick

// Errors that the core keeps in the state document and no panel of the chart page shows: a
// settings file that can't be opened, the chart library's last error (its folder or a chart
// job) and a failed forecast download the user asked for. Each new text goes to the notice
// chip once; the same error again after it was cleared is told again.
//
// What the settings section holds as its "last_error" when it reaches the chip (the settings
// can't be opened, a change refused for it, a file kept aside or found empty) stays there
// until the sailor taps it: the six seconds don't end it, and a later notice joins it rather
// than replacing it. Ordinary refusals come as "Setting not changed: ..." notices, which
// differ from "last_error", and keep their six seconds.
QtObject {
    id: errors
    required property var app
    readonly property var core: app.core
    readonly property string settingsText: core && !core.settingsReady && core.settingsError ? String(core.settingsError) : ""
    readonly property string settingsLine: core && core.settingsError ? String(core.settingsError) : ""
    readonly property string chartsText: core && core.charts && core.charts.last_error ? String(core.charts.last_error) : ""
    readonly property string weatherText: core && core.weather && core.weather.error ? String(core.weather.error) : ""
    property var told: ({ settings: "", charts: "", weather: "" })
    // What this put on the chip last: errors arriving together (settings and charts at start)
    // are joined rather than replace each other.
    property string shown: ""
    // The settings lines held on the chip until tapped, and the chip's text as last seen.
    property string held: ""
    property string seen: ""

    function check(kind, text) {
        if (told[kind] === text) return
        var t = Object.assign({}, told)
        t[kind] = text
        told = t
        if (text === "" || app.noticeText.split("\n").indexOf(text) >= 0) return
        shown = shown !== "" && app.noticeText === shown ? shown + "\n" + text : text
        app.showNotice(shown)
    }
    onSettingsTextChanged: check("settings", settingsText)
    onChartsTextChanged: check("charts", chartsText)
    onWeatherTextChanged: check("weather", weatherText)
    onSettingsLineChanged: hold()
    Component.onCompleted: { check("settings", settingsText); check("charts", chartsText); check("weather", weatherText) }

    // The chip's text changed: a settings line on it is held; a notice that would replace held
    // lines is shown after them; an empty chip is a tap, unless the six seconds of a notice
    // shown after held lines ran out, which leaves the held lines.
    function noticeChanged() {
        var now = app.noticeText, before = seen
        if (now === "") {
            if (held !== "" && before !== held && before.indexOf(held + "\n") === 0 && !app.noticeTimer.running) {
                seen = held
                app.noticeText = held
                return
            }
            held = ""
            seen = ""
            return
        }
        seen = now
        hold()
    }
    function hold() {
        var now = app.noticeText
        if (now === "") return
        var lines = now.split("\n")
        var keep = held === "" ? [] : held.split("\n")
        if (settingsLine !== "" && lines.indexOf(settingsLine) >= 0 && keep.indexOf(settingsLine) < 0) keep.push(settingsLine)
        if (keep.length === 0) return
        held = keep.join("\n")
        var rest = lines.filter(function (l) { return keep.indexOf(l) < 0 })
        var want = rest.length > 0 ? held + "\n" + rest.join("\n") : held
        if (want !== now) {
            seen = want
            app.noticeText = want
        }
        settle()
    }
    // Held lines alone have no end but a tap.
    function settle() {
        if (held !== "" && app.noticeText === held && app.noticeTimer.running) app.noticeTimer.stop()
    }
    property Connections chip: Connections {
        target: errors.app
        function onNoticeTextChanged() { errors.noticeChanged() }
    }
    property Connections clock: Connections {
        target: errors.app.noticeTimer
        function onRunningChanged() { errors.settle() }
    }
}
