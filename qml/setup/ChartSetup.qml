import QtQuick
import Navorin

// The setup of a dashboard chart tile: which of its parts show, and whether its layers follow
// the main chart's. Every tap is written into the tile at once; the card only has its ✕.
DashDialog {
    id: card
    required property var page
    readonly property var win: page.window
    readonly property var tile: {
        var id = page.configuring
        if (!id) return null
        return page.tiles.filter(function (t) { return t.id === id })[0] || null
    }
    readonly property bool isChart: tile !== null && tile.type === "chart"
    readonly property var partKeys: ["route", "route_bar", "speed", "timeline_button", "layers_button", "zoom_buttons", "follow_buttons"]
    readonly property var parts: {
        var o = {}
        if (!tile) return o
        partKeys.forEach(function (k) { o[k] = tile[k] !== false })
        return o
    }
    readonly property var own: tile && tile.layers !== null && typeof tile.layers === "object" ? tile.layers : null
    function homeLayers() {
        return { ais: win.shipsLayerOn === true, tides: win.tidesLayerOn === true,
                 currents: win.currentsLayerOn === true, wind: win.windLayerOn === true }
    }
    // Read live from the tile's chart on the board, so a resize shows at once.
    readonly property var view: {
        if (!tile) return null
        var box = page.chartBoxOf(tile.id)
        return box && box.chart ? box.chart : null
    }
    readonly property string timelineBlocked: !view || view.timelineRoom ? ""
        : view.roomHeight < 240 + view.timelineHeight ? "Chart is too short." : "Chart is too narrow."

    function togglePart(key) {
        if (!tile) return
        var c = {}
        c[key] = !(parts[key] !== false)
        page.changeTile(tile.id, c)
    }
    function toggleSync() {
        if (!tile) return
        page.changeTile(tile.id, { layers: own ? null : homeLayers() })
    }
    function toggleOwn(key) {
        if (!tile) return
        var l = Object.assign({}, own || homeLayers())
        l[key] = !((own || {})[key] === true)
        page.changeTile(tile.id, { layers: l })
    }

    objectName: "chartSetup"
    visible: tile !== null && !page.choosingValue
    title: "Chart"
    closeX: true
    onDismissed: page.configuring = ""

    Column {
        width: parent.width
        spacing: 12
        Column {
            visible: card.isChart
            width: parent.width
            spacing: 8
            ChartMock {
                id: mock
                objectName: "chartMock"
                width: parent.width
                parts: card.parts
                timelineBlocked: card.timelineBlocked
                layersShown: card.own !== null
                routeInk: card.win && card.win.routeColour ? card.win.routeColour : "#1d4ed8"
                arrowIcon: card.win && card.win.arrowInk && typeof card.win.fileUrl === "function" ? card.win.fileUrl(card.win.arrowInk) : ""
                boatIcon: card.win && card.win.boatIcon && typeof card.win.fileUrl === "function" ? card.win.fileUrl(card.win.boatIcon) : ""
                onToggled: (key) => card.togglePart(key)
            }
            Column {
                width: parent.width
                spacing: 8
                SwitchRow {
                    objectName: "layersSync"
                    width: parent.width
                    text: "Keep layers sync'd with the main chart"
                    detail: "Off: this chart has its own, e.g. wind here and not on the main chart."
                    on: card.own === null
                    onToggled: card.toggleSync()
                }
                Item {
                    visible: card.own !== null
                    width: parent.width
                    height: ownRows.height
                    Rectangle { x: 12; width: 3; height: parent.height; radius: 1.5; color: Theme.c("#c3cbd2") }
                    Column {
                        id: ownRows
                        x: 28
                        width: parent.width - 28
                        spacing: 8
                        Repeater {
                            model: [["Ships", "ais"], ["Tides", "tides"], ["Currents", "currents"], ["Wind", "wind"]]
                            SwitchRow {
                                required property var modelData
                                objectName: "ownLayer_" + modelData[1]
                                width: ownRows.width
                                text: modelData[0]
                                on: card.own !== null && card.own[modelData[1]] === true
                                onToggled: card.toggleOwn(modelData[1])
                            }
                        }
                    }
                }
            }
        }
    }
    property alias mock: mock
}
