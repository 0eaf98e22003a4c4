import QtQuick
import Navorin
import "../js/BoatTiles.js" as BT

// The anchor watch: the anchorage from above, north up, the alarm circle about the anchor, the
// boat and its trail. The core keeps the anchor and decides the alarm; the tile only draws and
// reports taps.
TileFace {
    id: tile

    property var anchor: null
    property real radiusM: 30
    property bool hasPosition: false
    property bool stale: false
    property real lat: NaN
    property real lon: NaN
    property real heading: NaN
    property real course: NaN
    property var unit: ({ factor: 1, symbol: "m" })
    property string boatIcon: ""
    property string boatIconStale: ""
    property string name: ""
    property string palette: "day"
    property string labelAlign: "center"
    property bool editing: false
    property bool showChart: false
    property var window: null
    property string viewName: ""
    // Whether the alarm can be heard: the setting alarms.sound, and the bridge's
    // alarmSoundFault (empty once a sound plays). A safety alarm that can't be heard says so.
    property bool soundOn: true
    property string soundFault: ""

    signal dropHere()
    signal typePosition()
    signal raise()
    signal adjust()

    readonly property real margin: 8 + border.width
    readonly property bool anchored: anchor !== null && anchor !== undefined
    readonly property string why: anchored && typeof anchor.alarm === "string" ? anchor.alarm : ""
    readonly property bool danger: why !== ""
    readonly property real radius_m: anchored && BT.isNum(anchor.radius_m) ? anchor.radius_m : radiusM
    readonly property var centre: anchored ? [Number(anchor.lat), Number(anchor.lon)] : [lat, lon]
    readonly property var boatAt: hasPosition && !isNaN(lat) && !isNaN(centre[0])
                                  ? BT.anchorOffset(centre[0], centre[1], lat, lon) : null
    readonly property var trailAt: {
        if (!anchored || !hasPosition) return []
        var t = Array.isArray(anchor.trail) ? anchor.trail : []
        var out = []
        for (var i = 0; i < t.length; ++i)
            if (t[i] && t[i].length >= 2) out.push(BT.anchorOffset(anchor.lat, anchor.lon, t[i][0], t[i][1]))
        return out
    }
    readonly property real span: {
        var far = boatAt ? Math.hypot(boatAt[0], boatAt[1]) : 0
        for (var i = 0; i < trailAt.length; ++i) far = Math.max(far, Math.hypot(trailAt[i][0], trailAt[i][1]))
        return BT.anchorSpan(radius_m, far)
    }
    readonly property real scale: Math.max(1, Math.min(picture.width, picture.height) / 2 - 6) / span
    readonly property real bow: BT.anchorBow(anchored, anchor, heading, course)
    readonly property string statusText: BT.anchorStatus(anchor, why, hasPosition, unit)
    readonly property string soundWarning:
        BT.alarmSoundWarning(danger, anchored && anchor.silenced === true, soundOn, soundFault)
    readonly property string distanceText: BT.anchorDistanceLine(anchor, radius_m, unit, soundWarning)

    function c(day) { return Theme.at(day, palette, false) }
    function lengthText(m) { return BT.lengthText(m, unit) }
    function radiusText(m) { return BT.radiusText(m, unit) }
    function px(m) { return Qt.point(picture.width / 2 + m[0] * scale, picture.height / 2 - m[1] * scale) }

    color: c("#ffffff")
    border.width: 1
    border.color: danger ? Theme.keep("#d92d20") : c("#d5dbe0")

    component TileButton: Rectangle {
        id: btn
        property string text: ""
        property bool filled: false
        signal clicked()
        height: 48
        radius: 8
        opacity: enabled ? 1 : 0.5
        color: filled ? tile.c("#1e2a33") : "transparent"
        border.width: filled ? 0 : 1.5
        border.color: tile.c("#1e2a33")
        Text {
            renderType: Text.NativeRendering
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            text: btn.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            font.pixelSize: 16
            // A label wider than its half of a small tile goes onto more lines, never past the button.
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            fontSizeMode: Text.Fit
            minimumPixelSize: 11
            color: btn.filled ? tile.c("#ffffff") : tile.c("#1e2a33")
        }
        TapHandler {
            enabled: btn.enabled && !tile.editing
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: btn.clicked()
        }
    }

    Text {
        id: label
        renderType: Text.NativeRendering
        x: tile.margin
        y: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft
                             : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: BT.fontPx(0.06, tile.height, 13, 20)
        color: tile.c("#5b6670")
    }

    Item {
        id: picture
        objectName: "picture"
        x: tile.margin
        y: label.y + label.height + 2
        width: Math.max(0, tile.width - 2 * tile.margin)
        height: Math.max(0, status.y - 4 - y)
        clip: true

        Loader {
            id: backdrop
            objectName: "backdrop"
            anchors.fill: parent
            active: tile.showChart && tile.window !== null && !isNaN(tile.centre[0])
            readonly property string viewKey: [tile.centre[0], tile.centre[1], tile.scale, width, height].join("|")
            onViewKeyChanged: place()
            onLoaded: place()
            function place() {
                if (item) item.showAt(tile.centre[0], tile.centre[1], 1 / tile.scale)
            }
            sourceComponent: ChartView {
                window: tile.window
                viewName: tile.viewName
                backdrop: true
                shown: tile.visible
                layers: ({ ais: false, tides: false, currents: false, wind: false })
                showRoute: false
                showRouteBar: false
                showSpeed: false
                showLayersButton: false
                Component.onCompleted: placeLater.start()
            }
            Timer { id: placeLater; interval: 500; onTriggered: backdrop.place() }
        }

        Canvas {
            id: canvas
            objectName: "canvas"
            anchors.fill: parent
            // The alarm and trail inks follow the application's palette, and every colour the
            // converter, which the window sets after the first paint.
            property string paintKey: {
                var last = tile.trailAt.length ? tile.trailAt[tile.trailAt.length - 1].join(",") : ""
                return [width, height, tile.scale, tile.radius_m, tile.anchored, tile.danger, tile.palette,
                        tile.showChart, tile.trailAt.length, last,
                        Theme.palette, Theme.styles !== null].join("|")
            }
            property int paints: 0
            onPaintKeyChanged: requestPaint()

            function drawAnchor(g, x, y, ink) { BT.drawAnchorMark(g, x, y, ink, 1) }

            onPaint: {
                paints += 1
                var g = getContext("2d")
                g.reset()
                var o = tile.px([0, 0])
                var ink = String(tile.danger ? Theme.keep("#d92d20") : tile.c("#1d4ed8"))
                g.beginPath()
                g.arc(o.x, o.y, tile.radius_m * tile.scale, 0, 2 * Math.PI)
                g.fillStyle = ink
                g.globalAlpha = tile.showChart ? 0.14 : 0.08
                g.fill()
                g.globalAlpha = 1
                g.strokeStyle = ink
                g.lineWidth = 2
                g.setLineDash(tile.anchored ? [] : [6, 5])
                g.stroke()
                g.setLineDash([])
                var t = tile.trailAt
                if (t.length > 1) {
                    g.beginPath()
                    var p = tile.px(t[0])
                    g.moveTo(p.x, p.y)
                    for (var i = 1; i < t.length; ++i) { p = tile.px(t[i]); g.lineTo(p.x, p.y) }
                    if (tile.boatAt) { p = tile.px(tile.boatAt); g.lineTo(p.x, p.y) }
                    g.lineJoin = "round"
                    g.lineCap = "round"
                    g.globalAlpha = 0.7
                    g.lineWidth = 4
                    g.strokeStyle = String(Theme.keep("#713f12"))
                    g.stroke()
                    g.globalAlpha = 1
                    g.lineWidth = 2.2
                    g.strokeStyle = String(Theme.keep("#facc15"))
                    g.stroke()
                }
                if (tile.anchored) drawAnchor(g, o.x, o.y, String(tile.c("#1b1f24")))
            }
        }

        Item {
            id: anchorTarget
            objectName: "anchorTarget"
            visible: tile.anchored && !tile.editing
            width: 56
            height: 56
            x: tile.px([0, 0]).x - 28
            y: tile.px([0, 0]).y - 28
            TapHandler {
                enabled: anchorTarget.visible
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: tile.adjust()
            }
        }

        Image {
            id: boat
            objectName: "boat"
            visible: tile.boatAt !== null
            width: 28
            height: 28
            x: tile.boatAt ? tile.px(tile.boatAt).x - 14 : 0
            y: tile.boatAt ? tile.px(tile.boatAt).y - 14 : 0
            rotation: tile.bow
            // A bare file path (as the styles object writes its icons) is a local file, not one of
            // the module's resources.
            readonly property string icon: tile.stale ? tile.boatIconStale : tile.boatIcon
            source: icon.charAt(0) === "/" ? "file://" + icon : icon
            sourceSize: Qt.size(56, 56)
            asynchronous: true
        }
    }

    Column {
        id: status
        x: tile.margin
        width: Math.max(0, tile.width - 2 * tile.margin)
        y: buttons.y - 6 - height
        Text {
            id: statusLine
            renderType: Text.NativeRendering
            objectName: "status"
            width: parent.width
            text: tile.statusText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: BT.fontPx(0.065, tile.height, 14, 22)
            color: tile.danger ? Theme.keep("#d92d20") : tile.c("#1b1f24")
        }
        Text {
            id: distanceLine
            renderType: Text.NativeRendering
            objectName: "distance"
            width: parent.width
            text: tile.distanceText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: BT.fontPx(0.05, tile.height, 12, 16)
            font.bold: tile.soundWarning !== ""
            color: tile.soundWarning !== "" ? Theme.keep("#d92d20") : tile.c("#5b6670")
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        y: tile.height - tile.margin - height
        spacing: 8
        readonly property real halfWidth: Math.max(0, (tile.width - 2 * tile.margin - 8) / 2)
        TileButton {
            objectName: "dropButton"
            visible: !tile.anchored
            width: buttons.halfWidth
            filled: true
            enabled: tile.hasPosition && !tile.stale
            text: enabled ? "Drop anchor here" : "No position yet"
            onClicked: tile.dropHere()
        }
        TileButton {
            objectName: "typeButton"
            visible: !tile.anchored
            width: buttons.halfWidth
            text: "Type position"
            onClicked: tile.typePosition()
        }
        TileButton {
            objectName: "raiseButton"
            visible: tile.anchored
            width: Math.max(0, tile.width - 2 * tile.margin)
            text: "Raise anchor"
            onClicked: tile.raise()
        }
    }
}
