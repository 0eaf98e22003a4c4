import QtQuick
import QtTest
import Navorin
import "../js/SkyTiles.js" as Sky
import "data/AnnapolisSky.js" as Annapolis

// The clock tile: its time and date texts by zone and clock, the shifted look, and the boat's
// clock keeping the boat's zone.
Item {
    id: root
    width: 600; height: 400

    Component { id: clockComp; ClockTile { name: "Time"; radius: 10; width: 240; height: 150 } }

    TestCase {
        name: "TilesSkyClock"
        when: windowShown

        function make(props) { return createTemporaryObject(clockComp, root, props) }
        function near(c, hex, tol) {
            var w = Qt.color(hex)
            return Math.abs(c.r - w.r) * 255 <= tol && Math.abs(c.g - w.g) * 255 <= tol && Math.abs(c.b - w.b) * 255 <= tol
        }

        // 2026-12-27 00:05:00 UTC and times from it.
        readonly property real midnight5: Date.UTC(2026, 11, 27, 0, 5, 0)

        function test_texts_data() {
            var m = midnight5
            return [
                { tag: "00:05 24 h", at: m, off: 0, c12: false, time: "00:05", date: "Sun Dec 27", offset: "UTC" },
                { tag: "00:05 12 h", at: m, off: 0, c12: true, time: "12:05 AM" },
                { tag: "noon 12 h", at: m + (12 * 60 - 5) * 60000, off: 0, c12: true, time: "12:00 PM" },
                { tag: "13:07 12 h", at: m + (13 * 60 + 2) * 60000, off: 0, c12: true, time: "1:07 PM" },
                { tag: "13:07 24 h", at: m + (13 * 60 + 2) * 60000, off: 0, c12: false, time: "13:07" },
                { tag: "UTC-3:30", at: m, off: -210 * 60, c12: false, time: "20:35", date: "Sat Dec 26", offset: "UTC\u22123:30" },
                { tag: "UTC+5:45 next day", at: m - 60 * 60000, off: 345 * 60, c12: false, time: "04:50", date: "Sun Dec 27", offset: "UTC+5:45" },
                { tag: "UTC-8", at: m, off: -480 * 60, c12: false, offset: "UTC\u22128" },
                { tag: "seconds dropped", at: m + 59999, off: 0, c12: false, time: "00:05" }
            ]
        }
        function test_texts(row) {
            var tile = make({ at: row.at, zoneOffset: row.off, clock12: row.c12 })
            if (row.time !== undefined) compare(tile.timeText, row.time)
            if (row.date !== undefined) compare(tile.dateText, row.date)
            if (row.offset !== undefined) compare(tile.offsetText, row.offset)
            compare(findChild(tile, "time").text, tile.timeText)
        }

        function test_dateLine_data() {
            return [
                { tag: "utc", props: { zoneOffset: 0 }, want: "Sun Dec 27  UTC" },
                { tag: "named zone", props: { zoneOffset: 3600, zoneName: "Paris" }, want: "Sun Dec 27  Paris UTC+1" },
                { tag: "shifted", props: { zoneOffset: 0, timeShift: 5400, shiftText: "+1 h 30 min" }, want: "Sun Dec 27  UTC  \u00b7  +1 h 30 min" },
                { tag: "shift text only while shifted", props: { zoneOffset: 0, timeShift: 0, shiftText: "+1 h" }, want: "Sun Dec 27  UTC" }
            ]
        }
        function test_dateLine(row) {
            var tile = make(Object.assign({ at: midnight5 }, row.props))
            compare(findChild(tile, "date").text, row.want)
        }

        // This device's zone: the offset in force at the shown instant, summer time included.
        function test_ownZone() {
            var summer = Date.UTC(2026, 6, 1, 12, 0, 0)
            var tile = make({ at: summer })
            verify(tile.ownZone)
            var d = new Date(summer)
            compare(tile.offsetText, Sky.offsetText(-d.getTimezoneOffset()))
            compare(tile.timeText, Sky.hm(d.getHours(), d.getMinutes(), false))
        }

        // A clock labelled "Boat" whose zone the platform does not know keeps the boat's zone,
        // from its longitude, and never falls back to this device's clock; off Annapolis UTC−5.
        function test_boatClockKeepsBoatZone() {
            var at = Annapolis.sky.at * 1000
            var tile = make({ at: at, zoneOffset: NaN, zoneName: "Boat", boatLon: Annapolis.sky.lon })
            verify(!tile.ownZone)
            compare(tile.offsetText, "UTC\u22125")
            var d = new Date(at - 5 * 3600000)
            compare(tile.timeText, Sky.hm(d.getUTCHours(), d.getUTCMinutes(), false))
            compare(findChild(tile, "date").text, tile.dateText + "  Boat UTC\u22125")
            // A known zone offset is taken as given; other clocks without one are this device's.
            tile.zoneOffset = -4 * 3600
            compare(tile.offsetText, "UTC\u22124")
            compare(Sky.clockOffset(NaN, "Paris", -76), NaN)
            compare(Sky.clockOffset(NaN, "Boat", NaN), NaN)
        }

        function test_shiftedAmber() {
            var tile = make({ at: midnight5, zoneOffset: 0, timeShift: 3600, shiftText: "+1 h 0 min" })
            compare(String(tile.border.color), String(Qt.color("#b7791f")))
            compare(String(findChild(tile, "time").color), String(Qt.color("#b7791f")))
            tile.timeShift = 0
            compare(String(tile.border.color), String(Qt.color("#d5dbe0")))
            compare(String(findChild(tile, "time").color), String(Qt.color("#1b1f24")))
        }

        function test_sizes() {
            var tile = make({ height: 100 })
            compare(findChild(tile, "label").font.pixelSize, 13)
            tile.layout = "far"
            compare(findChild(tile, "label").font.pixelSize, 16)
            verify(findChild(tile, "label").font.bold)
        }
    }
}
