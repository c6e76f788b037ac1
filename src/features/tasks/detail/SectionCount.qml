import QtQuick
import Kestrovane.Theme

// The count badge of a section header: the count in a small pill; nothing for a negative count (not
// loaded).
Rectangle {
    id: badge
    property int count: -1
    objectName: "sectionCount"
    visible: count >= 0
    width: visible ? Math.max(22, label.implicitWidth + 12) : 0
    height: 20
    radius: 10
    color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.12)
    AppText {
        id: label
        anchors.centerIn: parent
        role: AppTheme.labelSmall
        font.weight: Font.Bold
        color: AppTheme.onSurfaceVariant
        text: String(badge.count)
    }
}
