import QtQuick

// Dragging a graph sideways moves the time shown: 24 hours across its width.
DragHandler {
    id: drag
    required property var app
    target: null
    xAxis.enabled: true
    yAxis.enabled: false
    enabled: app.timeMovable
    property real raw: 0
    property real lastX: 0
    onActiveChanged: {
        if (active) {
            app.graphScrubbing = true
            app.openTimeBar()
            raw = app.timeOffset
            lastX = centroid.position.x
        } else {
            app.graphScrubbing = false
        }
    }
    onCentroidChanged: {
        if (!active) return
        var x = centroid.position.x
        raw = Math.min(app.latestOffset, Math.max(app.earliestOffset, raw - (x - lastX) / parent.width * 86400))
        lastX = x
        app.scrubTo(raw)
    }
}
