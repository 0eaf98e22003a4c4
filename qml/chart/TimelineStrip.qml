import QtQuick

// The timeline strip under a chart.
Item {
    required property Item view
}
