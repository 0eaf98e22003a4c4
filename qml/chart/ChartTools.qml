import QtQuick

// The map tools, buttons and chips over a chart.
Item {
    required property Item view
}
