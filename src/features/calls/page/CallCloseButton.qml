import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls
import Kestrovane.Theme

// "Đóng" of the call end screens, with a cross: filled across its card, or an outlined pill. Click,
// Enter or Space presses it.
Item {
    id: root

    property bool outlined: false

    signal activated()

    implicitWidth: row.implicitWidth + 48
    implicitHeight: 48
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Đóng"
    Accessible.onPressAction: root.activated()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.activated()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.outlined ? height / 2 : 14
        color: root.outlined ? CallColors.transparent : Qt.rgba(1, 1, 1, 0.14)
        border.width: root.outlined ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.4)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 20
            color: CallColors.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Đóng"
            textFormat: Text.PlainText
            color: CallColors.ink
            font.pixelSize: AppTheme.titleMedium.size
            font.weight: Font.DemiBold
        }
    }
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.outlined ? height / 2 : 16
        shown: root.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
