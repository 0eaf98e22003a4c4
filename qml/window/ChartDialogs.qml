import QtQuick
import Navorin

// The Chart page's dialogs: the speed box, the marker drop, the route's settings and name and
// the saved track. They show on the Chart page only, so they are made with the Home chart (see
// the window's chartPartsWanted and chartPartsLater).
Item {
    id: dialogs
    required property var window
    readonly property var speedDialog: speedLoader.item
    readonly property var markerDialog: markerLoader.item
    readonly property var routeDialog: routeLoader.item
    readonly property var routeNameDialog: routeNameLoader.item
    readonly property var trackSavedDialog: trackSavedLoader.item

    Loader { id: speedLoader; active: dialogs.window.chartPartsWanted; asynchronous: dialogs.window.chartPartsLater
             sourceComponent: Component { SpeedDialog { app: dialogs.window } } }
    Loader { id: markerLoader; active: dialogs.window.chartPartsWanted; asynchronous: dialogs.window.chartPartsLater
             sourceComponent: Component { MarkerDropDialog { app: dialogs.window } } }
    Loader { id: routeLoader; active: dialogs.window.chartPartsWanted; asynchronous: dialogs.window.chartPartsLater
             sourceComponent: Component { RouteSettingsDialog { app: dialogs.window } } }
    Loader { id: routeNameLoader; active: dialogs.window.chartPartsWanted; asynchronous: dialogs.window.chartPartsLater
             sourceComponent: Component { RouteNameDialog { app: dialogs.window } } }
    Loader { id: trackSavedLoader; active: dialogs.window.chartPartsWanted; asynchronous: dialogs.window.chartPartsLater
             sourceComponent: Component { TrackSavedDialog { app: dialogs.window } } }
}
