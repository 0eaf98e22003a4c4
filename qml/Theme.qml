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
    function at(day, otherPalette, kept) {
        if (otherPalette === "day" || !styles) return day
        return styles.colour(day, otherPalette, kept)
    }
}
