import QtQuick
import Navorin
import "../js/Settings.js" as Settings

// The device's time zone: the usual zones in plain words, then the world by region.
Column {
    id: timePage
    required property var page
    readonly property var core: page.core
    readonly property var tz: core.timeZone || ({})
    property var zones: ({})
    readonly property var all: Array.isArray(zones.all) ? zones.all : []
    readonly property var regions: Settings.regionsOf(all)
    property string region: ""
    readonly property var regionZones: region === "" ? [] : all.filter(function (id) { return String(id).indexOf(region + "/") === 0 })
    property alias details: timeDetails
    readonly property bool shownNow: visible && page.visible
    visible: page.section === "time"
    spacing: 10
    onShownNowChanged: if (shownNow && zones.all === undefined) zones = core.timeZones()

    component ZoneRow: Rectangle {
        id: zr
        property string label: ""
        property bool inUse: false
        signal chosen()
        width: timePage.width
        height: Math.max(52, zl.implicitHeight + 20)
        radius: 10
        color: Theme.c("#ffffff")
        border.width: inUse ? 2 : 1
        border.color: inUse ? Theme.keep("#ea580c") : Theme.c("#22000000")
        Text {
            id: zl
            x: 14
            width: zr.width - 28
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: zr.inUse
            color: Theme.c("#1b1f24")
            text: zr.label
        }
        TapHandler { onTapped: zr.chosen() }
    }

    Text {
        width: timePage.width
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.c("#5b6670")
        text: "The times on this plotter, such as high and low tides and arrival times, are in this time zone."
    }
    Text {
        objectName: "clockLine"
        width: timePage.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.bold: true
        color: Theme.c("#1b1f24")
        text: {
            void timePage.page.app.clockNow
            var now = new Date()
            return Qt.formatDate(now, "ddd MMM d") + ", " + timePage.page.app.clockOf(now) + "  ·  " + (timePage.tz.name || "")
        }
    }
    Text {
        objectName: "timeError"
        width: timePage.width
        visible: !!timePage.tz.error
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: 15
        color: Theme.c("#b42318")
        text: timePage.tz.error || ""
    }
    Text {
        id: timeDetails
        property bool open: false
        width: timePage.width
        visible: !!timePage.tz.error && !!timePage.tz.detail
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.c("#5b6670")
        text: open ? "Details: " + (timePage.tz.detail || "") : "Details"
        // The words are small; the target around them takes a finger.
        MouseArea {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(parent.width, 48)
            height: Math.max(parent.height, 48)
            onClicked: timeDetails.open = !timeDetails.open
        }
    }
    Repeater {
        model: timePage.region === "" && Array.isArray(timePage.zones.common) ? timePage.zones.common : []
        ZoneRow {
            required property var modelData
            objectName: "common-" + modelData.zone
            label: modelData.name
            inUse: modelData.zone === timePage.tz.zone
            onChosen: timePage.core.timeZoneSet(modelData.zone)
        }
    }
    Text {
        visible: timePage.region === "" && timePage.regions.length > 0
        topPadding: 8
        text: "Somewhere else"
        font.pixelSize: 17
        font.bold: true
        color: Theme.c("#1b1f24")
    }
    Repeater {
        model: timePage.region === "" ? timePage.regions : []
        ZoneRow {
            required property var modelData
            objectName: "region-" + modelData
            label: String(modelData).split("_").join(" ")
            onChosen: timePage.region = modelData
        }
    }
    ZoneRow {
        objectName: "back"
        visible: timePage.region !== ""
        label: "‹ Back"
        onChosen: timePage.region = ""
    }
    Repeater {
        model: timePage.regionZones
        ZoneRow {
            required property var modelData
            objectName: "zone-" + modelData
            label: Settings.zoneLabel(String(modelData), timePage.region)
            inUse: modelData === timePage.tz.zone
            onChosen: timePage.core.timeZoneSet(modelData)
        }
    }
}
