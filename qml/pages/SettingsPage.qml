import QtQuick
import QtQuick.Window
import Navorin
import "../js/Settings.js" as Settings

// The Settings page: sections on the left, the shown section's rows from the core's settings
// schema on the right, with the connections, Wi-Fi, time zone and About sections. Every change
// is one command; the rows show what the core publishes next.
Rectangle {
    id: page
    required property QtObject core
    required property var app
    signal openCharts()

    readonly property bool isSettingsPage: true
    readonly property Item pageItem: page
    property string section: "boat"
    readonly property bool hasWifi: !!core.wifi && typeof core.wifi.device === "string" && core.wifi.device !== ""
    readonly property bool hasTimeZone: !!core.timeZone && typeof core.timeZone.zone === "string" && core.timeZone.zone !== ""
    readonly property var sections: makeSections(hasWifi, hasTimeZone)
    readonly property var current: {
        for (var i = 0; i < sections.length; i++) if (sections[i].id === section) return sections[i]
        return sections[0]
    }
    property bool showAdvanced: false
    property var revealing: null
    readonly property real contentWidth: content.width
    property alias content: content
    property alias flick: flick
    property alias list: list
    property alias revealTimer: revealTimer
    property alias connPage: connPage
    property alias wifiPage: wifiPage
    property alias timePage: timePage
    property alias aboutPage: aboutPage
    property alias joinPanel: joinPanel
    property alias wrongNetwork: wrongNetwork

    color: Theme.c("#f4f6f8")
    // The words of a link (Reset, Details, Look again): the accent orange, darker by day and
    // lightened at dusk and night until it reads on the page's lightest ground, a panel's grey.
    readonly property color link: {
        var day = "#b93a0a"
        if (Theme.palette === "day" || !Theme.styles) return day
        return Theme.legible(Theme.styles.colour(day, Theme.palette, true), day, Theme.palette, true, "#e9edf0")
    }

    function makeSections(wifi, tz) {
        var s = [{ id: "boat", title: "Boat", prefix: "boat." }, { id: "connections", title: "Connections", prefix: "" }]
        if (wifi) s.push({ id: "wifi", title: "Wi-Fi", prefix: "" })
        if (tz) s.push({ id: "time", title: "Time zone", prefix: "" })
        s.push({ id: "display", title: "Display", prefix: "display." },
               { id: "units", title: "Units", prefix: "units." },
               { id: "alarms", title: "Alarms", prefix: "alarms." },
               { id: "charts", title: "Charts", prefix: "charts." },
               { id: "about", title: "About", prefix: "" })
        return s
    }
    onSectionChanged: {
        showAdvanced = false
        // A section opens at its top, not at where the last one was left.
        flick.contentY = 0
        flick.fit()
        if (section === "charts") {
            section = "boat"
            openCharts()
        }
    }

    function defs(prefix, advanced) {
        if (!prefix) return []
        return (core.settingsSchema || []).filter(function (d) {
            return typeof d.key === "string" && d.key.indexOf(prefix) === 0 && (d.advanced === true) === advanced
        })
    }
    // The sub-settings drawn in a switch's panel, from the whole schema.
    function subsOf(key) {
        return (core.settingsSchema || []).filter(function (d) { return words[d.key] !== undefined && words[d.key].dependsOn === key })
    }
    readonly property bool hasAdvancedToggle: defs(current.prefix, true).some(function (d) {
        return !(words[d.key] && words[d.key].dependsOn !== undefined)
    })
    // The section a settings error belongs to: a refused value's begins with its key, and
    // everything else the core refuses here is a change to the list of connections. The line
    // shows only there, so that a refusal doesn't follow the sailor to other sections.
    function errorSection(e) {
        if (!e) return ""
        var key = e.indexOf("there is no setting called ") === 0 ? e.slice(27) : e
        for (var i = 0; i < sections.length; i++)
            if (sections[i].prefix !== "" && key.indexOf(sections[i].prefix) === 0) return sections[i].id
        return "connections"
    }
    // The core's refusal of a value begins with the setting's key; the row says it in its own words.
    function refusalFor(key, title) {
        var e = core.settingsError || ""
        if (e.indexOf(key + " ") !== 0) return ""
        return title + e.slice(key.length)
    }

    function reveal(item) {
        revealing = item
        revealTimer.restart()
    }
    Timer {
        id: revealTimer
        interval: 120
        onTriggered: {
            var item = page.revealing
            if (!item) return
            var top = item.mapToItem(content, 0, 0).y + content.y
            var bottom = top + item.height + 24
            if (bottom > flick.contentY + flick.height)
                flick.contentY = Math.max(0, Math.min(bottom - flick.height, flick.contentHeight - flick.height))
            else if (top - 24 < flick.contentY)
                flick.contentY = Math.max(0, top - 24)
        }
    }

    // ---- words for the core's keys and choices
    readonly property var words: ({
        "boat.safety_depth": { title: "Safety depth", help: "Water shallower than this is marked on the chart. Your draft plus a safety margin." },
        "boat.mast_height": { title: "Mast height", zero: "Not set", help: "From the water to the top of your mast, antenna and light included. Bridges and power lines without 3 ft (1 m) to spare are warned about. Not set: no such warnings." },
        "boat.cruise_speed": { title: "Average speed", help: "Your boat's usual speed. Only used to estimate the time of a route before you follow it; it isn't measured. Once you follow a route, your actual speed is used." },
        "boat.fuel_per_hour": { title: "Fuel burned per hour", zero: "Not set", help: "What your boat burns an hour at that speed. Only used to estimate the fuel for a route; it isn't measured. Not set: no fuel estimate is shown." },
        "boat.look_ahead": { title: "Warn of dangers ahead", help: "While you're moving, watches the water ahead along your course for rocks, wrecks, water shallower than your safety depth, and bridges and power lines too low for your mast, at any zoom. At 4 knots or slower, as in a harbor, land, piers and other structures you can see aren't warned of. It doesn't replace a lookout." },
        "boat.look_ahead_minutes": { title: "Look ahead", dependsOn: "boat.look_ahead", help: "How far ahead to watch, in minutes at your speed." },
        "boat.track_spacing": { title: "Track point spacing", help: "A recorded track gets a point each time your boat has moved this far. Closer gives a finer track and bigger files." },
        "boat.look_ahead_width": { title: "Watch width", dependsOn: "boat.look_ahead", help: "How far either side of your course line." },
        "alarms.ships": { title: "Ships passing close", help: "While you're moving, warns when a ship sending AIS will pass closer than this, this soon, if both of you hold your course and speed. Rescue beacons are always warned of." },
        "alarms.ships_distance": { title: "Closer than", dependsOn: "alarms.ships", help: "How close a ship may pass before you're warned." },
        "alarms.ships_minutes": { title: "Within", dependsOn: "alarms.ships", help: "How far ahead to look, in minutes." },
        "alarms.sound": { title: "Sound on this screen", help: "Off: alarms still show, without sound. Useful for a second screen in the cabin." },
        "units.depth": { title: "Depth", help: "Soundings, contours and the safety depth. With fathoms, the safety depth and your mast are in feet." },
        "units.fuel": { title: "Fuel", help: "Fuel estimates and the fuel burned per hour." },
        "units.temperature": { title: "Temperature", help: "Water, air, engine and cabin temperatures on the dashboard. Pressures go with it: psi and inHg with Fahrenheit, bar and hPa with Celsius." },
        "units.time": { title: "Time of day", help: "How times are written everywhere: the clock, sunrise and sunset, tides, the timeline, arrival times. \"Like this device\" follows its regional settings." },
        "units.speed": { title: "Speed and distance", help: "Knots go with nautical miles, mph with miles, km/h with kilometers." },
        "display.palette": { title: "Colors", help: "Day for sunlight. Dusk and Night are dark, so the screen doesn't dazzle; Night is dim and red, to keep your night vision." },
        "display.brightness": { title: "Brightness", help: "Of this screen. Lower it at night." },
        "display.time_return_minutes": { title: "Return to now", help: "The time slider goes back to now after this long without a touch." },
        "display.show_zoom": { title: "Show the zoom level", help: "In the corner of the chart, e.g. \"Zoom 12.4\". Useful when reporting a problem with the chart." }
    })
    readonly property var choiceWords: ({
        "metres": "Meters", "feet": "Feet", "fathoms": "Fathoms", "knots": "Knots", "kmh": "km/h", "mph": "mph",
        "gallons": "Gallons", "liters": "Liters", "fahrenheit": "Fahrenheit (°F)", "celsius": "Celsius (°C)",
        "device": "Like this device", "24h": "24-hour (14:30)", "12h": "12-hour (2:30 PM)",
        "day": "Day", "dusk": "Dusk", "night": "Night"
    })
    property Component settingRow: Component { SettingRow { page: pageItem } }
    property Component entryControl: Component { SettingEntry {} }
    property Component numberControl: Component { SettingStepper {} }
    property Component choiceControl: Component { SettingChoices {} }
    property Component boolControl: Component { SettingToggle {} }

    // The small controls, also reached as SettingsPage.RoundButton and the like.
    component TextButton: SettingTextButton {}
    component ChoiceButton: SettingChoiceButton {}
    component LabelledInput: SettingLabelledInput {}
    component Switch: SettingSwitch {}
    component WifiBars: SettingWifiBars {}
    component LockIcon: SettingLockIcon {}
    component RoundButton: SettingRoundButton {}

    // ---- connection words (shared by the Connections section's parts)
    function statusOf(id) { return Settings.statusOf(core.connections, id) }
    function entryShown(e) { return e.type !== "gpsd" || statusOf(e.id) !== null }
    function entryTitle(e, st) {
        var t = e.type === "usb_gps" && st ? st.label : e.label
        if (Settings.isNetworkType(e.type)) t += connPage.openId === e.id ? "  ▾" : "  ▸"
        return t
    }
    function listWords(items) { return Settings.listWords(items) }
    function statusWords(c) { return Settings.statusWords(c) }
    function entryNote(e, st) { return Settings.entryNote(e, st) }

    // ---- Wi-Fi
    readonly property bool wifiOn: visible && section === "wifi"
    property string openSsid: ""
    property string joinSsid: ""
    onWifiOnChanged: {
        core.wifiWatch(wifiOn)
        if (!wifiOn) { openSsid = ""; joinSsid = "" }
    }
    onHasWifiChanged: if (!hasWifi && section === "wifi") section = "connections"
    function wifiNote(n) { return Settings.wifiNote(n, core.wifi ? core.wifi.joining : null) }
    function chooseNetwork(n) {
        // The join panel covers the rows: a tap on its Join is never also a tap on a row.
        if (joinSsid !== "") return
        if (!n.supported || (core.wifi && core.wifi.joining)) return
        if (n.in_use || n.saved) { openSsid = openSsid === n.ssid ? "" : n.ssid; return }
        openSsid = ""
        if (!n.secure) { core.wifiConnect(n.ssid, ""); return }
        joinSsid = n.ssid
    }

    // ---- About
    readonly property bool diagnosticsOn: visible && section === "about"

    // While a panel covers the page nothing under it takes a tap: pointer handlers under a
    // covering item still see the press, so the page's own are switched off instead.
    readonly property bool covered: joinSsid !== "" || wrongNetwork.opened

    // ---- what is kept while the page is let go out of sight (see HostedPages)
    readonly property bool holding: wrongNetwork.opened
    function memo() {
        return { section: section, showAdvanced: showAdvanced, region: timePage.region, licence: aboutPage.licenceOpen,
                 listY: listFlick.contentY, contentY: flick.contentY }
    }
    function restore(m) {
        // A section gone meanwhile (the Wi-Fi device unplugged) is not come back to.
        if (sections.some(function (s) { return s.id === m.section })) section = m.section
        showAdvanced = m.showAdvanced
        timePage.region = m.region
        if (m.licence !== "") aboutPage.openLicence(m.licence)
        listFlick.contentY = m.listY
        flick.contentY = m.contentY
        flick.fit()
    }

    // ---- the section list: it scrolls, as with the Wi-Fi and Time zone rows it is taller
    // than a small screen, and a fade with an arrow at the edge says there are more rows.
    Rectangle {
        id: list
        enabled: !page.covered
        width: Math.min(220, page.width * 0.3)
        height: page.height
        color: Theme.c("#e9edf0")
        property alias flick: listFlick
        Flickable {
            id: listFlick
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: listColumn.implicitHeight + 24
            Column {
                id: listColumn
                y: 12
                width: list.width
                Text {
                    x: 16
                    text: "Settings"
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.c("#1b1f24")
                }
                Item { width: 1; height: 8 }
                Repeater {
                    id: sectionRows
                    model: page.sections
                    Rectangle {
                        required property var modelData
                        objectName: "section-" + modelData.id
                        width: list.width
                        height: 56
                        color: modelData.id === page.section ? Theme.c("#ffffff") : "transparent"
                        Text {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData.title
                            font.pixelSize: 17
                            font.bold: parent.modelData.id === page.section
                            color: Theme.c("#1b1f24")
                        }
                        TapHandler { onTapped: page.section = parent.modelData.id }
                    }
                }
            }
        }
        Repeater {
            model: [{ name: "moreAbove", up: true }, { name: "moreBelow", up: false }]
            Rectangle {
                required property var modelData
                readonly property color ground: Theme.c("#e9edf0")
                objectName: modelData.name
                visible: modelData.up ? listFlick.contentY > 1
                                      : listFlick.contentY + listFlick.height < listFlick.contentHeight - 1
                width: list.width
                height: 36
                y: modelData.up ? 0 : list.height - height
                gradient: Gradient {
                    GradientStop { position: 0; color: modelData.up ? ground : Qt.rgba(ground.r, ground.g, ground.b, 0) }
                    GradientStop { position: 1; color: modelData.up ? Qt.rgba(ground.r, ground.g, ground.b, 0) : ground }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: modelData.up ? 0 : parent.height - height - 2
                    text: modelData.up ? "▴" : "▾"
                    font.pixelSize: 20
                    color: Theme.c("#5b6670")
                }
            }
        }
    }

    // ---- the shown section
    Flickable {
        id: flick
        enabled: !page.covered
        x: list.width
        width: page.width - list.width
        height: page.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        // When the content grows shorter under the view's foot (a switch closing its panel),
        // the room it leaves is kept until the sailor scrolls up: clamping the scroll instead
        // would move the page under the finger between two taps.
        readonly property real natural: content.implicitHeight + 32
        function fit() { contentHeight = Math.max(natural, Math.min(contentHeight, contentY + height)) }
        Component.onCompleted: fit()
        onNaturalChanged: fit()
        onHeightChanged: fit()
        onContentYChanged: if (contentHeight > natural) fit()
        Column {
            id: content
            x: 24
            y: 16
            width: flick.width - 48
            spacing: 14
            Text {
                objectName: "sectionTitle"
                text: page.current.title
                font.pixelSize: 22
                font.bold: true
                color: Theme.c("#1b1f24")
            }
            ConnectionsSection { id: connPage; page: pageItem; width: content.width }
            Repeater {
                id: rows
                model: page.defs(page.current.prefix, false)
                delegate: page.settingRow
            }
            Text {
                width: content.width
                visible: page.section === "display"
                text: "The screen lock will be here."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: Theme.c("#5b6670")
            }
            AboutSection { id: aboutPage; page: pageItem; width: content.width }
            TimeZoneSection { id: timePage; page: pageItem; width: content.width }
            WifiSection { id: wifiPage; page: pageItem; width: content.width }
            Text {
                objectName: "advancedToggle"
                visible: page.hasAdvancedToggle
                text: (page.showAdvanced ? "▾ " : "▸ ") + "Advanced"
                font.pixelSize: 16
                color: Theme.c("#5b6670")
                // The words are small; the target around them takes a finger.
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(parent.width, 48)
                    height: Math.max(parent.height, 48)
                    TapHandler { onTapped: page.showAdvanced = !page.showAdvanced }
                }
            }
            Repeater {
                id: advancedRows
                model: page.showAdvanced ? page.defs(page.current.prefix, true) : []
                delegate: page.settingRow
            }
            Text {
                objectName: "settingsError"
                width: content.width
                visible: page.errorSection(page.core.settingsError || "") === page.current.id
                text: page.core.settingsError || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.c("#d92d20")
            }
        }
    }

    WrongNetworkDialog { id: wrongNetwork; page: pageItem; anchors.fill: parent; z: 10 }
    WifiJoinPanel { id: joinPanel; page: pageItem; anchors.fill: parent; z: 10 }
}
