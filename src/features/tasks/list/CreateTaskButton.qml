import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Tạo nhiệm vụ": a white plus and the label in semibold white on the accent green.
Button {
    id: button
    objectName: "createTaskButton"
    text: "Tạo nhiệm vụ"
    implicitHeight: 36
    leftPadding: 14
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    contentItem: Row {
        spacing: 6
        AppIcon { name: "plus"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.weight: Font.DemiBold
            color: "white"
            text: button.text
        }
    }
    background: Rectangle {
        radius: 18
        color: button.down ? Qt.darker(TaskColors.accent, 1.1) : TaskColors.accent
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 20; shown: button.visualFocus }
    }
}
