import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The green round send button; a white spinner while a send is in flight.
MouseArea {
    id: button

    property bool sending: false

    signal sendRequested()

    objectName: "sendButton"
    implicitWidth: 40
    implicitHeight: 40
    enabled: !sending
    cursorShape: Qt.PointingHandCursor
    onClicked: sendRequested()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppTheme.brand
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !button.sending
        name: "send"
        size: 18
        color: AppTheme.onBrand
    }
    BusyIndicator {
        anchors.fill: parent
        anchors.margins: 8
        visible: button.sending
        running: visible
        palette.dark: AppTheme.onBrand
    }
    FocusableArea {
        anchors.fill: parent
        radius: width / 2
        name: "Gửi"
        onActivated: button.sendRequested()
    }
}
