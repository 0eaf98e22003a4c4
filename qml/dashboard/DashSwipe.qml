import QtQuick
import Navorin

// The Dashboard page's swipe: a finger drawn sideways over the board (not on a card, a chart
// being touched, an edit or a dialog) slides the next or previous dashboard in. Over a board
// larger than the page (made on a larger screen) the finger pans the board instead, locked or
// editing, and ◀ ▶ on the controls change dashboards.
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
    readonly property var view: page.boardView
    readonly property bool pans: view.pansX || view.pansY
    // What the finger does once it moves: "pan" or "swipe".
    property string mode: ""
    DragHandler {
        id: swiper
        property point start
        property point from
        property bool cancelled: false
        target: null
        yAxis.enabled: swiping.view.pansY
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
        enabled: !page.dialogOpen && !page.chartTouched && (swiping.pans || (!page.editing && page.dashes.length > 1))
                 && !page.chartTiles.some(function (c) { return c && c.routeDragging })
        onActiveChanged: {
            if (active) {
                cancelled = false
                start = page.fingerFrom(swiper)
                from = Qt.point(swiping.view.contentX, swiping.view.contentY)
                var p = page.fingerAt(swiper)
                // A board only taller than the page still swipes sideways.
                var sideways = Math.abs(p.x - start.x) > Math.abs(p.y - start.y)
                swiping.mode = swiping.view.pansX || (swiping.view.pansY && !sideways) || page.editing || page.dashes.length < 2 ? "pan" : "swipe"
            } else if (!cancelled && swiping.mode === "swipe") {
                if (Math.abs(swiping.swipe) > Math.min(160, page.width * 0.2)) swiping.slideTo(swiping.swipe < 0 ? 1 : -1)
                else swiping.swipe = 0
            }
        }
        onCentroidChanged: {
            if (!active) return
            var p = page.fingerAt(swiper)
            if (swiping.mode === "pan") swiping.view.panTo(from.x - (p.x - start.x), from.y - (p.y - start.y))
            else swiping.swipe = p.x - start.x
        }
        onGrabChanged: (transition, point) => {
            // Another handler taking the finger over (a route point's drag on a chart tile).
            if (active && (transition === PointerDevice.CancelGrabExclusive || transition === PointerDevice.OverrideGrabExclusive)) {
                cancelled = true
                swiping.swipe = 0
                if (swiping.mode === "pan") swiping.view.panTo(from.x, from.y)
            }
        }
    }
    property alias swiper: swiper
    property alias slideOut: slideOut
    property alias slideIn: slideIn
}
