import QtQuick
import Navorin

// The Storage and Settings pages, which cover the chart and its cards. Neither is shown at the
// start of a normal run, so they are made after the first frame, a little at a time between
// frames; a page opened before then is finished at once. Once made, a page stays (its section
// and place with it). By address rather than by an inline component: their files (and every
// file they use) are read only when the page is made, not before the first frame.
Item {
    id: pages
    required property var window
    readonly property var storagePage: storageHost.item
    readonly property var settingsPage: settingsHost.item

    // Not a Loader: one told to stop making a page in the background while it is at it starts
    // again without the page's required properties. Here the making under way is finished.
    component PageHost: Item {
        id: host
        required property string name
        required property string file
        property var item: null
        property var component: null
        property var incubator: null
        x: pages.window.stage.x; y: pages.window.stage.y
        width: pages.window.stage.width; height: pages.window.stage.height
        readonly property bool wanted: pages.window.firstFrameDrawn || shown
        readonly property bool shown: pages.window.page === name
        signal made()

        function make() {
            if (!wanted || component) return
            component = Qt.createComponent(file, shown ? Component.PreferSynchronous : Component.Asynchronous, host)
            if (component.status === Component.Loading) component.statusChanged.connect(build)
            else build()
        }
        function build() {
            if (item || incubator) return
            if (component.status === Component.Error) { console.warn(component.errorString()); return }
            if (component.status !== Component.Ready) return
            var given = { core: pages.window.core, app: pages.window, visible: shown, width: width, height: height }
            if (shown) { finish(component.createObject(host, given)); return }
            incubator = component.incubateObject(host, given, Qt.Asynchronous)
            if (incubator.status === Component.Ready) finish(incubator.object)
            else incubator.onStatusChanged = function (status) { if (status === Component.Ready) host.finish(host.incubator.object) }
        }
        // Opened while it is being made: the file is read and the page made now.
        function now() {
            if (item) return
            if (!component) { make(); return }
            if (component.status === Component.Loading) {
                component = Qt.createComponent(file, Component.PreferSynchronous, host)
                build()
            } else if (incubator && incubator.status === Component.Loading) {
                incubator.forceCompletion()
            }
        }
        function finish(page) {
            if (!page || item) return
            page.visible = Qt.binding(function () { return host.shown })
            page.width = Qt.binding(function () { return host.width })
            page.height = Qt.binding(function () { return host.height })
            item = page
            made()
        }
        onWantedChanged: make()
        onShownChanged: if (shown) now()
        Component.onCompleted: make()
    }
    PageHost { id: storageHost; name: "storage"; file: "../pages/StoragePage.qml" }
    PageHost {
        id: settingsHost
        name: "settings"
        file: "../pages/SettingsPage.qml"
        onMade: {
            item.openCharts.connect(function () { pages.window.page = "charts" })
            if (pages.window.startPage.indexOf("settings/") === 0) item.section = pages.window.startPage.slice(9)
        }
    }
}
