import QtQuick
import Navorin

// The tile delegates for time, sky and tide: clock, sun, sun path, day and night, moon, tide, tidal current, tide times, depth with tide, the timeline.
// The page asks componentFor() first; null means "not one of ours".
Item {
    visible: false
    required property var page
    function componentFor(type, shape) { return null }
}
