import QtQuick
import Navorin
import "../js/SettingDefaults.js" as SettingDefaults

// The Dashboard page's settings: what the core's state holds, with the page's own writes in
// front of it until the state echoes them (or the store refuses them, or they are too old).
Item {
    id: store
    visible: false
    required property var page
    readonly property var core: page.core

    // key → {value, text, since}: a value written and not yet seen back. A state poll that
    // arrives before the core applied the write would otherwise show the old value again.
    property var pending: ({})
    readonly property int pendingLimitMs: 5000
    function canonical(v) {
        if (v === null || v === undefined) return "null"
        if (Array.isArray(v) || (typeof v === "object" && v.length !== undefined && typeof v !== "string"))
            return "[" + Array.prototype.map.call(v, canonical).join(",") + "]"
        if (typeof v === "object") {
            var keys = Object.keys(v).sort()
            return "{" + keys.map(function (k) { return JSON.stringify(k) + ":" + canonical(v[k]) }).join(",") + "}"
        }
        return JSON.stringify(v)
    }
    function setting(key, fallback) {
        if (pending[key] !== undefined) return pending[key].value
        var v = page.settings[key]
        if (v !== undefined && v !== null) return v
        // Without a fallback given, the default the core's schema gives.
        return fallback !== undefined ? fallback : SettingDefaults.of(core ? core.settingsSchema : null, key)
    }
    function writeSetting(key, value) {
        var p = Object.assign({}, pending)
        p[key] = { value: value, text: canonical(value), since: page.clockMs() }
        pending = p
        if (core) core.setSetting(key, value)
    }
    function settle() {
        var keys = Object.keys(pending)
        if (keys.length === 0) return
        var err = core && core.settingsError ? String(core.settingsError) : ""
        var now = page.clockMs(), p = {}, changed = false
        keys.forEach(function (k) {
            var e = pending[k]
            var echoed = canonical(page.settings[k]) === e.text
            // A refused write never comes back: the store's error names the key.
            var refused = err !== "" && err !== settledError && err.indexOf(k) === 0
            if (echoed || refused || now - e.since > pendingLimitMs) changed = true
            else p[k] = e
        })
        settledError = err
        if (changed) pending = p
    }
    property string settledError: ""
    Connections {
        target: store.core
        ignoreUnknownSignals: true
        function onSettingsChanged() { store.settle() }
    }
    Timer { interval: 1000; repeat: true; running: Object.keys(store.pending).length > 0; onTriggered: store.settle() }
}
