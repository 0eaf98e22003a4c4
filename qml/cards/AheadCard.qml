import QtQuick
import Navorin

// The nearest danger ahead not yet acknowledged, in the core's words, with OK and Silence.
RedCard {
    id: card
    visible: app.aheadAlert && !!app.ahead.warning
    text: app.ahead.warning ? String(app.ahead.warning) : ""
    y: cardTop
    onWordsTapped: {
        var hs = (app.ahead.hazards || []).filter(function (h) { return !h.acked })
        if (hs.length === 0) return
        app.tapAt = [hs[0].lat, hs[0].lon]
        app.explainAsked = [hs[0].lat, hs[0].lon, 16, 30]
        app.askExplain()
    }
    RouteBarButton {
        visible: !!card.app.ahead.sounding
        width: visible ? implicitWidth : 0
        text: "Silence"; strong: true
        color: card.ink; ink: card.color
        onClicked: card.app.core.alarmsSilence()
    }
    RouteBarButton {
        visible: !!card.app.ahead.can_ack
        text: "OK"; strong: true
        color: card.ink; ink: card.color
        onClicked: card.app.core.aheadAck()
    }
}
