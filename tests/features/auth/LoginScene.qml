import QtQuick
import QtQuick.Window
import Kestrovane.Auth
import Kestrovane.Widgets

Window {
    width: 1100
    height: 780
    visible: true

    LoginPage {
        objectName: "page"
        anchors.fill: parent
    }
    KitOverlay {
        anchors.fill: parent
    }
}
