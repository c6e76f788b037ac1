import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One quick action of the group info page: a 44 px circle with an icon, its label under it in at most
// two lines.
AbstractButton {
    id: action

    property string glyph
    property color iconColor: AppTheme.textPrimary
    property real iconRotation: 0

    implicitWidth: 84
    implicitHeight: circle.height + 6 + label.implicitHeight
    Accessible.name: text
    opacity: enabled ? 1 : 0.45
    // Enter presses it as Space does.
    Keys.onReturnPressed: action.clicked()
    Keys.onEnterPressed: action.clicked()

    Rectangle {
        id: circle
        anchors.horizontalCenter: parent.horizontalCenter
        width: 44
        height: 44
        radius: 22
        color: action.hovered ? AppTheme.surfaceContainerHigh : AppTheme.surfaceContainerLow
        border.width: action.visualFocus ? 2 : 0
        border.color: AppTheme.brand
        AppIcon {
            anchors.centerIn: parent
            name: action.glyph
            size: 22
            rotation: action.iconRotation
            color: action.iconColor
        }
    }
    AppText {
        id: label
        anchors.top: circle.bottom
        anchors.topMargin: 6
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        role: AppTheme.labelMedium
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: action.text
    }
}
