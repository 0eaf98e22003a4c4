import QtQuick
import Navorin

// The dashboard's own picture behind its tiles, framed as the user left it. Where a zoom below
// one leaves the page uncovered, the page's colour beneath shows.
Item {
    id: back
    required property var page
    PictureFrame {
        id: picture
        objectName: "backgroundPicture"
        anchors.fill: parent
        visible: back.page.backgroundPicture && String(source) !== ""
        source: back.page.backgroundPicture ? back.page.pictureUrl(back.page.style.picture) : ""
        zoom: back.page.backgroundFrame[0]
        px: back.page.backgroundFrame[1]
        py: back.page.backgroundFrame[2]
        interactive: false
    }
    property alias picture: picture
}
