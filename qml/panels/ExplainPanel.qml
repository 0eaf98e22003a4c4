import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The answer to a tap on the chart: the spot and how far it is from the boat, what can be done
// there, and one section for each thing found at the spot, the boat's own things first.
Rectangle {
    id: panel
    objectName: "explainPanel"
    required property var app
    readonly property var core: app.core
    readonly property var chart: app.chartArea
    readonly property var stage: app.stage
    readonly property var watchList: app.watchListItem
    readonly property var windKey: app.windKey
    // An alarm card too wide for the strip beside the panel runs across the top: the panel goes under it.
    readonly property var alarmCard: app.shipAlarmCard

    readonly property var place: Explain.placement(
        { x: chart.x, y: chart.y, width: chart.width, height: chart.height },
        { x: stage.x, y: stage.y, width: stage.width, height: stage.height },
        app.page === "chart",
        watchList && watchList.visible ? watchList.height
            : alarmCard && alarmCard.across ? alarmCard.y + alarmCard.height - chart.y - 12 : -1,
        windKey && windKey.visible ? windKey.y : -1,
        header.height + actions.height + entries.height + 12)
    readonly property bool side: place.side
    readonly property real minWidth: 320

    // The action block's figures.
    readonly property var tapAt: app.tapAt
    readonly property var wps: app.wps
    readonly property int selectedWp: app.selectedWp
    readonly property bool onWp: selectedWp >= 0 && tapAt !== null && selectedWp < wps.length
                                 && Math.abs(wps[selectedWp][0] - tapAt[0]) < 1e-9 && Math.abs(wps[selectedWp][1] - tapAt[1]) < 1e-9
    readonly property var fromBoat: core.tapFromBoat || ({})
    readonly property var tripArrival: app.timeBarOpen && onWp && core.routePlan && core.routePlan.arrivals
                                       ? core.routePlan.arrivals[selectedWp] : null
    readonly property bool onTrip: tripArrival !== null && tripArrival !== undefined

    // The marker dialog opens for a spot; the panel stays open behind it.
    function pickMarker(spot) {
        if (typeof app.openMarkerPick === "function") app.openMarkerPick(spot)
        else app.markerSpot = spot
    }

    visible: app.explainShown && app.chartShown && !app.bench
    z: 5
    x: place.x
    y: place.y
    width: place.width
    height: place.height
    radius: 12
    color: Theme.c("#ffffff")
    border.width: 1
    border.color: Theme.c("#33000000")

    PanelSink {}

    Item {
        id: header
        objectName: "explainHeader"
        width: parent.width
        height: Math.max(64, headText.implicitHeight + 16)
        Column {
            id: headText
            x: 16
            width: closeButton.x - 16 - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "explainPosition"
                width: parent.width
                elide: Text.ElideRight
                text: panel.app.explained && panel.app.explained.position ? String(panel.app.explained.position) : ""
                font.pixelSize: 15; color: Theme.c("#5b6670")
                textFormat: Text.PlainText
            }
            Text {
                objectName: "explainFromBoat"
                visible: typeof panel.fromBoat.distance_m === "number"
                width: parent.width
                wrapMode: Text.Wrap
                text: visible ? panel.app.nmText(panel.fromBoat.distance_m) + " · " + panel.app.bearingText(panel.fromBoat.bearing_deg) + " from the boat" : ""
                font.pixelSize: 15; color: Theme.c("#1b1f24")
            }
        }
        Rectangle {
            id: closeButton
            objectName: "closeButton"
            width: 48; height: 48; radius: 24
            x: parent.width - width - 6
            anchors.verticalCenter: parent.verticalCenter
            color: closeTap.pressed ? Theme.c("#1a000000") : "transparent"
            Text { anchors.centerIn: parent; text: "✕"; font.pixelSize: 22; color: Theme.c("#1b1f24") }
            TapHandler { id: closeTap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: panel.app.tapAt = null }
        }
    }

    Item {
        id: actions
        objectName: "explainActions"
        x: 12
        y: header.height
        width: parent.width - 24
        height: actionColumn.implicitHeight + 12
        Column {
            id: actionColumn
            width: parent.width
            spacing: 10
            Text {
                visible: panel.onWp
                text: "Route point " + (panel.selectedWp + 1) + " of " + panel.wps.length
                font.pixelSize: 18; font.bold: true; color: Theme.c("#1b1f24")
            }
            Row {
                visible: panel.onWp
                spacing: 8
                Repeater {
                    model: panel.onWp ? Explain.pointBoxes(panel.onTrip, panel.tripArrival, panel.core.routePlan, panel.selectedWp,
                                                           panel.fromBoat, panel.core.sogKnots * 1852 / 3600, panel.app) : []
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "pointBox"
                        property string big: modelData.big
                        property string small: modelData.small
                        width: (actionColumn.width - 16) / 3
                        height: 58; radius: 8
                        color: Theme.c("#eef1f3")
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 8
                            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight
                                   text: modelData.big; font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24") }
                            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight
                                   text: modelData.small; font.pixelSize: 12; color: Theme.c("#5b6670") }
                        }
                    }
                }
            }
            Flow {
                id: buttons
                objectName: "explainButtons"
                width: parent.width
                spacing: 8
                ActionButton {
                    objectName: "routeButton"
                    visible: !panel.onWp && !panel.app.routeFollowing && !!panel.app.shownChart && panel.app.shownChart.showRoute !== false
                    primary: true
                    mark: true
                    text: panel.wps.length === 0 ? "Start a route here" : "Add route point"
                    onClicked: {
                        var spot = panel.tapAt
                        var next = panel.wps.length
                        panel.core.routeAdd(spot[0], spot[1])
                        panel.app.selectedWp = next
                        panel.app.tapAt = null
                    }
                }
                ActionButton {
                    objectName: "deleteButton"
                    visible: panel.onWp && !panel.app.routeFollowing
                    text: "Delete"
                    onClicked: {
                        panel.core.routeDelete(panel.selectedWp)
                        panel.app.selectedWp = -1
                        panel.app.tapAt = null
                    }
                }
                ActionButton {
                    objectName: "dropMarkerButton"
                    visible: !panel.onWp
                    text: "Drop marker"
                    onClicked: panel.pickMarker(panel.tapAt)
                }
            }
        }
    }

    Flickable {
        id: list
        objectName: "explainList"
        x: 12
        y: actions.y + actions.height
        width: parent.width - 24
        height: Math.max(0, parent.height - y - 12)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: entries.height
        Column {
            id: entries
            objectName: "explainEntries"
            width: list.width
            spacing: 14
            BoatSection { objectName: "boatSection"; app: panel.app }
            MarkerSection { objectName: "markerSection"; app: panel.app }
            TrackSection { objectName: "trackSection"; app: panel.app }
            Repeater {
                model: panel.app.tappedShips
                delegate: ShipSection {
                    required property var modelData
                    objectName: "shipSection"
                    window: panel.app
                    width: entries.width
                    ship: {
                        var views = panel.app.tappedShipViews
                        for (var i = 0; i < views.length; ++i) if (views[i].mmsi === modelData) return views[i]
                        return ({})
                    }
                }
            }
            CurrentCard { objectName: "currentCard"; app: panel.app }
            TideCard { objectName: "tideCard"; app: panel.app }
            WindCard { app: panel.app }
            Text {
                objectName: "explainNote"
                readonly property var answer: panel.app.explained
                visible: !!answer && (!answer.entries || answer.entries.length === 0) && !!answer.note
                width: parent.width; wrapMode: Text.Wrap
                text: visible ? String(answer.note) : ""
                font.pixelSize: 16; color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            Repeater {
                model: panel.app.explained && panel.app.explained.entries ? panel.app.explained.entries : []
                delegate: ChartEntryRow {
                    required property var modelData
                    objectName: "chartEntry"
                    app: panel.app
                    entry: modelData
                    width: entries.width
                }
            }
        }
    }

    // Out of sight this leaves the window; its shapes come back whole.
    ShapeRenewal {}
}
