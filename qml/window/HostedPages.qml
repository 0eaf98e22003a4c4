import QtQuick
import Navorin

// The Storage and Settings pages, which cover the chart and its cards. Neither is shown at the
// start of a normal run: their files are read after the first frame, in the background, and a
// page is made when it is first shown (a few tens of milliseconds); one opened before then is
// read and made at once. A page left for `letGoAfter` is let go (with the next frame the window
// draws for something else), so that the script heap the window collects every second is not
// walked for pages nobody looks at; what the sailor chose there (the section, the scroll, the
// sort, the ticks) is kept and given back when it is made again. A page still holding something
// (a dialog waiting for an answer) stays. Its fields give up what was typed when the page goes
// out of sight, as they did before.
// By address rather than by an inline component: their files (and every file they use) are read
// only when wanted, not before the first frame.
Item {
    id: pages
    required property var window
    readonly property var storagePage: storageHost.item
    readonly property var settingsPage: settingsHost.item
    property int letGoAfter: 60000
    readonly property alias storageHost: storageHost
    readonly property alias settingsHost: settingsHost

    component PageHost: Item {
        id: host
        required property string name
        required property string file
        property var item: null
        property var component: null
        // What the page gave to be kept when it was let go, given back when it is made again.
        property var memo: null
        property int made: 0
        x: pages.window.stage.x; y: pages.window.stage.y
        width: pages.window.stage.width; height: pages.window.stage.height
        readonly property bool wanted: pages.window.firstFrameDrawn || shown
        readonly property bool shown: pages.window.page === name
        signal pageMade(bool first)

        function read() {
            if (!wanted || component) return
            component = Qt.createComponent(file, shown ? Component.PreferSynchronous : Component.Asynchronous, host)
            if (component.status === Component.Loading) component.statusChanged.connect(build)
            else build()
        }
        function build() {
            if (item || !shown || !component) return
            if (component.status === Component.Loading) {
                // Shown while its file is still being read in the background: read it now.
                component = Qt.createComponent(file, Component.PreferSynchronous, host)
            }
            if (component.status === Component.Error) { console.warn(component.errorString()); return }
            if (component.status !== Component.Ready) return
            var page = component.createObject(host, { core: pages.window.core, app: pages.window, visible: true,
                                                      width: width, height: height })
            if (!page) { console.warn("The " + name + " page could not be made: " + component.errorString()); return }
            if (memo && page.restore) page.restore(memo)
            page.visible = Qt.binding(function () { return host.shown })
            page.width = Qt.binding(function () { return host.width })
            page.height = Qt.binding(function () { return host.height })
            item = page
            made++
            pageMade(made === 1)
        }
        // Let go only while out of sight and holding nothing; otherwise asked again later.
        function letGo() {
            if (!item || shown) return false
            if (item.holding) { lettingGo.start(); return false }
            memo = item.memo ? item.memo() : null
            var page = item
            item = null
            // Out of the window now: its deletion, later, changes nothing the window draws.
            page.parent = null
            page.destroy()
            return true
        }
        // Its time up, a page goes with the next frame the window draws for something else: a
        // page let go while one where nothing moves is shown would draw a frame of its own.
        property bool goesWithNextFrame: false
        // Off the animation clock: a Timer's end draws a frame on a page where nothing moves.
        QuietTimer { id: lettingGo; interval: pages.letGoAfter; onTriggered: host.goesWithNextFrame = !!host.item && !host.shown }
        Connections {
            target: pages.window
            enabled: host.goesWithNextFrame
            function onAfterAnimating() { host.goesWithNextFrame = false; host.letGo() }
        }
        onWantedChanged: read()
        onShownChanged: {
            if (shown) { lettingGo.stop(); goesWithNextFrame = false; if (component) build(); else read() }
            else if (item) lettingGo.start()
        }
        Component.onCompleted: read()
    }
    PageHost { id: storageHost; name: "storage"; file: "../pages/StoragePage.qml" }
    PageHost {
        id: settingsHost
        name: "settings"
        file: "../pages/SettingsPage.qml"
        onPageMade: (first) => {
            item.openCharts.connect(function () { pages.window.page = "charts" })
            if (first && pages.window.startPage.indexOf("settings/") === 0) item.section = pages.window.startPage.slice(9)
        }
    }
}
