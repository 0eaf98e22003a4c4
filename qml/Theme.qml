pragma Singleton
import QtQuick

// Every colour of the user interface passes through here, written as its day colour. Reading
// `palette` in c/keep makes each colour binding follow a palette change.
QtObject {
    property string palette: "day"
    property var styles: null

    function convert(day, kept) {
        if (palette === "day" || !styles) return day
        return styles.colour(day, palette, kept)
    }
    function c(day) { return convert(day, false) }
    function keep(day) { return convert(day, true) }
    // Marks that must stand out against dark water at night (the own ship's outline, alarming
    // ships, the selected ship's ring, the route's casing): the palette's vivid role.
    function vivid(day) {
        if (palette === "day" || !styles) return day
        return styles.vividColour(day, palette)
    }
    function at(day, otherPalette, kept) {
        if (otherPalette === "day" || !styles) return day
        return styles.colour(day, otherPalette, kept)
    }
}
