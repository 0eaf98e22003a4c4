import QtQuick
import Navorin

// The benchmark run (--bench): the shown chart's map flies a figure of eight for ever, over the
// chart when an ENC chart is shown, else over a fixed sea area, and a box shows the frame rate.
// In "still" the map stays and no box is shown: the frames printed are those that something
// else on the screen asked for.
Rectangle {
    id: run
    required property var app
    property real t: 0
    objectName: "benchBox"
    parent: app.contentItem
    readonly property bool still: app.benchMode === "still"
    visible: app.bench && !still
    z: 10
    x: app.stage.x + 8
    y: app.stage.y + 8
    width: fpsText.implicitWidth + 16
    height: fpsText.implicitHeight + 8
    radius: 4
    color: "#cc000000"

    // The map's centre [lat, lon] and zoom at phase t, or null when the window leaves it alone.
    function place(t) {
        if (!app.bench || app.benchMode === "drag" || still) return null
        var a = 2 * Math.PI * t
        var pan = app.benchMode === "pan"
        var b = app.chartBounds
        var onChart = app.chartMode && !!b && b.length === 4 && b.every(function (v) { return typeof v === "number" && isFinite(v) })
        if (onChart)
            return { lat: (b[1] + b[3]) / 2 + 0.35 * (b[3] - b[1]) * Math.sin(2 * a),
                     lon: (b[0] + b[2]) / 2 + 0.35 * (b[2] - b[0]) * Math.sin(a),
                     zoom: pan ? 15 : 14.5 + 1.5 * Math.sin(3 * a) }
        return { lat: 47.65 + 0.12 * Math.sin(2 * a), lon: -122.45 + 0.15 * Math.sin(a),
                 zoom: pan ? 12.5 : 12.5 + 1.5 * Math.sin(3 * a) }
    }
    onTChanged: {
        var p = place(t)
        var m = app.map
        if (!p || !m) return
        m.coordinate = [p.lat, p.lon]
        m.zoomLevel = p.zoom
    }
    NumberAnimation on t {
        running: run.app.bench && !run.still
        from: 0; to: 1
        duration: 60000
        loops: Animation.Infinite
    }

    Text {
        id: fpsText
        objectName: "fpsText"
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 18
        // Hidden, it follows nothing: a changed text is a frame even when no one sees it.
        text: run.still ? "" : run.app.frameCounter ? Number(run.app.frameCounter.fps || 0).toFixed(1) + " fps" : "…"
    }
}
