import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A field of the leave form that opens a picker: a green icon, one line of text (grey while it shows
// its placeholder), a chevron; red with a thicker border in the error style. A set value may offer a
// small clear button in the chevron's place.
AbstractButton {
    id: field

    property string iconName
    property string value
    property string placeholder
    property bool error: false
    property bool clearable: false
    signal cleared()

    readonly property color tone: error ? AppTheme.danger : AppTheme.brand
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: value !== "" ? value : placeholder
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12

    // The parts are the button's own children (ids inside a deferred contentItem are refused).
    Item {
        anchors.fill: parent
        anchors.leftMargin: field.leftPadding
        anchors.rightMargin: field.rightPadding
        AppIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 20
            color: field.tone
        }
        AppText {
            objectName: "leaveFieldText"
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.right: trailing.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: field.value !== "" ? field.value : field.placeholder
            color: field.error ? AppTheme.danger : field.value !== "" ? AppTheme.textPrimary : AppTheme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            AppIcon { anchors.centerIn: parent; visible: !field.clearable; name: "chevron-right"; size: 18; color: AppTheme.textSecondary }
            LeaveIconButton {
                objectName: "leaveFieldClear"
                anchors.centerIn: parent
                visible: field.clearable
                size: 24
                iconName: "close"
                tooltip: "Bỏ chọn"
                onClicked: field.cleared()
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: field.hovered ? AppTheme.alpha(AppTheme.brand, 0.04) : AppTheme.surface
        border.width: field.visualFocus ? 2 : field.error ? 1.6 : 1
        border.color: field.visualFocus ? AppTheme.brand : field.error ? AppTheme.danger : AppTheme.border
    }
}
