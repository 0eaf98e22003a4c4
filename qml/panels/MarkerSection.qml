import QtQuick
import Navorin
import "../js/Explain.js" as Explain

// The tapped marker: what it is, when and where it was dropped, with buttons to take it off
// the chart or delete it. The marker is held by its key, so a list that changed since the tap
// never turns a command onto another marker.
SectionBox {
    id: section
    required property var app
    readonly property var core: app.core
    property string key: ""
    readonly property int index: Explain.markerIndex(core.markers, key)
    readonly property var marker: index >= 0 ? core.markers[index] : null

    function take() {
        var list = core.markers || []
        var i = app.tappedMarker
        key = i >= 0 && i < list.length ? Explain.markerKey(list[i]) : ""
    }
    Connections { target: section.app; function onTappedMarkerChanged() { section.take() } }
    Component.onCompleted: take()

    visible: marker !== null
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: section.marker ? section.app.markerName(section.marker) : ""
        font.pixelSize: 19; font.bold: true; color: Theme.c("#1b1f24")
        textFormat: Text.PlainText
    }
    Text {
        width: parent.width; wrapMode: Text.Wrap
        text: section.marker ? Explain.markerDetails(section.marker, section.app) : ""
        font.pixelSize: 15; color: Theme.c("#1b1f24")
        textFormat: Text.PlainText
    }
    Flow {
        width: parent.width
        spacing: 8
        ActionButton {
            text: "Clear from the chart"
            onClicked: {
                var i = Explain.markerIndex(section.core.markers, section.key)
                // The core acts on the marker with this id, or on none once it has gone.
                if (i >= 0) section.core.markerShow(i, false, Number(section.core.markers[i].id) || 0)
                section.app.tapAt = null
            }
        }
        ActionButton {
            text: "Delete"
            onClicked: {
                var i = Explain.markerIndex(section.core.markers, section.key)
                if (i >= 0) section.core.markerDelete(i, Number(section.core.markers[i].id) || 0)
                section.app.tapAt = null
            }
        }
    }
}
