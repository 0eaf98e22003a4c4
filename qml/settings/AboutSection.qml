import QtQuick
import QtQuick.Window
import Navorin
import "../js/Settings.js" as Settings

// About: the product, where its data comes from, the licence texts, and live diagnostics for
// bug reports, refreshed once a second by a timer rather than bound to the map.
Column {
    id: aboutPage
    required property var page
    readonly property var core: page.core
    readonly property var app: page.app
    readonly property string site: "tidelark.example.org"
    property var diagnosticRows: []
    readonly property var licenceDocs: [
        { title: "Notices", file: "THIRD-PARTY-NOTICES.txt" },
        { title: "LGPL 3", file: "LGPL-3.0-only.txt" },
        { title: "GPL 3", file: "GPL-3.0-only.txt" },
        { title: "BSD 2-Clause", file: "BSD-2-Clause.txt" },
        { title: "MIT", file: "MIT.txt" },
        { title: "Libraries", file: "LIBRARIES.txt" }
    ]
    // The libraries file holds one notice per Debian package: shown as a list, each opened
    // alone (the whole file is more than a screen's text can lay out at once on a board).
    readonly property string librariesFile: "LIBRARIES.txt"
    property var libraryNotices: []
    property string libraryOpen: ""
    property string licenceOpen: ""
    property string licenceText: ""
    property bool copied: false
    property alias refreshTimer: refresh
    property alias copiedTimer: copiedTimer
    readonly property bool diagnosticsOn: page.visible && page.section === "about"
    visible: page.section === "about"
    spacing: 14

    onDiagnosticsOnChanged: {
        core.diagnostics(diagnosticsOn)
        if (diagnosticsOn) diagnosticRows = diagnostics()
    }
    Timer { id: refresh; interval: 1000; repeat: true; running: aboutPage.diagnosticsOn; onTriggered: aboutPage.diagnosticRows = aboutPage.diagnostics() }
    Timer { id: copiedTimer; interval: 2000; onTriggered: aboutPage.copied = false }

    function known(v) { return v !== undefined && v !== null && v !== "" }
    function openLicence(file) {
        libraryOpen = ""
        if (licenceOpen === file) { licenceOpen = ""; licenceText = ""; libraryNotices = []; return }
        if (file === librariesFile) {
            libraryNotices = splitNotices(core.licenceText(file))
            licenceText = ""
        } else {
            libraryNotices = []
            licenceText = core.licenceText(file)
        }
        licenceOpen = file
    }
    // "=== name" starts each notice; the lines before the first are the file's preface.
    function splitNotices(text) {
        var out = []
        var parts = ("\n" + text).split("\n=== ")
        for (var i = 1; i < parts.length; i++) {
            var nl = parts[i].indexOf("\n")
            var name = nl < 0 ? parts[i] : parts[i].slice(0, nl)
            var body = nl < 0 ? "" : parts[i].slice(nl + 1)
            var libs = ""
            var m = /^Libraries: (.*)$/m.exec(body)
            if (m) libs = m[1]
            body = body.replace(/^(Libraries|Packages): .*\n/mg, "")
            out.push({ name: name, libraries: libs, text: body.trim() })
        }
        return out
    }
    function diagnostics() {
        var b = app.buildInfo || {}, sys = core.system || {}, c = core.charts || {}
        var rows = []
        function add(label, value) { if (known(value)) rows.push([label, String(value)]) }
        var R = Settings.R, M = Settings.megabytes
        add("Version", (b.version || "?") + " (" + (b.commit || "?") + (known(b.commitDate) ? ", " + b.commitDate : "") + ")")
        add("Device", sys.device)
        add("System", known(sys.os) ? sys.os : b.os)
        if (typeof b.qt === "string" && b.qt !== "") add("Qt", b.qt + ", " + b.platform)
        if (app.gpu) add("Graphics", app.gpu)
        add("Screen", app.width + " × " + app.height + ", scale " + Screen.devicePixelRatio)
        if (sys.cpus !== undefined && sys.cpus !== null) {
            add("CPU", "this app " + R(sys.cpu_app || 0) + " %, whole device " + R(sys.cpu_all || 0) + " % (" + sys.cpus + " cores)")
            add("Temperature", known(sys.temperature_c) ? R(sys.temperature_c) + " °C" : "Not available")
            add("Power", sys.throttled)
            add("Memory", "this app " + M(sys.memory_app_mb) + ", device " + M(sys.memory_used_mb) + " of " + M(sys.memory_total_mb) + " in use")
            if (known(sys.disk_free_mb)) add("Free space", M(sys.disk_free_mb))
            add("Running for", Settings.duration(sys.running_s || 0))
        } else {
            add("CPU", "Measuring…")
        }
        if (app.frameCounter) add("Frame rate", Number(app.frameCounter.fps).toFixed(1) + " a second")
        var ch = app.shownChart
        if (ch && ch.mapViewNow) {
            var v = ch.mapViewNow()
            add("Map", "zoom " + Number(v.zoom).toFixed(1) + " at " + Number(v.lat).toFixed(5) + ", " + Number(v.lon).toFixed(5) + "; "
                + (ch.courseUp === true ? "course up" : "north up") + ", turned " + R(ch.mapBearing || 0) + "°; "
                + (ch.following === true ? "following the boat" : "not following"))
        }
        var charts = known(c.chartset) ? String(c.chartset) : "none"
        if (app.chartset && app.chartset.format !== undefined) charts += ", format " + app.chartset.format
        if (sys.chart_format !== undefined && sys.chart_format !== null) charts += " (this app makes " + sys.chart_format + ")"
        charts += "; " + (c.installed_count || 0) + " charts, " + M((c.installed_size || 0) / 1048576)
        add("Charts", charts)
        if (typeof sys.tide_data === "string" && sys.tide_data !== "") add("Tide data", "NOAA, downloaded " + sys.tide_data)
        add("Position", core.hasPosition ? "from " + (core.positionSource || "?") + (core.positionStale ? ", stale" : "") : "none")
        var conns = (core.connections || []).map(function (x) {
            return x.label + ": " + x.status + (x.status === "receiving" ? " " + R(x.rate || 0) + "/s" : "")
        })
        add("Connections", conns.length > 0 ? conns.join("; ") : "none")
        add("Settings file", b.settingsFile)
        add("Charts folder", b.chartsFolder)
        add("Data folder", b.dataFolder)
        return rows
    }
    function report() {
        var lines = ["Tidelark Navorin diagnostics"]
        diagnostics().forEach(function (r) { lines.push(r[0] + ": " + r[1]) })
        lines.push("Settings: " + JSON.stringify(core.settings || {}))
        return lines.join("\n") + "\n"
    }

    Text {
        objectName: "aboutText"
        width: aboutPage.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: 15
        lineHeight: 1.3
        color: Theme.c("#1b1f24")
        text: {
            var b = aboutPage.app.buildInfo || {}
            var sys = aboutPage.core.system || {}
            var p = ["Tidelark Navorin, version " + (b.version || "?") + ".",
                     "Charts: NOAA Electronic Navigational Charts. World map: made with Natural Earth."]
            if (typeof sys.tide_data === "string" && sys.tide_data !== "")
                p.push("Tides: predictions from NOAA CO-OPS data, downloaded " + sys.tide_data + ".")
            p.push("Test version: not for navigation.")
            return p.join("\n\n")
        }
    }
    Column {
        width: aboutPage.width
        spacing: 8
        Item { width: 1; height: 8 }
        Text { text: "Website and contact"; font.pixelSize: 18; font.bold: true; color: Theme.c("#1b1f24") }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            text: "News, help and ways to get in touch: " + aboutPage.site
        }
        SettingTextButton { text: "Open " + aboutPage.site; onClicked: Qt.openUrlExternally("https://" + aboutPage.site + "/") }
    }
    Column {
        width: aboutPage.width
        spacing: 8
        Item { width: 1; height: 8 }
        Text { text: "Open-source software"; font.pixelSize: 18; font.bold: true; color: Theme.c("#1b1f24") }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.c("#5b6670")
            text: "Tidelark is built on open-source software. Tap to read the notices and the licenses."
        }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: aboutPage.licenceDocs
                SettingTextButton {
                    required property var modelData
                    objectName: "licence-" + modelData.file
                    text: modelData.title
                    light: aboutPage.licenceOpen !== modelData.file
                    onClicked: aboutPage.openLicence(modelData.file)
                }
            }
        }
        Text {
            objectName: "licenceText"
            visible: aboutPage.licenceOpen !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.c("#1b1f24")
            text: aboutPage.licenceText
        }
        Repeater {
            model: aboutPage.libraryNotices
            Column {
                required property var modelData
                width: aboutPage.width
                spacing: 4
                Rectangle {
                    objectName: "library-" + modelData.name
                    width: parent.width
                    height: Math.max(48, libraryTitle.implicitHeight + 16)
                    radius: 6
                    color: Theme.c(aboutPage.libraryOpen === modelData.name ? "#e9edf0" : "#ffffff")
                    border.width: 1
                    border.color: Theme.c("#c9d1d8")
                    Text {
                        id: libraryTitle
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 10
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        color: Theme.c("#1b1f24")
                        text: modelData.name + (modelData.libraries !== "" ? "  ·  " + modelData.libraries : "")
                    }
                    TapHandler { onTapped: aboutPage.libraryOpen = aboutPage.libraryOpen === modelData.name ? "" : modelData.name }
                }
                Text {
                    objectName: "libraryText"
                    visible: aboutPage.libraryOpen === modelData.name
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.c("#1b1f24")
                    text: visible ? modelData.text : ""
                }
            }
        }
    }
    Column {
        width: aboutPage.width
        spacing: 6
        Item { width: 1; height: 8 }
        Text { text: "For bug reports"; font.pixelSize: 18; font.bold: true; color: Theme.c("#1b1f24") }
        Repeater {
            model: aboutPage.diagnosticRows
            Row {
                required property var modelData
                width: aboutPage.width
                spacing: 12
                Text { width: 130; text: modelData[0]; font.pixelSize: 14; color: Theme.c("#5b6670") }
                Text {
                    width: aboutPage.width - 142
                    text: modelData[1]
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 14
                    color: Theme.c("#1b1f24")
                }
            }
        }
        Item { width: 1; height: 2 }
        Row {
            spacing: 12
            SettingTextButton {
                objectName: "copy"
                text: aboutPage.copied ? "Copied" : "Copy"
                onClicked: { aboutPage.core.copyText(aboutPage.report()); aboutPage.copied = true; copiedTimer.restart() }
            }
            SettingTextButton { objectName: "saveReport"; text: "Save to a file"; onClicked: aboutPage.core.saveReport(aboutPage.report()) }
        }
    }
}
