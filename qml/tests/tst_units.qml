import QtQuick
import QtTest
import "../js/Units.js" as Units

// The unit tables and the texts every page writes, case by case.
TestCase {
    name: "Units"

    function test_lengthsSpeedsFuel_data() {
        return [
            { tag: "fathoms boat in feet", got: function () { return Units.unitText(2.0, Units.boatU("fathoms")) }, want: "7 ft" },
            { tag: "fathoms tide in feet", got: function () { return Units.tideHeightText(1.0, "fathoms") }, want: "3.3 ft" },
            { tag: "metres boat", got: function () { return Units.unitText(2.04, Units.boatU("metres")) }, want: "2.0 m" },
            { tag: "alarm distance knots", got: function () { return Units.unitText(1852, Units.lengthUnit("alarms.ships_distance", "metres", "knots")) }, want: "1.0 nm" },
            { tag: "alarm distance kmh", got: function () { return Units.unitText(1852, Units.lengthUnit("alarms.ships_distance", "metres", "kmh")) }, want: "1.9 km" },
            { tag: "unknown depth unit", got: function () { return Units.depthU("leagues").symbol }, want: "m" },
            { tag: "speed kn", got: function () { return Units.speedText(5, "knots") }, want: "5.0 kn" },
            { tag: "speed kmh", got: function () { return Units.speedText(5, "kmh") }, want: "9.3 km/h" },
            { tag: "speed mph", got: function () { return Units.speedText(5, "mph") }, want: "5.8 mph" },
            { tag: "speed unknown", got: function () { return Units.speedText(5, "furlongs") }, want: "5.0 kn" },
            { tag: "fuel 40 L in gal", got: function () { return Units.fuelText(40, "gallons") }, want: "11 gal" },
            { tag: "fuel just under 10 gal", got: function () { return Units.fuelText(37.854, "gallons") }, want: "10.0 gal" },
            { tag: "fuel 30 L in gal", got: function () { return Units.fuelText(30, "gallons") }, want: "7.9 gal" },
            { tag: "fuel 9.94 L", got: function () { return Units.fuelText(9.94, "liters") }, want: "9.9 L" },
            { tag: "fuel 9.96 L", got: function () { return Units.fuelText(9.96, "liters") }, want: "10.0 L" },
            { tag: "fuel rate", got: function () { return Units.fuelRateText(10, "gallons") }, want: "2.6 gal/h" },
            { tag: "nm 50 m knots", got: function () { return Units.nmText(50, "knots") }, want: "0.03 nm" },
            { tag: "nm 50 m mph", got: function () { return Units.nmText(50, "mph") }, want: "160 ft" },
            { tag: "nm 50 m kmh", got: function () { return Units.nmText(50, "kmh") }, want: "50 m" },
            { tag: "nm 18520 m", got: function () { return Units.nmText(18520, "knots") }, want: "10 nm" },
            { tag: "nm 5 nm", got: function () { return Units.nmText(9260, "knots") }, want: "5.0 nm" }
        ]
    }
    function test_lengthsSpeedsFuel(row) { compare(row.got(), row.want) }

    function test_steps_data() {
        var safety = { key: "boat.safety_depth", unit: "m", step: 0.5, min: 0, max: 50, "default": 5 }
        var speed = { key: "boat.planning_speed", unit: "kn", step: 0.5, min: 0, max: 60, "default": 6 }
        return [
            { tag: "metres up", def: safety, value: 5.0, dir: 1, depth: "metres", speed: "knots", want: 5.1 },
            { tag: "feet up", def: safety, value: 5.0, dir: 1, depth: "feet", speed: "knots", want: 17 / 3.28084 },
            { tag: "feet down", def: safety, value: 5.0, dir: -1, depth: "feet", speed: "knots", want: 15 / 3.28084 },
            { tag: "missing value uses default", def: safety, value: undefined, dir: 1, depth: "metres", speed: "knots", want: 5.1 },
            { tag: "limited at min", def: safety, value: 0, dir: -1, depth: "metres", speed: "knots", want: 0 },
            { tag: "kmh step", def: speed, value: 6.0, dir: 1, depth: "metres", speed: "kmh", want: 11.2 / 1.852 },
            { tag: "other unit", def: { key: "x", unit: "%", step: 5, min: 0, max: 100, "default": 50 }, value: 50, dir: 1, depth: "metres", speed: "knots", want: 55 }
        ]
    }
    function test_steps(row) {
        fuzzyCompare(Units.nextStep(row.def, row.value, row.dir, row.depth, row.speed, "liters"), row.want, 1e-9)
    }

    function test_directionsAndPositions_data() {
        return [
            { tag: "bearing 359.6", got: Units.bearingText(359.6), want: "000° T" },
            { tag: "bearing 7.4", got: Units.bearingText(7.4), want: "007° T" },
            { tag: "bearing -0.2", got: Units.bearingText(-0.2), want: "000° T" },
            { tag: "wind -30", got: Units.windFromText(-30), want: "the northwest" },
            { tag: "wind 202", got: Units.windFromText(202), want: "the south" },
            { tag: "minutes round to 60", got: Units.positionText(-0.5, 179.999999), want: "00°30.000′ S  180°00.000′ E" },
            { tag: "just below", got: Units.positionText(47.68187, 179.99999), want: "47°40.912′ N  179°59.999′ E" },
            { tag: "west", got: Units.positionText(47.68187, -122.41002), want: "47°40.912′ N  122°24.601′ W" }
        ]
    }
    function test_directionsAndPositions(row) { compare(row.got, row.want) }

    function test_durationsAndOffsets_data() {
        return [
            { tag: "59 min", got: Units.durationText(3569), want: "59 min" },
            { tag: "rounds to an hour", got: Units.durationText(3599), want: "1 h 00" },
            { tag: "1 h 01", got: Units.durationText(3630), want: "1 h 01" },
            { tag: "null", got: Units.durationText(null), want: "—" },
            { tag: "NaN", got: Units.durationText(NaN), want: "—" },
            { tag: "now", got: Units.offsetText(0), want: "Now" },
            { tag: "-20 s", got: Units.offsetText(-20), want: "−20 s" },
            { tag: "+1 d 1 h", got: Units.offsetText(90061), want: "+1 d 1 h" },
            { tag: "+1 h 30 min", got: Units.offsetText(5400), want: "+1 h 30 min" },
            { tag: "+10 min", got: Units.offsetText(600), want: "+10 min" },
            { tag: "countdown fresh", got: Units.countdown(125, 1000, 1000), want: "2:05" },
            { tag: "countdown 3 s on", got: Units.countdown(125, 4000, 1000), want: "2:02" },
            { tag: "countdown passed", got: Units.countdown(125, 200000, 1000), want: "0:00" },
            { tag: "countdown long", got: Units.countdown(4500, 0, 0), want: "75:00" }
        ]
    }
    function test_durationsAndOffsets(row) { compare(row.got, row.want) }

    function test_clock_data() {
        return [
            { tag: "00:05 24h", got: Units.hmText(0, 5, false), want: "00:05" },
            { tag: "12:05 AM", got: Units.hmText(0, 5, true), want: "12:05 AM" },
            { tag: "noon", got: Units.hmText(12, 0, true), want: "12:00 PM" },
            { tag: "2:30 PM", got: Units.hmText(14, 30, true), want: "2:30 PM" },
            { tag: "hour mark 24h", got: Units.hourMark(new Date(2026, 5, 1, 14, 20), false), want: "14:00" },
            { tag: "hour mark 12h", got: Units.hourMark(new Date(2026, 5, 1, 14, 20), true), want: "2 PM" }
        ]
    }
    function test_clock(row) { compare(row.got, row.want) }

    function test_daysAhead() {
        var now = new Date(2026, 5, 1, 10, 0).getTime()
        compare(Units.clockText(3600, now, false), "11:00")
        // 47 hours ahead is never a bare clock time.
        var later = Units.clockText(47 * 3600, now, false)
        compare(later, Qt.formatDate(new Date(now + 47 * 3600000), "ddd") + " 09:00")
        compare(Units.clockText(8 * 86400, now, false), Qt.formatDate(new Date(now + 8 * 86400000), "MMM d") + " 10:00")
        compare(Units.clockText(null, now, false), "")
        compare(Units.clockText(Infinity, now, false), "")
        compare(Units.pastTime(now / 1000 - 60, now, false), "09:59")
    }

    function test_ago_data() {
        var now = 1000000
        return [
            { tag: "future reads 1 minute", got: Units.agoText(now + 50, now), want: "1 minute ago" },
            { tag: "40 minutes", got: Units.agoText(now - 2400, now), want: "40 minutes ago" },
            { tag: "3599 s", got: Units.agoText(now - 3599, now), want: "60 minutes ago" },
            { tag: "1 hour", got: Units.agoText(now - 3600, now), want: "1 hour ago" },
            { tag: "47.9 h", got: Units.agoText(now - 47.9 * 3600, now), want: "48 hours ago" },
            { tag: "2 days", got: Units.agoText(now - 2 * 86400, now), want: "2 days ago" },
            { tag: "next due minutes", got: Units.windNextDue(now - 11 * 3600 + 2400, now), want: "in about 40 minutes" },
            { tag: "next due 1 minute", got: Units.windNextDue(now - 11 * 3600, now), want: "in about 1 minute" },
            { tag: "next due hours", got: Units.windNextDue(now - 6.5 * 3600, now), want: "in about 4.5 hours" },
            { tag: "next due 1.0 hours", got: Units.windNextDue(now - 10 * 3600, now), want: "in about 1.0 hours" }
        ]
    }
    function test_ago(row) { compare(row.got, row.want) }

    function test_windBehind() {
        verify(!Units.windBehind(1000, 1000 + 11 * 3600))
        verify(Units.windBehind(1000, 1001 + 11 * 3600))
    }
}
