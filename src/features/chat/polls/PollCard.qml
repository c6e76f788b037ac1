import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A poll message: the live poll card, centred, at most 68 % of the window and 440 px wide. It follows
// the poll and its votes; members open the vote sheet and the voters sheet from it, and the creator
// edits or deletes the poll from its menu. Without its poll row (loading, unreadable, missing) it is a
// placeholder with the question from the message. Reads its bubble through its loader.
Item {
    id: card

    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property real boxWidth: bubble ? Math.min(bubble.maxWidth, width - 24) : 0

    objectName: "pollCard"
    width: bubble ? bubble.width : 0
    height: (pollState.hasPoll ? box.height : placeholder.height) + 16

    PollCardState {
        id: pollState
        messageId: card.row ? card.row.message.id : ""
        groupId: card.row ? card.row.message.groupId : ""
    }

    Rectangle {
        id: placeholder
        objectName: "pollPlaceholder"
        visible: !pollState.hasPoll
        y: 8
        x: (card.width - width) / 2
        width: card.boxWidth
        height: Math.max(48, placeholderText.implicitHeight + 24)
        radius: 18
        color: ChatColors.cardSurface
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.6)
        AppIcon {
            id: placeholderIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "poll"
            size: 20
            color: PollColors.green
        }
        AppText {
            id: placeholderText
            x: 44
            width: parent.width - 58
            anchors.verticalCenter: parent.verticalCenter
            text: card.row ? card.row.message.content : ""
            role: AppTheme.bodyMedium
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: box
        objectName: "pollBox"
        visible: pollState.hasPoll
        y: 8
        x: (card.width - width) / 2
        width: card.boxWidth
        height: column.height
        radius: 18
        color: ChatColors.cardSurface
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.6)
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 10
            bottomPadding: 12

            Rectangle {
                width: parent.width
                height: header.implicitHeight + 20
                color: PollColors.green
                radius: 18
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 18; color: PollColors.green }
                Row {
                    id: header
                    x: 14
                    y: 10
                    width: parent.width - 28
                    spacing: 10
                    AppIcon {
                        name: "poll"
                        size: 20
                        color: PollColors.onGreen
                    }
                    Column {
                        width: parent.width - 30 - (menuButton.visible ? menuButton.width + 10 : 0)
                               - (endedPill.visible ? endedPill.width + 10 : 0)
                        spacing: 2
                        AppText {
                            objectName: "pollQuestion"
                            width: parent.width
                            text: pollState.question
                            role: AppTheme.titleSmall
                            font.weight: Font.Bold
                            color: PollColors.onGreen
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "pollCreator"
                            visible: text !== ""
                            width: parent.width
                            text: pollState.creatorLine
                            role: AppTheme.bodySmall
                            color: AppTheme.alpha(PollColors.onGreen, 0.85)
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        id: endedPill
                        objectName: "pollEnded"
                        visible: pollState.expired
                        width: endedText.implicitWidth + 14
                        height: 22
                        radius: 11
                        color: AppTheme.alpha(PollColors.onGreen, 0.25)
                        AppText {
                            id: endedText
                            anchors.centerIn: parent
                            text: "Đã kết thúc"
                            role: AppTheme.labelSmall
                            color: PollColors.onGreen
                        }
                    }
                    ToolButton {
                        id: menuButton
                        objectName: "pollOwnerMenu"
                        visible: pollState.isOwner
                        width: 30
                        height: 30
                        Accessible.name: "Tuỳ chọn bình chọn"
                        AppToolTip {
                            visible: menuButton.hovered
                            text: "Tuỳ chọn bình chọn"
                        }
                        contentItem: AppIcon { name: "dots-vertical"; size: 20; color: PollColors.onGreen }
                        background: Rectangle {
                            radius: 15
                            color: menuButton.hovered ? AppTheme.alpha(PollColors.onGreen, 0.2) : "transparent"
                            border.width: menuButton.visualFocus ? 2 : 0
                            border.color: PollColors.onGreen
                        }
                        onClicked: ownerMenu.popup(menuButton, 0, menuButton.height)
                        Menu {
                            id: ownerMenu
                            MenuItem {
                                id: editItem
                                objectName: "pollEditItem"
                                text: "Sửa bình chọn"
                                contentItem: Row {
                                    spacing: 10
                                    AppIcon { name: "pencil"; size: 18; color: AppTheme.textPrimary }
                                    AppText { text: editItem.text; role: AppTheme.bodyMedium; anchors.verticalCenter: parent.verticalCenter }
                                }
                                onTriggered: PollDialogs.openEdit(card, pollState)
                            }
                            MenuItem {
                                id: deleteItem
                                objectName: "pollDeleteItem"
                                text: "Xoá bình chọn"
                                contentItem: Row {
                                    spacing: 10
                                    AppIcon { name: "delete"; size: 18; color: AppTheme.danger }
                                    AppText {
                                        text: deleteItem.text
                                        color: AppTheme.danger
                                        role: AppTheme.bodyMedium
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                onTriggered: PollDialogs.confirmDelete(pollState)
                            }
                        }
                    }
                }
            }

            Flow {
                objectName: "pollBadges"
                visible: pollState.multipleChoice || pollState.anonymous || pollState.hasExpiry
                x: 14
                width: parent.width - 28
                spacing: 6
                PollBadge { visible: pollState.multipleChoice; label: "Chọn nhiều" }
                PollBadge { visible: pollState.anonymous; label: "Ẩn danh" }
                PollBadge {
                    objectName: "pollExpiryBadge"
                    visible: pollState.hasExpiry
                    iconName: "clock"
                    label: pollState.expiryBadge
                    muted: pollState.expired
                }
            }

            Column {
                x: 14
                width: parent.width - 28
                spacing: 6
                Repeater {
                    model: pollState.options
                    delegate: PollOptionBar {
                        required property var modelData
                        width: parent ? parent.width : 0
                        option: modelData
                        ringColor: ChatColors.cardSurface
                    }
                }
            }

            PollButton {
                objectName: "pollVoteButton"
                visible: !pollState.expired
                x: 14
                width: parent.width - 28
                outlined: true
                iconName: "pencil"
                text: pollState.voteButtonText
                onClicked: PollDialogs.openVote(card, pollState)
            }

            Item {
                x: 14
                width: parent.width - 28
                height: 24
                AppText {
                    objectName: "pollTotal"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pollState.totalText
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                }
                PollButton {
                    objectName: "pollDetails"
                    visible: pollState.total > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: 24
                    leftPadding: 4
                    rightPadding: 4
                    iconName: "chevron-right"
                    iconAfter: true
                    text: "Xem chi tiết"
                    onClicked: PollDialogs.openVoters(card, pollState)
                }
            }
        }
    }
}
