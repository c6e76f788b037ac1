import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The properties card under the title: "Trạng thái", "Hạn chót", "Thành viên", "Người tạo" and, when the
// owners are not just the creator, "Người giao việc"; two columns from 900 px, one below.
Rectangle {
    id: grid

    required property string taskId
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "propertiesGrid"
    implicitHeight: (wide ? Math.max(left.implicitHeight, right.implicitHeight) : left.implicitHeight) + 32
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outlineVariant

    TaskPropertiesCard { id: card; taskId: grid.taskId }

    Column {
        id: left
        x: 16; y: 16
        width: grid.wide ? (grid.width - 32 - 20) / 2 : grid.width - 32
        spacing: 12
        PropertyCell {
            width: parent.width
            icon: "info-outline"
            label: "Trạng thái"
            Flow {
                width: parent.width
                spacing: 8
                StatusPill { status: card.status }
                PriorityPill { priority: card.priority }
            }
        }
        Loader { active: !grid.wide; visible: active; width: parent.width; sourceComponent: dueCellComponent }
        PropertyCell {
            objectName: "membersCell"
            width: parent.width
            icon: "group"
            label: "Thành viên"
            tappable: card.canEditMembers
            onTapped: card.manageMembers()
            AppText {
                objectName: "noMembers"
                visible: card.members.length === 0
                anchors.verticalCenter: parent.verticalCenter
                color: card.canEditMembers ? TaskColors.accent : AppTheme.textSecondary
                text: card.canEditMembers ? "Chưa có thành viên — bấm để thêm" : "Chưa có thành viên"
            }
            Row {
                visible: card.members.length > 0
                spacing: 6
                AvatarStack { people: card.members; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    objectName: "extraMembers"
                    visible: card.extraMembers > 0
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.Bold
                    color: AppTheme.textSecondary
                    text: "+" + card.extraMembers
                }
                AddAssigneeButton {
                    objectName: "addMember"
                    visible: card.showAddMember
                    tooltip: "Chọn thành viên"
                    onClicked: card.manageMembers()
                }
            }
        }
        Loader { active: !grid.wide; visible: active; width: parent.width; sourceComponent: creatorCellComponent }
        Loader { active: !grid.wide && card.showOwners; visible: active; width: parent.width; sourceComponent: ownersCellComponent }
    }
    Column {
        id: right
        visible: grid.wide
        x: left.x + left.width + 20; y: 16
        width: left.width
        spacing: 12
        Loader { active: grid.wide; width: parent.width; sourceComponent: dueCellComponent }
        Loader { active: grid.wide; width: parent.width; sourceComponent: creatorCellComponent }
        Loader { active: grid.wide && card.showOwners; visible: active; width: parent.width; sourceComponent: ownersCellComponent }
    }

    Component {
        id: dueCellComponent
        PropertyCell {
            objectName: "dueCell"
            icon: "clock"
            label: "Hạn chót"
            tappable: card.canEditDue
            onTapped: card.pickDue()
            Rectangle {
                id: dueChip
                objectName: "dueChip"
                visible: card.hasDue
                anchors.verticalCenter: parent.verticalCenter
                readonly property color tone: card.overdue ? TaskColors.danger : TaskColors.accent
                width: dueRow.implicitWidth + 16
                height: 26
                radius: 13
                color: AppTheme.alpha(tone, 0.10)
                Row {
                    id: dueRow
                    anchors.centerIn: parent
                    spacing: 4
                    AppText {
                        objectName: "dueText"
                        anchors.verticalCenter: parent.verticalCenter
                        font.weight: Font.DemiBold
                        color: dueChip.tone
                        text: card.dueText
                    }
                    AppIcon {
                        objectName: "duePencil"
                        visible: card.canEditDue
                        anchors.verticalCenter: parent.verticalCenter
                        name: "pencil"
                        size: 13
                        color: dueChip.tone
                    }
                }
            }
            AppText {
                objectName: "noDue"
                visible: !card.hasDue
                anchors.verticalCenter: parent.verticalCenter
                color: card.canEditDue ? TaskColors.accent : AppTheme.textSecondary
                text: card.canEditDue ? "Chưa đặt — bấm để chọn" : "Chưa đặt"
            }
        }
    }
    Component {
        id: creatorCellComponent
        PropertyCell {
            icon: "person"
            label: "Người tạo"
            Row {
                visible: card.hasCreator
                width: parent.width
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                UserAvatar { radius: 11; imageUrl: card.creatorAvatar; displayName: card.creatorName }
                AppText {
                    width: parent.width - 28
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.creatorName
                }
            }
            AppText {
                visible: !card.hasCreator
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.textSecondary
                text: "Không rõ"
            }
        }
    }
    Component {
        id: ownersCellComponent
        PropertyCell {
            objectName: "ownersCell"
            icon: "account"
            label: "Người giao việc"
            tappable: card.canEditOwners
            onTapped: card.manageOwners()
            AppText {
                visible: card.owners.length === 0
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.textSecondary
                text: "Không rõ"
            }
            Row {
                visible: card.owners.length > 0
                width: parent.width
                spacing: 6
                AvatarStack { id: ownerStack; people: card.owners; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    width: Math.max(0, parent.width - ownerStack.width - 70)
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.ownerNames
                }
                AppText {
                    visible: card.extraOwners > 0
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.Bold
                    color: AppTheme.textSecondary
                    text: "+" + card.extraOwners
                }
                AddAssigneeButton {
                    objectName: "addOwner"
                    visible: card.showAddOwner
                    tooltip: "Chọn người giao việc"
                    onClicked: card.manageOwners()
                }
            }
        }
    }
}
