pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The deadline area under the properties card: the pending extension banner, "Cam kết & gia hạn", the
// members who committed to the current due and "Nhắc thành viên làm nhiệm vụ". It takes no space when
// none of them shows.
Column {
    id: area

    required property string taskId
    readonly property bool empty: !deadline.showBanner && !deadline.showCommit && deadline.confirmed.length === 0
                                  && !deadline.showRemind

    readonly property color amber: TaskColors.priority("medium")

    objectName: "deadlineArea"
    spacing: 16

    TaskDeadlineArea { id: deadline; taskId: area.taskId }

    Rectangle {
        objectName: "extensionBanner"
        visible: deadline.showBanner
        width: area.width
        height: banner.implicitHeight + 28
        radius: 12
        color: AppTheme.alpha(area.amber, 0.10)
        border.width: 1
        border.color: AppTheme.alpha(area.amber, 0.35)
        Column {
            id: banner
            x: 14; y: 14
            width: parent.width - 28
            spacing: 6
            Row {
                spacing: 6
                AppIcon { name: "clock"; size: 18; color: area.amber; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.Bold
                    color: area.amber
                    text: "Yêu cầu gia hạn đang chờ"
                }
            }
            AppText {
                objectName: "requestLine"
                width: parent.width
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
                text: deadline.requestLine
            }
            AppText {
                objectName: "reasonLine"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                color: AppTheme.textSecondary
                text: deadline.reasonLine
            }
            Item { width: 1; height: 8 }
            Row {
                objectName: "ownerActions"
                visible: deadline.bannerRole === TaskDeadlineArea.Owner
                spacing: 12
                OutlineButton {
                    objectName: "approveExtension"
                    filled: true
                    enabled: deadline.bannerRunning === ""
                    spinning: deadline.bannerRunning === "approve"
                    text: "Đồng ý"
                    onClicked: deadline.decide(true)
                }
                OutlineButton {
                    objectName: "rejectExtension"
                    tone: TaskColors.danger
                    enabled: deadline.bannerRunning === ""
                    spinning: deadline.bannerRunning === "reject"
                    text: "Từ chối"
                    onClicked: deadline.decide(false)
                }
            }
            Row {
                objectName: "requesterActions"
                visible: deadline.bannerRole === TaskDeadlineArea.Requester
                spacing: 12
                OutlineButton {
                    objectName: "changeExtension"
                    enabled: deadline.bannerRunning === ""
                    spinning: deadline.bannerRunning === "change"
                    text: "Đổi yêu cầu"
                    onClicked: deadline.change()
                }
                OutlineButton {
                    objectName: "cancelExtensionRequest"
                    tone: TaskColors.danger
                    enabled: deadline.bannerRunning === ""
                    spinning: deadline.bannerRunning === "cancel"
                    text: "Huỷ yêu cầu"
                    onClicked: deadline.cancel()
                }
            }
            AppText {
                objectName: "waitingNote"
                visible: deadline.bannerRole === TaskDeadlineArea.Other
                font.italic: true
                color: AppTheme.textSecondary
                text: "Đang chờ chủ nhiệm vụ duyệt."
            }
        }
    }

    Rectangle {
        objectName: "commitSection"
        visible: deadline.showCommit
        width: area.width
        height: commit.implicitHeight + 32
        radius: 12
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.outlineVariant
        Column {
            id: commit
            x: 16; y: 16
            width: parent.width - 32
            Row {
                spacing: 6
                AppIcon { name: "task-done"; size: 18; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
                AppText { anchors.verticalCenter: parent.verticalCenter; font.weight: Font.Bold; text: "Cam kết & gia hạn" }
            }
            Item { width: 1; height: 4 }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                color: AppTheme.textSecondary
                text: "Bạn có hoàn thành nhiệm vụ này đúng hạn không?"
            }
            Item { width: 1; height: 14 }
            OutlineButton {
                objectName: "confirmDeadline"
                width: parent.width
                filled: true
                enabled: !deadline.commitBusy
                spinning: deadline.commitBusy
                text: "Tôi sẽ hoàn thành đúng hạn"
                onClicked: deadline.confirm()
            }
            Item { width: 1; height: 10 }
            OutlineButton {
                objectName: "requestExtension"
                width: parent.width
                enabled: !deadline.commitBusy
                text: "Xin gia hạn"
                onClicked: deadline.requestExtension()
            }
        }
    }

    Column {
        objectName: "confirmedRow"
        visible: deadline.confirmed.length > 0
        width: area.width
        spacing: 8
        Row {
            spacing: 6
            AppIcon { name: "check-circle"; size: 16; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                font.weight: Font.DemiBold
                color: AppTheme.textSecondary
                text: "Đã cam kết đúng hạn"
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: deadline.confirmed
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "confirmedChip"
                    width: Math.min(chipRow.implicitWidth + 16, 220)
                    height: 28
                    radius: 14
                    color: AppTheme.alpha(TaskColors.accent, 0.10)
                    Row {
                        id: chipRow
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        UserAvatar { radius: 10; imageUrl: chip.modelData.avatar; displayName: chip.modelData.name }
                        AppText {
                            width: Math.min(implicitWidth, 170)
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.name
                        }
                    }
                }
            }
        }
    }

    OutlineButton {
        objectName: "remindMembers"
        visible: deadline.showRemind
        iconName: "bell"
        enabled: !deadline.remindBusy
        spinning: deadline.remindBusy
        text: "Nhắc thành viên làm nhiệm vụ"
        onClicked: deadline.remind()
    }
}
