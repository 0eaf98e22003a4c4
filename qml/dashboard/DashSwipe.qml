import QtQuick
import Navorin

// The Dashboard page's swipe: a finger drawn sideways over the board (not on a card, a chart
// being touched, an edit or a dialog) slides the next or previous dashboard in.
Item {
    id: swiping
    required property var page
    anchors.fill: parent
    containmentMask: QtObject { function contains(p: point): bool { return !swiping.onCard(p.x, p.y) } }
    property real swipe: 0
    property int slideDir: 0
    function onCard(x, y) {
        var cards = [page.window.explainPanelItem, page.window.watchListItem]
        for (var i = 0; i < cards.length; i++) {
            var c = cards[i]
            if (!c || !c.visible) continue
            var p = c.mapFromItem(page, x, y)
            if (c.contains(p)) return true
        }
        return false
    }
    function slideTo(dir) {
        if (slideOut.running || slideIn.running) return
        slideDir = dir
        slideOut.from = swipe
        slideOut.to = -dir * page.width
        slideOut.start()
    }
    NumberAnimation {
        id: slideOut
        target: swiping; property: "swipe"; duration: 140; easing.type: Easing.InQuad
        onFinished: {
            page.show(page.index + swiping.slideDir)
            swiping.swipe = swiping.slideDir * page.width
            slideIn.start()
        }
    }
    NumberAnimation { id: slideIn; target: swiping; property: "swipe"; to: 0; duration: 180; easing.type: Easing.OutQuad }
    DragHandler {
        id: swiper
        property point start
        property bool cancelled: false
        target: null
        yAxis.enabled: false
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
        enabled: !page.editing && !page.dialogOpen && page.dashes.length > 1 && !page.chartTouched
                 && !page.chartTiles.some(function (c) { return c && c.routeDragging })
        onActiveChanged: {
            if (active) {
                cancelled = false
                start = page.fingerFrom(swiper)
            } else if (!cancelled) {
                if (Math.abs(swiping.swipe) > Math.min(160, page.width * 0.2)) swiping.slideTo(swiping.swipe < 0 ? 1 : -1)
                else swiping.swipe = 0
            }
        }
        onCentroidChanged: if (active) swiping.swipe = page.fingerAt(swiper).x - start.x
        onGrabChanged: (transition, point) => {
            // Another handler taking the finger over (a route point's drag on a chart tile).
            if (active && (transition === PointerDevice.CancelGrabExclusive || transition === PointerDevice.OverrideGrabExclusive)) {
                cancelled = true
                swiping.swipe = 0
            }
        }
    }
    property alias swiper: swiper
    property alias slideOut: slideOut
    property alias slideIn: slideIn
}
