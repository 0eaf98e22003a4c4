import QtQuick
import Navorin
import "../js/TileMath.js" as TileMath
import "../js/SkyTiles.js" as Sky

// The sun's altitude through today in the tile's zone, over the horizon, with the sun where it
// is now and as many of the lines below as fit.
SkyTileFace {
    id: tile
    property var samples: []
    property real now: NaN
    property string highText: ""
    property string nowText: ""

    // The resize mark over the bottom-right corner while editing (cornerCover): a line that reaches
    // it is narrower.
    readonly property string look: arc.look
    // The times come first and whole: where one line cannot hold both, each has its own.
    FontMetrics { id: smallest; font.pixelSize: 9; font.bold: true }
    readonly property var timeLines: Sky.riseSetLines(riseText, setText, lines.width - TileMath.cutAt(tile, arc.y, tile.height - tile.margin - arc.y),
                                                      function (t) { return smallest.advanceWidth(t) })
    readonly property var others: Sky.nonEmpty([nowText, highText, zoneText])
    readonly property var texts: timeLines.concat(others)
    readonly property int fits: Sky.fitsOf(lines.height, texts.length)
    readonly property int lineSize: Sky.lineSizeOf(lines.height, Math.max(fits, timeLines.length), 17)
    readonly property alias arc: arc
    readonly property alias lines: lines

    Canvas {
        id: arc
        objectName: "arc"
        // Too flat to read once the times have taken their room: left out.
        visible: tile.note === "" && tile.samples && tile.samples.length >= 2 && height >= 8
        x: tile.margin; y: tile.label.y + tile.label.height + 4
        width: tile.width - 2 * tile.margin
        // The picture gives way to the time lines under it.
        readonly property real room: tile.height - y - tile.margin
        height: Math.max(1, Math.min(room * 0.66, room - 2 - 13.5 * tile.timeLines.length))
        // The palettes are in the key: a palette change must repaint the colours.
        readonly property string look: [tile.palette, Theme.palette, width + "x" + height, tile.samples ? tile.samples.length : 0,
                                        tile.samples && tile.samples.length ? tile.samples[0].t : 0, tile.now].join("|")
        onLookChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            var sm = tile.samples
            var g = Sky.pathScale(sm, width, height)
            if (!g) return
            var W = width
            ctx.beginPath()
            ctx.moveTo(0, g.horizon)
            for (var i = 0; i < sm.length; ++i) ctx.lineTo(g.x(sm[i].t), Math.min(g.horizon, g.y(sm[i].alt)))
            ctx.lineTo(W, g.horizon)
            ctx.closePath()
            ctx.fillStyle = Theme.keep("#fde68a")
            ctx.fill()
            ctx.lineWidth = 2
            var up = Theme.keep("#f59e0b"), down = tile.c("#9aa5ae")
            for (i = 1; i < sm.length; ++i) {
                ctx.beginPath()
                ctx.moveTo(g.x(sm[i - 1].t), g.y(sm[i - 1].alt))
                ctx.lineTo(g.x(sm[i].t), g.y(sm[i].alt))
                ctx.strokeStyle = (sm[i - 1].alt + sm[i].alt) / 2 > 0 ? up : down
                ctx.stroke()
            }
            ctx.lineWidth = 1.5
            ctx.strokeStyle = tile.c("#5b6670")
            ctx.beginPath()
            ctx.moveTo(0, g.horizon + 0.5)
            ctx.lineTo(W, g.horizon + 0.5)
            ctx.stroke()
            var now = tile.now
            if (isNaN(now) || now < g.t0 || now > g.t1) return
            var a = Sky.altitudeAt(sm, now)
            if (isNaN(a)) return
            ctx.beginPath()
            ctx.arc(g.x(now), g.y(a), g.radius, 0, 2 * Math.PI)
            ctx.fillStyle = a > 0 ? Theme.keep("#f59e0b") : tile.c("#ffffff")
            ctx.fill()
            ctx.lineWidth = 2
            ctx.strokeStyle = a > 0 ? Theme.keep("#b45309") : tile.c("#5b6670")
            ctx.stroke()
        }
    }
    Column {
        id: lines
        objectName: "lines"
        visible: tile.note === ""
        clip: true
        x: tile.margin; y: arc.y + arc.height + 2
        width: tile.width - 2 * tile.margin
        height: Math.max(0, tile.height - tile.margin - y)
        Repeater {
            model: tile.timeLines.concat(Sky.linesShown(tile.others, tile.fits - tile.timeLines.length, tile.zoneText))
            Text {
                renderType: Text.NativeRendering
                objectName: "line" + index
                width: lines.width - TileMath.cutAt(tile, lines.y + y, height)
                text: modelData
                font.pixelSize: tile.lineSize
                font.bold: index < tile.timeLines.length
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: Text.AlignHCenter
                color: tile.c(index < tile.timeLines.length ? "#1b1f24" : modelData === tile.zoneText ? "#5b6670" : "#3d4650")
            }
        }
    }
}
