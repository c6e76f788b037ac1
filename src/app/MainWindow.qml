import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Kestrovane"
    color: "#F5F6FA"

    PlaceholderRoot {
        anchors.fill: parent
    }
}
