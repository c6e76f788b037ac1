import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// "Lưu nhiệm vụ": the task form's save button, in the form's own header (narrow windows) and in the
// desktop chrome's top bar (wide windows). While `saving` it shows a spinner and ignores presses; without
// `enabled` actions it does nothing and looks the same.
Rectangle {
    id: button

    property bool saving: false
    property bool canSave: true
    signal pressed()

    function activate() {
        if (!button.saving && button.canSave)
            button.pressed()
    }

    objectName: "taskSaveButton"
    implicitWidth: row.implicitWidth + 28
    implicitHeight: 38
    radius: 10
    color: AppTheme.brand

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        BusyIndicator {
            objectName: "taskSaveSpinner"
            visible: button.saving
            running: button.saving
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            visible: !button.saving
            name: "check"
            size: 16
            color: AppTheme.onBrand
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.labelLarge
            font.pixelSize: AppTheme.scaled(14)
            font.weight: Font.Medium
            color: AppTheme.onBrand
            text: "Lưu nhiệm vụ"
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
    FocusableArea {
        anchors.fill: parent
        name: "Lưu nhiệm vụ"
        onActivated: button.activate()
    }
}
