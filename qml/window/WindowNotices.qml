import QtQuick
import Navorin

// Where the window's notices come from: the core's and the chart styles' notices, one already
// there when the window opens, and the core's kept errors. Each goes to the window's
// `showNotice`, which holds it for six seconds.
QtObject {
    id: notices
    required property var window

    property Connections fromCore: Connections {
        target: notices.window.core
        ignoreUnknownSignals: true
        function onNoticeChanged() { notices.window.showNotice(notices.window.core.notice) }
    }
    property Connections fromStyles: Connections {
        target: notices.window.chartStyles
        ignoreUnknownSignals: true
        function onNoticeChanged() { notices.window.showNotice(notices.window.chartStyles.notice) }
    }
    // A notice already there when the window opens is shown too (before the kept errors join it).
    property QtObject atStart: QtObject {
        Component.onCompleted: {
            var w = notices.window
            var t = w.chartStyles && w.chartStyles.noticeSeq > 0 ? w.chartStyles.notice
                  : w.core && w.core.noticeSeq > 0 ? w.core.notice : ""
            if (t) w.showNotice(t)
        }
    }
    property CoreErrorNotices errors: CoreErrorNotices { app: notices.window }
}
