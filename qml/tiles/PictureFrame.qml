import QtQuick

// Fits one picture to its room by three numbers (zoom, px, py) that mean the same on any frame
// of the same shape. Interactive, a drag moves it and a pinch or the wheel zooms it; the frame
// reports the new numbers through `moved` and never changes its own inputs.
Item {
    id: frame

    property url source: ""
    property real zoom: 1
    property real px: 0.5
    property real py: 0.5
    property bool interactive: false

    signal moved(real zoom, real px, real py)

    readonly property int status: picture.status
    readonly property real maxZoom: 5
    readonly property real loadSide: Math.min(3000, Math.max(256, 2 * Math.max(width, height)))
    // A picture decoded again for a new size keeps its shape meanwhile.
    readonly property bool decoded: picture.status === Image.Ready || picture.status === Image.Loading
    readonly property real iw: Math.max(1, decoded ? picture.implicitWidth : 1)
    readonly property real ih: Math.max(1, decoded ? picture.implicitHeight : 1)
    readonly property real cover: Math.max(width / iw, height / ih)
    readonly property real minZoom: cover > 0 ? Math.min(width / iw, height / ih) / cover : 1
    readonly property real sz: clampZoom(handling ? lz : zoom)
    readonly property real dw: iw * cover * sz
    readonly property real dh: ih * cover * sz
    readonly property real cx: clampAlong(handling ? lx : px, dw, width)
    readonly property real cy: clampAlong(handling ? ly : py, dh, height)

    property bool handling: false
    property real lz: 1
    property real lx: 0.5
    property real ly: 0.5

    clip: true

    function clampZoom(v) {
        var z = isFinite(v) ? v : 1
        return Math.max(minZoom, Math.min(maxZoom, z))
    }
    function clampAlong(v, shown, room) {
        if (shown <= room + 0.5) return 0.5
        var m = room / 2 / shown
        var x = isFinite(v) ? v : 0.5
        return Math.max(m, Math.min(1 - m, x))
    }
    function begin() {
        if (handling) return
        lz = sz
        lx = cx
        ly = cy
        handling = true
    }
    function finish() {
        if (!handling) return
        var z = sz, x = cx, y = cy
        handling = false
        moved(z, x, y)
    }
    function zoomAt(nz, fx, fy) {
        var ux = lx + (fx - width / 2) / dw
        var uy = ly + (fy - height / 2) / dh
        lz = clampZoom(nz)
        var ndw = iw * cover * lz
        var ndh = ih * cover * lz
        lx = clampAlong(ux - (fx - width / 2) / ndw, ndw, width)
        ly = clampAlong(uy - (fy - height / 2) / ndh, ndh, height)
    }

    Image {
        id: picture
        objectName: "picture"
        source: frame.source
        asynchronous: true
        smooth: true
        fillMode: Image.Stretch
        sourceSize: Qt.size(Math.trunc(frame.loadSide), Math.trunc(frame.loadSide))
        width: frame.dw
        height: frame.dh
        x: frame.width / 2 - frame.cx * frame.dw
        y: frame.height / 2 - frame.cy * frame.dh
        visible: status === Image.Ready
    }

    readonly property bool usable: interactive && width > 0 && height > 0

    DragHandler {
        id: drag
        property real fromX: 0.5
        property real fromY: 0.5
        property point start
        target: null
        enabled: frame.usable
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active) {
                frame.begin()
                fromX = frame.lx
                fromY = frame.ly
                start = centroid.pressPosition
            } else if (!pinch.active) {
                frame.finish()
            }
        }
        onCentroidChanged: {
            if (!active || pinch.active || !frame.handling) return
            var p = centroid.position
            frame.lx = frame.clampAlong(fromX - (p.x - start.x) / frame.dw, frame.dw, frame.width)
            frame.ly = frame.clampAlong(fromY - (p.y - start.y) / frame.dh, frame.dh, frame.height)
        }
    }

    PinchHandler {
        id: pinch
        property real fromZ: 1
        property point last
        target: null
        enabled: frame.usable
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active) {
                frame.begin()
                fromZ = frame.lz
                last = centroid.position
            } else {
                frame.finish()
            }
        }
        onActiveScaleChanged: {
            if (active && frame.handling) frame.zoomAt(fromZ * activeScale, centroid.position.x, centroid.position.y)
        }
        onCentroidChanged: {
            if (!active || !frame.handling) return
            var p = centroid.position
            frame.lx = frame.clampAlong(frame.lx - (p.x - last.x) / frame.dw, frame.dw, frame.width)
            frame.ly = frame.clampAlong(frame.ly - (p.y - last.y) / frame.dh, frame.dh, frame.height)
            last = p
        }
    }

    WheelHandler {
        target: null
        enabled: frame.usable
        onWheel: function (event) {
            frame.begin()
            frame.zoomAt(frame.lz * Math.pow(1.15, event.angleDelta.y / 120), point.position.x, point.position.y)
            wheelRest.restart()
        }
    }

    Timer {
        id: wheelRest
        interval: 400
        onTriggered: frame.finish()
    }
}
