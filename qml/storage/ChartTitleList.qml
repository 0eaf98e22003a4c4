import QtQuick
import Navorin

// The charts on this device by title: how many and how much room, and removing a title's
// charts after asking. Getting charts is the chart manager's.
Column {
    id: list
    required property var page
    width: parent ? parent.width : 0
    spacing: 10
    visible: page.section === "charts"
    readonly property var charts: page.charts
    readonly property string lastError: charts.last_error ? String(charts.last_error) : ""
    Text {
        visible: list.page.chartJob !== null || list.lastError !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        textFormat: Text.PlainText
        text: list.page.chartJob ? (list.page.chartJob.kind === "remove" ? "Removing charts\u2026" : "Working on the charts\u2026")
              : list.lastError
        color: list.page.chartJob ? Theme.c("#5b6670") : Theme.c("#b42318")
    }
    Note {
        visible: list.page.onDevice.length === 0
        text: "No charts on this device yet. Get charts opens the chart manager, where you pick the area on the map."
    }
    Repeater {
        model: list.page.chartRows
        ListRow {
            id: chartRow
            required property var modelData
            readonly property int count: Number(modelData.charts || 0)
            page: list.page
            key: "chart:" + modelData.title
            Text {
                width: parent.width
                text: chartRow.modelData.title
                wrapMode: Text.WordWrap
                font.pixelSize: 17
                font.bold: true
                color: Theme.c("#1b1f24")
                textFormat: Text.PlainText
            }
            Text {
                text: list.page.counted(chartRow.count, "chart") + " \u00b7 " + list.page.sizeText(Number(chartRow.modelData.size || 0))
                font.pixelSize: 14
                color: Theme.c("#5b6670")
            }
            Text {
                visible: chartRow.isPicked && list.page.deleteAsked
                width: parent.width
                wrapMode: Text.WordWrap
                text: (chartRow.count === 1 ? "Remove this chart" : "Remove these " + chartRow.count + " charts")
                      + " from this device? They can be downloaded again later."
                font.pixelSize: 15
                font.bold: true
                color: Theme.c("#b42318")
            }
            Flow {
                visible: chartRow.isPicked
                width: parent.width
                spacing: 8
                PageButton {
                    visible: list.page.deleteAsked
                    text: "Keep them"
                    onClicked: list.page.deleteAsked = false
                }
                PageButton {
                    text: list.page.deleteAsked ? "Confirm" : "Remove"
                    ink: Theme.c("#b42318")
                    opacity: list.page.chartJob ? 0.4 : 1
                    onClicked: {
                        if (list.page.chartJob) return
                        if (!list.page.deleteAsked) { list.page.deleteAsked = true; return }
                        list.page.core.chartsRemoveTitled(chartRow.modelData.title)
                        list.page.picked = ""
                    }
                }
            }
        }
    }
}
