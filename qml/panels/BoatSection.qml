import QtQuick
import Navorin

// The tapped boat: where the GPS puts it, how it moves, the signal and the source, with a
// marker to drop there and a track to start.
SectionBox {
    id: section
    required property var app
    readonly property var core: app.core
    readonly property bool stale: core.positionStale
    readonly property var signal: core.positionSignal || ({})

    visible: app.boatTapped && core.hasPosition
    Text {
        width: parent.width
        text: "Your boat"
        font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
    }
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: section.visible ? section.app.positionText(section.core.latitude, section.core.longitude) : ""
        font.pixelSize: 15; color: Theme.c("#1b1f24")
    }
    Text {
        visible: !section.stale
        width: parent.width; wrapMode: Text.Wrap
        text: section.visible ? section.app.boatMotionText() : ""  // closed, it need not follow the boat
        font.pixelSize: 15; color: Theme.c("#1b1f24")
    }
    Text {
        objectName: "boatSource"
        width: parent.width; wrapMode: Text.Wrap
        text: section.stale ? "Position lost: this is the last one known."
                            : "Position from " + section.core.positionSource + (section.core.weakFix ? " (weak GPS signal)" : "")
        font.pixelSize: 15
        color: section.stale ? Theme.keep("#b42318") : Theme.c("#5b6670")
        textFormat: Text.PlainText
    }
    SignalBars {
        visible: !!section.signal.level
        level: section.signal.level ? String(section.signal.level) : "none"
        satellites: section.signal.satellites
    }
    Flow {
        visible: !section.stale
        width: parent.width
        spacing: 8
        ActionButton {
            text: "Drop marker"
            onClicked: section.app.explainPanelItem.pickMarker([section.core.latitude, section.core.longitude])
        }
        ActionButton {
            visible: !section.app.recording
            text: "Record track"
            onClicked: { section.core.trackStart(); section.app.tapAt = null }
        }
    }
}
