import QtQuick

// Errors that the core keeps in the state document and no panel of the chart page shows: a
// settings file that can't be opened, the chart library's last error (its folder or a chart
// job) and a failed forecast download the user asked for. Each new text goes to the notice
// chip once; the same error again after it was cleared is told again.
QtObject {
    id: errors
    required property var app
    readonly property var core: app.core
    readonly property string settingsText: core && !core.settingsReady && core.settingsError ? String(core.settingsError) : ""
    readonly property string chartsText: core && core.charts && core.charts.last_error ? String(core.charts.last_error) : ""
    readonly property string weatherText: core && core.weather && core.weather.error ? String(core.weather.error) : ""
    property var told: ({ settings: "", charts: "", weather: "" })
    // What this put on the chip last: errors arriving together (settings and charts at start)
    // are joined rather than replace each other.
    property string shown: ""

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
    Component.onCompleted: { check("settings", settingsText); check("charts", chartsText); check("weather", weatherText) }
}
