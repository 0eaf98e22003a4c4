import QtQuick
import QtTest
import NavorinTest

TestCase {
    name: "ScriptedBridge"

    ScriptedFeed { id: feed }
    SignalSpy { id: shipsSpy; target: feed.bridge; signalName: "shipsChanged" }
    SignalSpy { id: noticeSpy; target: feed.bridge; signalName: "noticeChanged" }

    function doc(ships, noticeSeq) {
        return JSON.stringify({
            vessel: { position: { value: { lat: 47.6, lon: -122.4 }, stale: false } },
            ships: ships,
            notice: { seq: noticeSeq, text: "Shallow water ahead" }
        })
    }

    function test_stateReachesTheBindings() {
        feed.setState(doc([{ mmsi: 1, name: "A", position: { lat: 1, lon: 2 } }], 1))
        feed.poll()
        compare(feed.bridge.hasPosition, true)
        compare(feed.bridge.latitude, 47.6)
        compare(feed.bridge.shipList.length, 1)
        compare(JSON.parse(feed.bridge.ships).features[0].properties.name, "A")
        compare(feed.bridge.notice, "Shallow water ahead")
        compare(noticeSpy.count, 1)

        // A second ship: the ships text changes; the notice does not.
        shipsSpy.clear()
        feed.setState(doc([{ mmsi: 1, position: { lat: 1, lon: 2 } }, { mmsi: 2, position: { lat: 3, lon: 4 } }], 1))
        feed.poll()
        compare(shipsSpy.count, 1)
        compare(JSON.parse(feed.bridge.ships).features.length, 2)
        compare(noticeSpy.count, 1)
    }

    function test_scriptValuesBecomeJson() {
        feed.bridge.setSetting("dash.pages", [1, "two", { three: 3 }])
        feed.bridge.connectionAdd("", 10110, "Mast")
        var sent = feed.commands()
        compare(JSON.parse(sent[sent.length - 2]).value, [1, "two", { three: 3 }])
        compare(sent[sent.length - 1], '{"cmd":"connection_add","name":"Mast","port":10110}')

        // A whole number from the user interface stays a whole number (a port is refused as 2001.0).
        feed.bridge.connectionSet("c1", { port: 2001, on: true })
        sent = feed.commands()
        compare(sent[sent.length - 1], '{"cmd":"connection_set","id":"c1","on":true,"port":2001}')
    }
}
