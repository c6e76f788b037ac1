import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// One task of the list: priority dot, title (struck through when done) and the unread badge; the latest
// comment or the description's preview; the people, the subtask count and the due. Overdue tasks get a red
// border and glow, the selected one a green border and tint. The texts come from TaskTiles.
Item {
    id: tile

    required property task task
    required property string taskId
    property bool selected: false
    property bool wide: true
    readonly property taskTile tileText: TaskTiles.tile(task, TaskTiles.minute)
    signal tapped()

    objectName: "taskTile"
    implicitHeight: 104

    Rectangle {
        id: glow
        visible: tile.tileText.overdue || !AppTheme.dark
        anchors.fill: card
        anchors.margins: tile.tileText.overdue ? -3 : -1
        radius: card.radius + 3
        color: tile.tileText.overdue ? AppTheme.alpha(TaskColors.danger, 0.18) : AppTheme.alpha(AppTokens.shadowInk, 0.04)
    }
    Rectangle {
        id: card
        objectName: "taskTileCard"
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        radius: 14
        color: tile.selected ? (AppTheme.dark ? AppTheme.alpha(TaskColors.accent, 0.16) : TaskColors.selectedLight)
                             : (AppTheme.dark ? AppTheme.alpha(AppTheme.surfaceContainerHigh, 0.4) : AppTheme.surface)
        border.width: tile.tileText.overdue || tile.selected ? 1.5 : 1
        border.color: tile.tileText.overdue ? TaskColors.danger
                                        : tile.selected ? TaskColors.accent
                                                        : (AppTheme.dark ? AppTheme.alpha(AppTheme.outlineVariant, 0.4) : TaskColors.tileBorderLight)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: mouse.pressed ? AppTheme.alpha(AppTheme.textPrimary, 0.06)
                                 : mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.03) : "transparent"
        }

        Column {
            x: 14
            y: 11
            width: parent.width - 28
            spacing: 6

            Row {
                width: parent.width
                height: 22
                spacing: 8
                PriorityDot { priority: tile.tileText.priority; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    objectName: "tileTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 16 - (badge.visible ? badge.width + 8 : 0)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    role: AppTheme.titleSmall
                    font.strikeout: tile.tileText.struck
                    text: tile.tileText.title
                }
                Rectangle {
                    id: badge
                    objectName: "tileBadge"
                    visible: tile.tileText.badgeText !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(20, badgeText.implicitWidth + 12)
                    height: 20
                    radius: 10
                    color: TaskColors.unreadBadge
                    AppText {
                        id: badgeText
                        anchors.centerIn: parent
                        font.pixelSize: AppTheme.scaled(11)
                        font.weight: Font.Bold
                        color: "white"
                        text: tile.tileText.badgeText
                    }
                }
            }

            Row {
                width: parent.width
                height: 20
                spacing: 6
                AppIcon {
                    visible: tile.tileText.hasComment
                    name: "forum"
                    size: 15
                    color: tile.tileText.unreadLine ? TaskColors.accent : AppTheme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    objectName: "tileSecondLine"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (tile.tileText.hasComment ? 21 : 0)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    role: AppTheme.bodySmall
                    font.weight: tile.tileText.unreadLine ? Font.DemiBold : Font.Normal
                    color: tile.tileText.unreadLine ? AppTheme.textPrimary : AppTheme.onSurfaceVariant
                    text: tile.tileText.secondLine
                }
            }

            Item {
                width: parent.width
                height: 30
                Row {
                    id: people
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - trailing.width - 8
                    spacing: 6
                    UserAvatar {
                        visible: tile.tileText.peopleCount === 1
                        anchors.verticalCenter: parent.verticalCenter
                        radius: tile.wide ? 13 : 9
                        imageUrl: tile.tileText.personAvatarUrl
                        displayName: tile.tileText.personName
                    }
                    AppText {
                        objectName: "tilePeople"
                        visible: tile.tileText.peopleCount <= 1
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, people.width - 34)
                        elide: Text.ElideRight
                        role: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                        text: tile.tileText.peopleCount === 1 ? tile.tileText.personName : "Chưa giao"
                    }
                    AssigneeCluster {
                        visible: tile.tileText.peopleCount > 1
                        anchors.verticalCenter: parent.verticalCenter
                        people: tile.tileText.clusterPeople
                        extra: tile.tileText.clusterExtra
                        avatarRadius: tile.wide ? 14 : 11
                    }
                }
                Row {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Row {
                        visible: tile.tileText.checklistText !== ""
                        spacing: 3
                        anchors.verticalCenter: parent.verticalCenter
                        AppIcon { name: "clipboard-list"; size: 14; color: AppTheme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                        AppText {
                            objectName: "tileChecklist"
                            anchors.verticalCenter: parent.verticalCenter
                            role: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                            text: tile.tileText.checklistText
                        }
                    }
                    Row {
                        id: due
                        readonly property color tone: tile.tileText.dueKind === TaskTiles.Overdue ? TaskColors.danger
                                                     : tile.tileText.dueKind === TaskTiles.Today ? TaskColors.accent
                                                     : AppTheme.onSurfaceVariant
                        visible: tile.tileText.dueKind !== TaskTiles.NoDue
                        width: tile.wide ? 104 : 92
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        AppIcon { name: "calendar"; size: 14; color: due.tone; anchors.verticalCenter: parent.verticalCenter }
                        AppText {
                            objectName: "tileDue"
                            anchors.verticalCenter: parent.verticalCenter
                            width: due.width - 18
                            elide: Text.ElideRight
                            role: AppTheme.bodySmall
                            color: due.tone
                            font.weight: tile.tileText.dueKind === TaskTiles.Overdue ? Font.Bold
                                         : tile.tileText.dueKind === TaskTiles.Today ? Font.DemiBold : Font.Normal
                            text: tile.tileText.dueText
                        }
                    }
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.tapped()
        }
        FocusableArea { anchors.fill: parent; radius: 14; name: tile.tileText.title; onActivated: tile.tapped() }
    }
}
