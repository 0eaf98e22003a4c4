import QtQuick

// The questions of the tiles with nothing to choose from the value list.
Column {
    required property var page
}
