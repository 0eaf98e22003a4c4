import QtQuick
import QtTest
import Navorin
import "../js/BoatTiles.js" as BT

// The anchor watch tile over scripted anchor records: its texts, where it draws the boat, the
// alarm's looks, its buttons, and that an alarm nobody can hear says so.
Item {
    id: stage
    width: 400
    height: 500

TestCase {
    id: test
    name: "BoatTilesAnchor"
    when: windowShown

    Component { id: tileComponent; AnchorTile { width: 360; height: 420 } }

    SignalSpy { id: spy }

    function make(props) {
        var t = createTemporaryObject(tileComponent, stage, props || {})
        verify(t)
        return t
    }
    function find(t, name) { return findChild(t, name) }
    // An anchor record at 38.97 N 76.47 W.
    function record(extra) {
        var r = { lat: 38.97, lon: -76.47, radius_m: 30, distance_m: 12, bearing_deg: 180, alarm: null,
                  silenced: false, trail: [] }
        for (var k in extra) r[k] = extra[k]
        return r
    }
    // The point `north` metres north of the anchor.
    function northOf(m) { return 38.97 + m / (6371008.8 * Math.PI / 180) }

    function test_texts_data() {
        var ft = { factor: 3.28084, symbol: "ft" }
        return [
            { tag: "not anchored", anchor: null, has: true, status: "Not anchored", distance: "Alarm beyond 30 m" },
            { tag: "anchored, distance", anchor: record({ distance_m: 12.5 }), has: true,
              status: "13 m from the anchor", distance: "Alarm beyond 30 m" },
            { tag: "anchored, no distance", anchor: record({ distance_m: null }), has: true,
              status: "Waiting for a position", distance: "Alarm beyond 30 m" },
            { tag: "anchored, distance missing", anchor: record({ distance_m: undefined }), has: true,
              status: "Waiting for a position", distance: "Alarm beyond 30 m" },
            { tag: "anchored, no position", anchor: record({}), has: false,
              status: "Waiting for a position", distance: "Alarm beyond 30 m" },
            { tag: "dragging", anchor: record({ alarm: "dragging", distance_m: 45.6 }), has: true,
              status: "Dragging: 46 m from the anchor", distance: "Alarm beyond 30 m" },
            { tag: "dragging, distance unknown", anchor: record({ alarm: "dragging", distance_m: null }), has: false,
              status: "Dragging: distance unknown", distance: "Alarm beyond 30 m" },
            { tag: "no position alarm", anchor: record({ alarm: "no_position", distance_m: null }), has: false,
              status: "No position: the anchor isn't being watched", distance: "Alarm beyond 30 m" },
            { tag: "silenced", anchor: record({ alarm: "dragging", silenced: true, distance_m: 31 }), has: true,
              status: "Dragging: 31 m from the anchor", distance: "Silenced · Alarm beyond 30 m" },
            { tag: "empty alarm is none", anchor: record({ alarm: "" }), has: true,
              status: "12 m from the anchor", distance: "Alarm beyond 30 m" },
            { tag: "feet", anchor: record({ distance_m: 19 }), has: true, unit: ft,
              status: "62 ft from the anchor", distance: "Alarm beyond 100 ft" }
        ]
    }
    function test_texts(row) {
        var t = make({ anchor: row.anchor, hasPosition: row.has, lat: 38.97, lon: -76.47,
                       unit: row.unit || { factor: 1, symbol: "m" } })
        compare(find(t, "status").text, row.status)
        compare(find(t, "distance").text, row.distance)
    }

    function test_lengthTexts() {
        var ft = { factor: 3.28084, symbol: "ft" }
        compare(BT.radiusText(30, ft), "100 ft")
        compare(BT.lengthText(19, ft), "62 ft")
        compare(BT.radiusText(30.4, { factor: 1, symbol: "m" }), "30 m")
        compare(BT.lengthText(2.5, { factor: 1, symbol: "m" }), "3 m")
    }

    function test_geometry() {
        // Not anchored: the boat at the exact centre, the picture showing 1.15 radii.
        var t = make({ hasPosition: true, lat: 38.97, lon: -76.47, radiusM: 30 })
        var pic = find(t, "picture")
        compare(t.span, 1.15 * 30)
        var half = Math.min(pic.width, pic.height) / 2 - 6
        fuzzyCompare(t.radius_m * t.scale, half / 1.15, 1e-9)
        var boat = find(t, "boat")
        fuzzyCompare(boat.x + 14, pic.width / 2, 1e-9)
        fuzzyCompare(boat.y + 14, pic.height / 2, 1e-9)

        // Anchored, the boat 40 m north: it decides the span, 40/44 of the way out.
        t.anchor = record({ distance_m: 40 })
        t.lat = northOf(40)
        fuzzyCompare(t.span, 44, 1e-6)
        fuzzyCompare(pic.height / 2 - (boat.y + 14), 40 / 44 * half, 1e-6)
        // A trail point farther out than the boat decides it just as well.
        t.anchor = record({ distance_m: 40, trail: [[northOf(10), -76.47], [northOf(60), -76.47]] })
        fuzzyCompare(t.span, 66, 1e-6)
        // Without a position: no boat, no trail, the circle alone.
        t.hasPosition = false
        verify(!boat.visible)
        compare(t.trailAt.length, 0)
        compare(t.span, 34.5)
    }

    // An anchorage the 180th meridian runs through: the boat 0.0002° of longitude away is a few
    // metres east of the anchor, not most of the way round the world.
    function test_overTheAntimeridian() {
        var t = make({ anchor: record({ lat: 38.97, lon: 179.9999 }), hasPosition: true, lat: 38.97, lon: -179.9999 })
        var east = 0.0002 * 6371008.8 * Math.PI / 180 * Math.cos(38.97 * Math.PI / 180)
        fuzzyCompare(t.boatAt[0], east, 1e-3)
        fuzzyCompare(t.boatAt[1], 0, 1e-3)
        compare(t.span, 1.15 * 30)
        var pic = find(t, "picture"), boat = find(t, "boat")
        fuzzyCompare(boat.x + 14 - pic.width / 2, east * t.scale, 1e-6)
    }

    function test_bow_data() {
        return [
            { tag: "heading wins", heading: 90, course: 45, anchor: record({ bearing_deg: 200 }), want: 90 },
            { tag: "bearing when anchored", heading: NaN, course: 45, anchor: record({ bearing_deg: 200 }), want: 200 },
            { tag: "course without bearing", heading: NaN, course: 45, anchor: record({ bearing_deg: null }), want: 45 },
            { tag: "course not anchored", heading: NaN, course: 45, anchor: null, want: 45 },
            { tag: "nothing known", heading: NaN, course: NaN, anchor: null, want: 0 }
        ]
    }
    function test_bow(row) {
        var t = make({ anchor: row.anchor, heading: row.heading, course: row.course, hasPosition: true,
                       lat: 38.97, lon: -76.47 })
        compare(find(t, "boat").rotation, row.want)
    }

    function test_alarmLooks() {
        var t = make({ anchor: record({}), hasPosition: true, lat: 38.97, lon: -76.47 })
        compare(String(t.border.color), String(Qt.color("#d5dbe0")))
        t.anchor = record({ alarm: "dragging", distance_m: 45.6 })
        verify(t.danger)
        compare(String(t.border.color), String(Qt.color("#d92d20")))
        compare(String(find(t, "status").color), String(Qt.color("#d92d20")))
    }

    // The alarm is a safety alarm: when the boat has left the circle and the sound is off or
    // the player failed, the tile says so in red, first on the line; once silenced or quiet it
    // says nothing of the sound.
    function test_alarmSoundWarning_data() {
        var fault = "The alarm can't be heard: the sound player aplay isn't installed."
        return [
            { tag: "quiet", alarm: null, silenced: false, soundOn: true, fault: "", want: "Alarm beyond 30 m" },
            { tag: "heard", alarm: "dragging", silenced: false, soundOn: true, fault: "", want: "Alarm beyond 30 m" },
            { tag: "sound off", alarm: "dragging", silenced: false, soundOn: false, fault: "",
              want: "Alarm sound is off · Alarm beyond 30 m", red: true },
            { tag: "player failed", alarm: "no_position", silenced: false, soundOn: true, fault: fault,
              want: "Alarm can't be heard · Alarm beyond 30 m", red: true },
            { tag: "silenced", alarm: "dragging", silenced: true, soundOn: false, fault: fault,
              want: "Silenced · Alarm beyond 30 m" },
            { tag: "quiet with fault", alarm: null, silenced: false, soundOn: false, fault: fault,
              want: "Alarm beyond 30 m" }
        ]
    }
    function test_alarmSoundWarning(row) {
        var t = make({ anchor: record({ alarm: row.alarm, silenced: row.silenced }), hasPosition: true,
                       lat: 38.97, lon: -76.47, soundOn: row.soundOn, soundFault: row.fault })
        var line = find(t, "distance")
        compare(line.text, row.want)
        compare(String(line.color), String(Qt.color(row.red ? "#d92d20" : "#5b6670")))
    }

    function tapOn(t, item) {
        var p = item.mapToItem(t, item.width / 2, item.height / 2)
        mouseClick(t, p.x, p.y)
    }

    function test_buttons() {
        var t = make({ hasPosition: true, lat: 38.97, lon: -76.47 })
        spy.target = t
        spy.signalName = "dropHere"
        var drop = find(t, "dropButton")
        tapOn(t, drop)
        compare(spy.count, 1)
        // An old position: "No position yet", dimmed, deaf.
        t.stale = true
        compare(drop.text, "No position yet")
        compare(drop.opacity, 0.5)
        tapOn(t, drop)
        compare(spy.count, 1)
        // Editing: no button and no anchor target takes a tap.
        t.stale = false
        t.editing = true
        tapOn(t, drop)
        compare(spy.count, 1)
        t.editing = false
        t.anchor = record({})
        verify(!drop.visible)
        spy.clear()
        spy.signalName = "adjust"
        tapOn(t, find(t, "anchorTarget"))
        compare(spy.count, 1)
        t.editing = true
        verify(!find(t, "anchorTarget").visible)
        spy.clear()
        spy.signalName = "raise"
        tapOn(t, find(t, "raiseButton"))
        compare(spy.count, 0)
        t.editing = false
        tapOn(t, find(t, "raiseButton"))
        compare(spy.count, 1)
    }

    // The canvas paints again for its own key only: the boat moving alone does not repaint,
    // a palette change does.
    function test_repaintKey() {
        var t = make({ anchor: record({}), hasPosition: true, lat: 38.97, lon: -76.47 })
        var cv = find(t, "canvas")
        var key = cv.paintKey
        t.lat = northOf(5)
        compare(cv.paintKey, key)
        t.palette = "night"
        verify(cv.paintKey !== key)
        verify(cv.paintKey.indexOf("night") >= 0)
        // The application's palette alone (the alarm's red is only dimmed by it) repaints too.
        key = cv.paintKey
        Theme.palette = "dusk"
        verify(cv.paintKey !== key)
        Theme.palette = "day"
    }

    // The chart behind is a second map: made only when asked for, with a window and a centre.
    function test_backdropNeedsWindowAndCentre() {
        var t = make({ showChart: true, hasPosition: false })
        verify(!find(t, "backdrop").active)
        t.anchor = record({})
        verify(!find(t, "backdrop").active)  // no window
        t.showChart = false
        verify(!find(t, "backdrop").active)
    }

    function test_smallPicture() {
        var t = make({ width: 40, height: 60, hasPosition: true, lat: 38.97, lon: -76.47, radiusM: 0 })
        verify(isFinite(t.scale))
        verify(t.scale > 0)
    }
}
}
