import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A task priority as a tag pill: "Thấp", "Trung bình", "Cao", or the value itself.
Rectangle {
    id: pill
    property string priority
    readonly property color tone: TaskColors.priority(priority)
    objectName: "priorityPill"
    width: row.implicitWidth + 20
    height: 26
    radius: 13
    color: AppTheme.alpha(tone, 0.12)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon { name: "tag"; size: 13; color: pill.tone; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: AppTheme.scaled(12)
            font.weight: Font.DemiBold
            color: pill.tone
            text: TaskColors.priorityLabel(pill.priority)
        }
    }
}
