import QtQuick
import Navorin
import "../js/Cards.js" as Cards

// The route at the top of the chart: its size and plan before following; the time, arrival,
// distance, bearing, speed towards it and fuel to the next point and to the end while following.
Rectangle {
    id: bar
    required property var app
    readonly property var r: app.route
    readonly property real room: app.topLane.width - 24
    readonly property bool narrow: wide.implicitWidth + 40 > room
    readonly property var blocks: Cards.routeBlocks(r, app)
    readonly property string planSize: Cards.planSize(r, app)
    readonly property bool hasPlan: r.plan_s !== undefined && r.plan_s !== null
    readonly property var trip: app.core.routePlan ? app.core.routePlan : ({})
    readonly property bool hasLeave: Cards.hasLeave(trip, app.routeFollowing, app.timeBarOpen, app.clockNow)
    readonly property string planEstimate: { void app.clockNow; return Cards.planEstimate(r, trip, hasLeave, app.planShift, app) }

    // The route's colour and the red of Stop are dimmed at dusk and night, and a kept white
    // with them: the words are moved until they stand out on the fill.
    function inkOn(fill) {
        if (Theme.palette === "day") return "#ffffff"
        return Theme.readableOn(Theme.keep("#ffffff"), fill)
    }

    function followOrStop() {
        if (!app.routeFollowing) {
            app.core.routeFollow(true)
            if (app.core.hasPosition && app.shownChart.followAgain) app.shownChart.followAgain()
        } else {
            app.core.routeFollow(false)
        }
    }

    visible: app.wps.length > 0 && app.chartRoomy && app.shownChart.showRouteBar !== false && !app.bench
    z: 3
    width: narrow ? room : Math.min(room, wide.implicitWidth + 64)
    height: narrow ? narrowLayout.implicitHeight + 24 : wide.implicitHeight + 28
    // At the right of the lane, so that Settings and Follow (the row's end) stay where they are
    // when the plan's words change under a finger on the way to them.
    x: app.topLane.x + app.topLane.width - 12 - width
    y: app.chartArea.y + 12
    radius: 12
    color: Theme.c("#ffffff")
    border.color: Theme.c("#33000000")
    PanelSink {}

    Row {
        id: wide
        anchors.centerIn: parent
        spacing: 36
        opacity: bar.narrow ? 0 : 1
        enabled: !bar.narrow
        Repeater { model: bar.blocks; delegate: RouteBlock { required property var modelData; b: modelData } }
        Column {
            visible: !bar.app.routeFollowing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text { text: bar.planSize; font.pixelSize: 15; color: Theme.c("#1b1f24") }
            Text { visible: bar.hasPlan; text: bar.planEstimate; font.pixelSize: 14; color: Theme.c("#5b6670") }
        }
        RouteBarButton {
            visible: !bar.app.routeFollowing
            anchors.verticalCenter: parent.verticalCenter
            text: "Settings"; color: Theme.c("#ffffff"); border.color: Theme.c("#1e2a33"); border.width: 1.5; ink: Theme.c("#1e2a33")
            onClicked: bar.app.estimatesOpen = true
        }
        RouteBarButton {
            anchors.verticalCenter: parent.verticalCenter
            text: bar.app.routeFollowing ? "Stop" : "Follow"
            color: bar.app.routeFollowing ? Theme.keep("#b42318") : bar.app.routeColour
            strong: true; ink: bar.inkOn(color)
            onClicked: bar.followOrStop()
        }
    }

    Item {
        id: narrowLayout
        visible: bar.narrow
        x: 12; width: bar.width - 24
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: bar.app.routeFollowing ? Math.max(grid.implicitHeight, 48) : plan.implicitHeight
        RouteBarButton {
            id: stop
            visible: bar.app.routeFollowing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Stop"; strong: true; color: Theme.keep("#b42318"); ink: bar.inkOn(color)
            onClicked: bar.followOrStop()
        }
        Grid {
            id: grid
            visible: bar.app.routeFollowing
            width: stop.x - 12
            anchors.verticalCenter: parent.verticalCenter
            columns: width >= 400 ? 2 : 1
            columnSpacing: 16; rowSpacing: 8
            Repeater {
                model: grid.width < 190 ? bar.blocks.slice(0, 1) : bar.blocks
                delegate: Column {
                    required property var modelData
                    width: (grid.width - (grid.columns - 1) * 16) / grid.columns
                    Text { width: parent.width; wrapMode: Text.WordWrap; text: modelData.label; font.pixelSize: 13; color: Theme.c("#5b6670") }
                    Text { width: parent.width; wrapMode: Text.WordWrap; text: modelData.big; font.pixelSize: 22; font.bold: true; color: Theme.c("#1b1f24") }
                    // Never cut: the line wraps as often as it must, and only after a " · ", so
                    // that a value keeps its unit ("137° T", "4.1 kn") on its own line.
                    Text {
                        width: parent.width
                        text: [modelData.eta, modelData.small, modelData.vmg, modelData.fuel].filter(function (t) { return t !== "" })
                              .join(" · ").split(" · ").map(function (t) { return t.replace(/ /g, "\u00a0") }).join("\u00a0· ")
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13; color: Theme.c("#5b6670")
                    }
                }
            }
        }
        // The buttons first: the words below them may wrap or come later.
        Column {
            id: plan
            visible: !bar.app.routeFollowing
            width: parent.width
            spacing: 8
            // Follow goes under Settings where the two do not fit side by side.
            Flow {
                width: parent.width
                spacing: 12
                RouteBarButton {
                    text: "Settings"; color: Theme.c("#ffffff"); border.color: Theme.c("#1e2a33"); border.width: 1.5; ink: Theme.c("#1e2a33")
                    onClicked: bar.app.estimatesOpen = true
                }
                RouteBarButton {
                    text: "Follow"; strong: true; color: bar.app.routeColour; ink: bar.inkOn(color)
                    onClicked: bar.followOrStop()
                }
            }
            Text { width: parent.width; wrapMode: Text.WordWrap; text: bar.planSize; font.pixelSize: 15; color: Theme.c("#1b1f24") }
            Text { width: parent.width; wrapMode: Text.WordWrap; visible: bar.hasPlan; text: bar.planEstimate; font.pixelSize: 14; color: Theme.c("#5b6670") }
        }
    }
}
