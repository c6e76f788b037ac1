import QtQuick
import Kestrovane.Theme
import Kestrovane.Tasks

// The composer's edit or reply banner: an accent bar, the title, one line of the comment and a cross.
Item {
    id: banner
    property string title
    property string line
    signal closeRequested()

    height: 44
    Rectangle { x: 4; y: 6; width: 3; height: parent.height - 12; radius: 2; color: TaskColors.accent }
    Column {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 14 - 40
        AppText {
            width: parent.width
            elide: Text.ElideRight
            role: AppTheme.labelLarge
            font.weight: Font.DemiBold
            color: TaskColors.accent
            text: banner.title
        }
        AppText {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: banner.line.split("\n")[0]
        }
    }
    RoundIconButton {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        tooltip: "Đóng"
        onClicked: banner.closeRequested()
    }
}
