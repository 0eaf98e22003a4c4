import QtQuick
import Navorin

// Where the Dashboard page's dialogs live, over everything else on it. The page opens each by
// setting one of its flags (choosingValue, tileDraft, configuring ...) and each follows its flag.
Item {
    id: hosting
    required property var page
    anchors.fill: parent
    // Dialogs and setups made when first wanted, and kept: made at the start, their hundreds of
    // items would slow the first frame and every collection of script objects for nothing.
    component KeptLoader: Loader {
        property bool wanted: false
        property bool made: false
        onWantedChanged: if (wanted) made = true
        active: made || wanted
    }
    // The picture chooser lives with the dialogs; while its list is open it stands over the tile setup.
    KeptLoader {
        id: dialogsLoader
        anchors.fill: parent
        wanted: hosting.page.dialogOpen || hosting.page.resetting
        z: item && item.picturePicker.listOpen ? 1 : 0
        readonly property Item host: hosting.page
        sourceComponent: Component { DashboardDialogs { page: dialogsLoader.host } }
    }
    // The tile setup (some seven hundred items) when a tile is first set up.
    KeptLoader {
        id: setupLoader
        anchors.fill: parent
        wanted: hosting.page.tileDraft !== null
        // Named apart: inside the setup, "page" is its own property.
        readonly property Item host: hosting.page
        sourceComponent: Component { TileSetup { page: setupLoader.host } }
    }
    ZonePicker { id: zonePicker; page: hosting.page }
    // The chart tile's setup, when a tile is first set up, as the other setup is.
    KeptLoader {
        id: chartSetupLoader
        anchors.fill: parent
        wanted: hosting.page.configuring !== ""
        readonly property Item host: hosting.page
        sourceComponent: Component { ChartSetup { page: chartSetupLoader.host } }
    }
    MoveViewDialog { id: moveView; page: hosting.page }
    AnchorDialogs { id: anchorDialogs; page: hosting.page }
    readonly property alias dialogsLoader: dialogsLoader
    property alias setup: setupLoader.item
    readonly property Item dialogs: dialogsLoader.item
    readonly property Item chartSetup: chartSetupLoader.item
    property alias zonePicker: zonePicker
    property alias moveView: moveView
    property alias anchorDialogs: anchorDialogs
    property alias zoneList: zonePicker.zoneList
    property alias zoneSearch: zonePicker.zoneSearch
    readonly property alias zoneRows: zonePicker.zoneRows
    property alias zonePickKey: zonePicker.zonePickKey
}
