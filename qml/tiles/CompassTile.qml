import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath

// Both winds on a compass card turned bow up, with the heading over it, the course and the
// route point headed for, and both wind speeds along the bottom.
TileFace {
    id: tile
    property string name: ""
    property string palette: "day"
    property string layout: "standard"
    property string labelAlign: "center"
    property real labelSize: 0
    property real heading: NaN
    property bool headingIsCourse: false
    property real apparentAngle: NaN
    property string apparentSpeed: "--"
    property real trueAngle: NaN
    property string trueSpeed: "--"
    property real course: NaN
    property real routeBearing: NaN
    property int routeNumber: 0
    property bool stale: false

    readonly property bool far: layout === "far"
    readonly property real margin: 8 + border.width
    // The resize mark over the bottom-right corner while editing (cornerCover): the speeds end
    // before it and the dial keeps above it.
    readonly property bool hasHeading: !isNaN(heading)
    readonly property color grey: c("#9aa3ab")
    readonly property color ink: stale ? grey : c("#1b1f24")
    readonly property color orange: stale ? grey : k("#ea580c")
    readonly property color blue: stale ? grey : k("#1d4ed8")
    readonly property color white: c("#ffffff")
    readonly property real r: dial.r
    readonly property string headingText: TileMath.headingDigits(heading)

    function c(day) { return Theme.at(day, palette, false) }
    function k(day) { return Theme.at(day, palette, true) }
    function rel(deg) { return hasHeading ? deg - heading : deg }

    property alias nameText: nameText
    property alias headingBox: headingBox
    property alias digits: digits
    property alias cogText: cogText
    property alias dial: dial
    property alias card: card
    property alias courseMark: courseMark
    property alias routeMark: routeMark
    property alias apparentMark: apparentMark
    property alias trueMark: trueMark
    property alias apparentLine: apparentLine
    property alias trueLine: trueLine

    color: c("#ffffff")
    border.color: c("#d5dbe0")
    border.width: 1

    Text {
        id: nameText
        renderType: Text.NativeRendering
        x: tile.margin
        y: tile.margin
        width: tile.width - 2 * tile.margin
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: tile.labelAlign === "left" ? Text.AlignLeft : tile.labelAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        font.pixelSize: Math.floor(tile.labelSize > 0 ? tile.labelSize
                                   : tile.far ? TileMath.clamp(0.08 * tile.height, 16, 40) : TileMath.clamp(0.06 * tile.height, 13, 20))
        font.bold: true
        color: tile.c("#1b1f24")
    }

    Rectangle {
        id: headingBox
        readonly property real hb: TileMath.clamp(0.1 * tile.height, 24, 56)
        y: nameText.y + nameText.height + 4
        height: hb
        width: boxRow.width + 0.6 * hb
        x: (tile.width - width) / 2
        radius: 6
        color: tile.stale ? tile.grey : tile.c("#1b1f24")
        Row {
            id: boxRow
            anchors.centerIn: parent
            spacing: 6
            Text {
                id: cogText
                renderType: Text.NativeRendering
                visible: tile.headingIsCourse && tile.hasHeading
                text: "COG"
                anchors.baseline: digits.baseline
                font.pixelSize: Math.floor(0.45 * digits.font.pixelSize)
                color: tile.white
            }
            Text {
                id: digits
                renderType: Text.NativeRendering
                text: tile.headingText
                font.pixelSize: Math.floor(0.62 * headingBox.hb)
                font.bold: true
                color: tile.white
            }
        }
    }

    Item {
        id: speeds
        readonly property real sb: TileMath.clamp(0.09 * tile.height, 22, 48)
        readonly property bool words: tile.width > 260
        x: tile.margin
        width: tile.width - 2 * tile.margin - tile.coverPast
        height: sb
        y: tile.height - tile.margin - sb
        Row {
            id: apparentLine
            readonly property string text: tile.apparentSpeed + " " + (speeds.words ? "apparent" : "A")
            x: 0
            y: speeds.sb * 0.78 - aSpeed.baselineOffset
            Text { id: aSpeed; renderType: Text.NativeRendering; text: tile.apparentSpeed + " "; font.bold: true; font.pixelSize: Math.floor(0.62 * speeds.sb); color: tile.orange }
            Text { renderType: Text.NativeRendering; text: speeds.words ? "apparent" : "A"; font.pixelSize: aSpeed.font.pixelSize; color: tile.orange }
        }
        Row {
            id: trueLine
            readonly property string text: tile.trueSpeed + " " + (speeds.words ? "true" : "T")
            x: speeds.width - width
            y: speeds.sb * 0.78 - tSpeed.baselineOffset
            Text { id: tSpeed; renderType: Text.NativeRendering; text: tile.trueSpeed + " "; font.bold: true; font.pixelSize: Math.floor(0.62 * speeds.sb); color: tile.blue }
            Text { renderType: Text.NativeRendering; text: speeds.words ? "true" : "T"; font.pixelSize: tSpeed.font.pixelSize; color: tile.blue }
        }
    }

    Item {
        id: room
        x: tile.margin
        y: headingBox.y + headingBox.height
        width: tile.width - 2 * tile.margin
        height: Math.max(0, (tile.coverPast > 0 ? Math.min(speeds.y - 2, tile.height - tile.cornerCover) : speeds.y - 2) - y)
    }

    // The dial: every turned part is a group of zero size at the centre, its contents laid out
    // pointing straight up, turned clockwise by its angle.
    Item {
        id: dial
        readonly property real r: Math.max(20, Math.min(room.width, room.height) / 2 / 1.08)
        x: room.x + room.width / 2
        y: room.y + room.height / 2

        // The dial's face and the red and green sectors off the bow: one drawing for a size and
        // palette (as a circle and shapes they were some seven draws a tile on software GL).
        TileCanvas {
            id: dialFace
            readonly property var colours: ({ face: String(tile.c("#f6f8fa")), rim: String(tile.c("#d5dbe0")),
                                              port: String(tile.k("#dc2626")), stbd: String(tile.k("#16a34a")) })
            x: -Math.ceil(dial.r)
            y: x
            width: 2 * Math.ceil(dial.r)
            height: width
            key: JSON.stringify([dial.r, colours, tile.palette])
            draw: function (ctx) {
                var r = dial.r, c = width / 2
                ctx.reset()
                ctx.beginPath()
                ctx.arc(c, c, r - 0.5, 0, 2 * Math.PI, false)
                ctx.fillStyle = colours.face
                ctx.fill()
                ctx.lineWidth = 1
                ctx.strokeStyle = colours.rim
                ctx.stroke()
                ctx.lineCap = "butt"
                ctx.lineWidth = 0.07 * r
                ;[[-150, colours.port], [-65, colours.stbd]].forEach(function (a) {
                    ctx.beginPath()
                    ctx.arc(c, c, 0.84 * r, a[0] * Math.PI / 180, (a[0] + 35) * Math.PI / 180, false)
                    ctx.strokeStyle = a[1]
                    ctx.stroke()
                })
            }
        }

        // The card: its ticks and labels are one drawing, painted for a size and palette and
        // turned as one picture (drawn as paths and twelve texts, each turned label its own draw,
        // it cost software GL a large part of every frame while the card turned).
        Item {
            id: card
            readonly property real target: tile.hasHeading ? -tile.heading : 0
            property bool ready: false
            property alias face: cardFace
            onTargetChanged: rotation = TileMath.nearestTurn(rotation, target)
            Component.onCompleted: { rotation = target; ready = true }
            Behavior on rotation { enabled: card.ready; NumberAnimation { duration: 300; easing.type: Easing.Linear } }

            TileCanvas {
                id: cardFace
                upright: false
                readonly property var colours: ({ minor: String(tile.c("#5b6670")), ink: String(tile.ink), north: String(tile.k("#b42318")) })
                x: -dial.r
                y: -dial.r
                width: Math.ceil(2 * dial.r)
                height: width
                key: JSON.stringify([dial.r, colours, nameText.fontInfo.family, tile.palette])
                draw: function (ctx) {
                    var r = dial.r, labels = ["N", "30", "60", "E", "120", "150", "S", "210", "240", "W", "300", "330"]
                    ctx.reset()
                    ctx.translate(r, r)
                    function ticks(major) {
                        ctx.beginPath()
                        ctx.lineCap = "butt"
                        ctx.lineWidth = major ? Math.max(2, 0.018 * r) : Math.max(1, 0.009 * r)
                        ctx.strokeStyle = major ? colours.ink : colours.minor
                        for (var i = 0; i < 72; ++i) {
                            if ((i % 6 === 0) !== major) continue
                            var a = 5 * i * Math.PI / 180, len = (major ? 0.11 : 0.06) * r
                            var sn = Math.sin(a), cs = Math.cos(a)
                            ctx.moveTo(0.97 * r * sn, -0.97 * r * cs)
                            ctx.lineTo((0.97 * r - len) * sn, -(0.97 * r - len) * cs)
                        }
                        ctx.stroke()
                    }
                    // On a small card the five-degree ticks and the numbers would run into one
                    // grey blur: it keeps the major ticks and the four points.
                    if (r >= 60) ticks(false)
                    ticks(true)
                    ctx.textAlign = "center"
                    ctx.textBaseline = "middle"
                    // The points, then the numbers: one font set each (a set is a font look-up).
                    ;[true, false].forEach(function (points) {
                        if (!points && r < 94) return
                        ctx.font = (points ? "bold " : "") + Math.floor(Math.max(8, (points ? 0.12 : 0.085) * r)) + "px \"" +
                                   nameText.fontInfo.family + "\""
                        for (var j = 0; j < 12; ++j) {
                            if ((j % 3 === 0) !== points) continue
                            ctx.save()
                            ctx.rotate(30 * j * Math.PI / 180)
                            ctx.fillStyle = labels[j] === "N" ? colours.north : colours.ink
                            ctx.fillText(labels[j], 0, -0.76 * r)
                            ctx.restore()
                        }
                    })
                }
            }
        }

        Item {
            id: courseMark
            visible: !isNaN(tile.course) && !tile.headingIsCourse
            rotation: isNaN(tile.course) ? 0 : tile.rel(tile.course)
            // Six dashes out from the centre, one drawing turned as one picture.
            TileCanvas {
                id: courseDashes
                upright: false
                x: -2
                y: -Math.ceil(0.74 * dial.r)
                width: 4
                height: Math.ceil(0.74 * dial.r)
                key: JSON.stringify([dial.r, String(tile.ink)])
                draw: function (ctx) {
                    ctx.reset()
                    ctx.fillStyle = String(tile.ink)
                    for (var i = 0; i < 6; ++i)
                        ctx.fillRect(1, height - (0.18 + 0.1 * i) * dial.r, 2, 0.06 * dial.r)
                }
            }
        }

        Item {
            id: routeMark
            visible: !isNaN(tile.routeBearing) && tile.routeNumber > 0
            rotation: isNaN(tile.routeBearing) ? 0 : tile.rel(tile.routeBearing)
            property alias number: routeText
            Rectangle {
                antialiasing: true
                width: Math.max(2, 0.02 * dial.r)
                height: 0.55 * dial.r
                x: -width / 2
                y: -height
                color: tile.blue
            }
            Rectangle {
                antialiasing: true
                width: 0.16 * dial.r
                height: width
                radius: width / 2
                x: -width / 2
                y: -0.6 * dial.r - width / 2
                color: tile.blue
                Text {
                    id: routeText
                    renderType: Text.NativeRendering
                    anchors.centerIn: parent
                    rotation: -routeMark.rotation
                    text: String(tile.routeNumber)
                    font.bold: true
                    font.pixelSize: Math.max(1, Math.floor(0.6 * parent.width))
                    color: tile.white
                }
            }
        }

        // The lubber line's mark at the top and the boat at the centre, one small drawing.
        TileCanvas {
            id: boat
            readonly property real line: Math.max(1.5, 0.015 * dial.r)
            x: Math.floor(-0.14 * dial.r - line - 1)
            y: Math.floor(-dial.r - 1)
            width: Math.ceil(-2 * x)
            height: Math.ceil(0.31 * dial.r + line + 1) - y
            key: JSON.stringify([dial.r, String(tile.ink), String(tile.white)])
            draw: function (ctx) {
                var r = dial.r
                ctx.reset()
                ctx.translate(-x, -y)
                ctx.beginPath()
                ctx.moveTo(-0.06 * r, -0.99 * r)
                ctx.lineTo(0.06 * r, -0.99 * r)
                ctx.lineTo(0, -0.87 * r)
                ctx.closePath()
                ctx.fillStyle = String(tile.ink)
                ctx.fill()
                ctx.beginPath()
                ctx.moveTo(0, -0.33 * r)
                ctx.bezierCurveTo(0.11 * r, -0.21 * r, 0.13 * r, 0.05 * r, 0.09 * r, 0.31 * r)
                ctx.lineTo(-0.09 * r, 0.31 * r)
                ctx.bezierCurveTo(-0.13 * r, 0.05 * r, -0.11 * r, -0.21 * r, 0, -0.33 * r)
                ctx.closePath()
                ctx.fillStyle = String(tile.white)
                ctx.fill()
                ctx.lineWidth = line
                ctx.lineJoin = "round"
                ctx.strokeStyle = String(tile.ink)
                ctx.stroke()
            }
        }

        WindMark { id: trueMark; angle: tile.trueAngle; fill: tile.blue; letter: "T" }
        WindMark { id: apparentMark; angle: tile.apparentAngle; fill: tile.orange; letter: "A" }
    }

    component WindMark: Item {
        id: mark
        property real angle: NaN
        property color fill
        property string letter
        property bool ready: false
        visible: !isNaN(angle)
        // The shorter way round; a mark that goes keeps its turn for when it comes back.
        onAngleChanged: if (!isNaN(angle)) rotation = TileMath.nearestTurn(rotation, angle)
        Component.onCompleted: { if (!isNaN(angle)) rotation = angle; ready = true }
        Behavior on rotation { enabled: mark.ready; NumberAnimation { duration: 300; easing.type: Easing.Linear } }
        TileCanvas {
            upright: false
            x: Math.floor(-0.09 * dial.r - 2)
            y: Math.floor(-1.07 * dial.r - 2)
            width: Math.ceil(-2 * x)
            height: Math.ceil(-0.88 * dial.r + 2) - y
            key: JSON.stringify([dial.r, String(mark.fill), String(tile.white)])
            draw: function (ctx) {
                var r = dial.r
                ctx.reset()
                ctx.translate(-x, -y)
                ctx.beginPath()
                ctx.moveTo(0, -0.88 * r)
                ctx.lineTo(0.09 * r, -1.07 * r)
                ctx.lineTo(-0.09 * r, -1.07 * r)
                ctx.closePath()
                ctx.fillStyle = String(mark.fill)
                ctx.fill()
                ctx.lineWidth = 1
                ctx.strokeStyle = String(tile.white)
                ctx.stroke()
            }
        }
        Text {
            renderType: Text.NativeRendering
            x: -width / 2
            y: -1.02 * dial.r - height / 2
            text: mark.letter
            font.bold: true
            font.pixelSize: Math.floor(Math.max(8, 0.08 * dial.r))
            color: tile.white
        }
    }
}
