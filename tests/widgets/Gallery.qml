import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// Every shared view once, for the visual check in light and dark.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    color: AppTheme.pageBackground

    property int retries: 0
    property int avatarTaps: 0

    Flow {
        x: 16; y: 16
        width: parent.width - 32
        spacing: 16

        EmptyState {
            objectName: "framedEmpty"
            width: 380
            framed: true
            icon: "chat"
            title: "Chưa có cuộc trò chuyện"
            subtitle: "Bắt đầu một cuộc trò chuyện mới với đồng nghiệp."
            action: Component {
                AppDialogButton { kind: "primary"; text: "Tạo nhóm" }
            }
        }
        EmptyState {
            objectName: "plainEmpty"
            width: 260
            icon: "task"
            title: "Không có công việc"
        }
        Rectangle {
            width: 300; height: 300
            color: AppTheme.bar; radius: AppTheme.cardRadius
            ErrorView {
                objectName: "errorView"
                anchors.centerIn: parent
                message: "Không tải được dữ liệu"
                onRetry: window.retries++
            }
        }
        Rectangle {
            width: 220; height: 300
            color: AppTheme.bar; radius: AppTheme.cardRadius
            Column {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                SectionLabel { objectName: "sectionLabel"; width: parent.width; text: "Nhóm đã ghim của phòng kế toán tổng hợp" }
                Row {
                    spacing: 8
                    CountBadge { objectName: "badgeZero"; count: 0; cap: 5 }
                    CountBadge { objectName: "badgeFive"; count: 5; cap: 5 }
                    CountBadge { objectName: "badgeSix"; count: 6; cap: 5 }
                    CountBadge { objectName: "badgeMany"; count: 120; cap: 99 }
                }
                Row {
                    spacing: 8
                    UserAvatar { objectName: "avatarAn"; radius: 20; displayName: "Nguyễn Văn An" }
                    UserAvatar { radius: 20; displayName: "Lê Bình"; icon: Kit.groupAvatarIcon("bot") }
                    UserAvatar { radius: 20; displayName: "Thông báo"; icon: Kit.groupAvatarIcon("announcement"); plainCircle: true }
                    UserAvatar {
                        objectName: "avatarBroken"
                        radius: 20; displayName: "Ánh Dương"
                        imageUrl: "file:///etc/hostname"
                    }
                }
                Row {
                    spacing: 8
                    UserAvatar {
                        objectName: "avatarSpeaking"; radius: 24; displayName: "Minh"; speaking: true
                        tapAction: function () { window.avatarTaps++ }
                    }
                    UserAvatar { radius: 16; displayName: "Topic"; icon: Kit.groupAvatarIcon("topic") }
                    LoadingView {}
                }
                EmojiText {
                    objectName: "emojiText"
                    width: parent.width
                    plainText: "Chào 👋 <b>mọi người</b> ❤️ 🦖"
                    maximumLineCount: 2
                }
            }
        }
        Rectangle {
            width: 320; height: 300
            color: AppTheme.bar; radius: AppTheme.cardRadius
            clip: true
            SkeletonList { objectName: "skeleton"; anchors.fill: parent }
        }
    }

    KitOverlay { anchors.fill: parent }
}
