import QtQuick
import Navorin

// The timeline strip under a chart, made only while it is open. The Chart page's strip is the
// window's own when it has one (`timeBar`), so its chart does not draw a second.
Item {
    id: holder

    required property Item view
    readonly property var window: view.window
    readonly property bool hostedByWindow: !!view.isHome && !!window && window.timeBar !== undefined && window.timeBar !== null
    readonly property Item bar: loader.item

    height: view.timelineHeight > 0 ? view.timelineHeight : 84
    visible: !!view.timelineOpen && view.timelineAvailable !== false && !hostedByWindow && !!window && !!window.core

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
