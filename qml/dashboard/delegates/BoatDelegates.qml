import QtQuick
import Navorin

// The tile delegates for boat systems, tools and pictures: anchor, engine, battery, plotter, timer, arrival, follow route, welcome, text, picture.
// The page asks componentFor() first; null means "not one of ours".
Item {
    visible: false
    required property var page
    function componentFor(type, shape) { return null }
}
