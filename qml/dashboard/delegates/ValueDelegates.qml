import QtQuick
import Navorin

// The tile delegates for values and navigation: bars, graph, gauge, position, wind, direction, compass.
// The page asks componentFor() first; null means "not one of ours".
Item {
    visible: false
    required property var page
    function componentFor(type, shape) { return null }
}
