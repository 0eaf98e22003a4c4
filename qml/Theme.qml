pragma Singleton
import QtQuick

// The one palette: every colour is written as its day colour and converted here.
QtObject {
    property string palette: "day"
    property QtObject styles: null

    function convert(day, kept) {
        return palette === "day" || !styles ? day : styles.colour(day, palette, kept)
    }
    function c(day) { return convert(day, false) }
    function keep(day) { return convert(day, true) }
    function at(day, otherPalette, kept) {
        return otherPalette === "day" || !styles ? day : styles.colour(day, otherPalette, kept)
    }
}
