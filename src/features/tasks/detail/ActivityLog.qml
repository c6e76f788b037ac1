pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Nhật ký hoạt động": who did what and when, newest first. A thin bar while the first load runs,
// nothing after a failed one, "Chưa có hoạt động nào" when empty.
Column {
    id: log
    required property TaskDetailState detail
    objectName: "activityLog"
    spacing: 12

    SectionHeader { icon: "refresh"; title: "Nhật ký hoạt động" }
    ProgressBar {
        visible: log.detail.activityState === TaskDetailState.ListLoading
        width: parent.width
        indeterminate: true
    }
    AppText {
        objectName: "activityEmpty"
        visible: log.detail.activityState === TaskDetailState.ListData && log.detail.activity.length === 0
        role: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        text: "Chưa có hoạt động nào"
    }
    Repeater {
        model: log.detail.activity
        delegate: Row {
            id: entry
            required property var modelData
            objectName: "activityEntry"
            width: log.width
            spacing: 10
            UserAvatar {
                radius: 14
                imageUrl: entry.modelData.avatarUrl
                displayName: entry.modelData.name
            }
            Column {
                width: entry.width - 38
                spacing: 2
                Text {
                    objectName: "activityLine"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.textPrimary
                    // Built escaped: names and details are shown as typed.
                    text: "<b>" + TaskTiles.escaped(entry.modelData.name) + "</b> <font color=\""
                          + AppTheme.onSurfaceVariant + "\">" + TaskTiles.escaped(entry.modelData.label) + "</font>"
                          + (entry.modelData.detail !== "" ? " → <b>" + TaskTiles.escaped(entry.modelData.detail) + "</b>" : "")
                }
                AppText {
                    objectName: "activityTime"
                    role: AppTheme.labelSmall
                    color: AppTheme.onSurfaceVariant
                    text: entry.modelData.time
                }
            }
        }
    }
}
