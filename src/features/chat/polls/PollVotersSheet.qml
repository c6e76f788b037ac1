pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Who chose what, as the card had it when the sheet opened: each option with "N phiếu · P%" and its
// voters ("Bạn" on one's own), or "Chưa có ai chọn"; an anonymous poll shows only its notice.
Column {
    id: content

    property AdaptiveSheet sheet
    property string question
    property bool anonymous: false
    property var groups: []

    function start(card) {
        question = card.question
        anonymous = card.anonymous
        groups = card.voterGroups()
    }

    objectName: "pollVotersSheet"

    Rectangle {
        id: head
        width: content.width
        height: Math.max(52, title.implicitHeight + 24)
        radius: 20
        color: content.sheet && content.sheet.wide ? PollColors.green : "transparent"
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 20
            color: parent.color
        }
        readonly property color ink: content.sheet && content.sheet.wide ? PollColors.onGreen : AppTheme.textPrimary
        AppIcon {
            id: chart
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "poll"
            size: 22
            color: content.sheet && content.sheet.wide ? PollColors.onGreen : PollColors.green
        }
        AppText {
            id: title
            objectName: "votersTitle"
            x: 48
            width: parent.width - 48 - (closeX.visible ? closeX.width + 12 : 16)
            anchors.verticalCenter: parent.verticalCenter
            text: content.question
            role: AppTheme.titleSmall
            font.weight: Font.Bold
            color: head.ink
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        ToolButton {
            id: closeX
            objectName: "votersClose"
            visible: content.sheet !== null && content.sheet.wide
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Đóng"
            AppToolTip {
                visible: closeX.hovered
                text: "Đóng"
            }
            contentItem: AppIcon { name: "close"; size: 20; color: PollColors.onGreen }
            background: Rectangle {
                radius: 16
                color: "transparent"
                border.width: closeX.visualFocus ? 2 : 0
                border.color: PollColors.onGreen
            }
            onClicked: content.sheet.close()
        }
    }

    Column {
        objectName: "anonymousNotice"
        visible: content.anonymous
        width: content.width
        topPadding: 24
        bottomPadding: 24
        spacing: 10
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "eye-off"
            size: 32
            color: AppTheme.textSecondary
        }
        AppText {
            x: 24
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            text: "Cuộc bình chọn này ẩn danh — không xem được ai đã chọn gì."
            role: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    Repeater {
        model: content.groups
        delegate: Column {
            id: group
            required property var modelData
            width: content.width
            bottomPadding: 6
            Rectangle {
                width: parent.width
                height: 36
                color: PollColors.tint
                AppText {
                    x: 16
                    width: parent.width - 32 - summary.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: group.modelData.text
                    role: AppTheme.bodyMedium
                    font.weight: Font.Bold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                AppText {
                    id: summary
                    objectName: "optionSummary"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: group.modelData.summary
                    role: AppTheme.labelMedium
                    color: PollColors.green
                }
            }
            AppText {
                objectName: "noVoters"
                visible: group.modelData.voters.length === 0
                x: 16
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: "Chưa có ai chọn"
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
            }
            Repeater {
                model: group.modelData.voters
                delegate: Item {
                    id: voter
                    required property var modelData
                    width: group.width
                    height: 52
                    UserAvatar {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 18
                        imageUrl: voter.modelData.avatarUrl
                        displayName: voter.modelData.name
                    }
                    AppText {
                        objectName: "voterName"
                        x: 64
                        width: parent.width - 64 - (mine.visible ? mine.width + 24 : 16)
                        anchors.verticalCenter: parent.verticalCenter
                        text: voter.modelData.name
                        role: AppTheme.bodyMedium
                        font.weight: Font.Bold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    PollBadge {
                        id: mine
                        visible: voter.modelData.mine === true
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Bạn"
                    }
                }
            }
        }
    }
}
