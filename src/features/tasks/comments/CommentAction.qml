import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A text action under a comment ("Trả lời", "Sửa", "Xoá").
Item {
    id: action
    property string label
    property bool danger: false
    signal activated()

    width: text.implicitWidth
    height: 24
    AppText {
        id: text
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.labelMedium
        font.weight: Font.DemiBold
        color: action.danger ? TaskColors.danger : TaskColors.accent
        text: action.label
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: action.activated() }
    FocusableArea { anchors.fill: parent; name: action.label; onActivated: action.activated() }
}
