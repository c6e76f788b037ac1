import QtQuick
import Kestrovane.Theme
import Kestrovane.Tasks

// A task status as a pill: "Đang làm" in blue or "Đã xong" in green.
Rectangle {
    id: pill
    property string status
    readonly property color tone: TaskColors.status(status)
    objectName: "statusPill"
    width: label.implicitWidth + 20
    height: 26
    radius: 13
    color: AppTheme.alpha(tone, 0.10)
    border.width: 1
    border.color: AppTheme.alpha(tone, 0.40)
    AppText {
        id: label
        anchors.centerIn: parent
        font.pixelSize: AppTheme.scaled(12)
        font.weight: Font.DemiBold
        color: pill.tone
        text: TaskColors.statusLabel(pill.status)
    }
}
