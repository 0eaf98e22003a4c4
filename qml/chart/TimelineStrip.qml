import QtQuick
import Navorin
import "../js/MapTools.js" as MT

// The timeline strip under a chart, made only while it is open. The Chart page's strip is the
// window's own when it has one (`timeBar`), so its chart does not draw a second.
Item {
    id: holder

    required property Item view
    readonly property var window: view.window
    readonly property Item bar: loader.item

    height: MT.stripHeight(view)
    visible: MT.stripHere(view)

    Loader {
        id: loader
        anchors.fill: parent
        active: holder.visible
        sourceComponent: TimeBar {
            app: holder.window
            core: holder.window.core
        }
    }
}
