import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The properties card under the title: "Trạng thái", "Hạn chót", "Thành viên", "Người tạo" and, when the
// owners are not just the creator, "Người giao việc"; two columns from 900 px when each column keeps its
// label and a value of 200 px (not in the narrow detail beside the list), one otherwise.
Rectangle {
    id: grid

    required property string taskId
    readonly property real twoColumnsMin: 2 * (128 + 200) + 20 + 32
    readonly property bool wide: Kit.isWideLayout(Window.width) && width >= twoColumnsMin

    objectName: "propertiesGrid"
    implicitHeight: (wide ? Math.max(leftColumn.implicitHeight, rightColumn.implicitHeight) : leftColumn.implicitHeight) + 32
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outlineVariant

    TaskPropertiesCard { id: props; taskId: grid.taskId }

    Column {
        id: leftColumn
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
                StatusPill { status: props.status }
                PriorityPill { priority: props.priority }
            }
        }
        DueCell { visible: !grid.wide; width: parent.width; card: props }
        PropertyCell {
            objectName: "membersCell"
            width: parent.width
            icon: "group"
            label: "Thành viên"
            tappable: props.canEditMembers
            onTapped: props.manageMembers()
            AppText {
                objectName: "noMembers"
                visible: props.members.length === 0
                anchors.verticalCenter: parent.verticalCenter
                color: props.canEditMembers ? TaskColors.accent : AppTheme.textSecondary
                text: props.canEditMembers ? "Chưa có thành viên — bấm để thêm" : "Chưa có thành viên"
            }
            Row {
                visible: props.members.length > 0
                spacing: 6
                AvatarStack { people: props.members; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    objectName: "extraMembers"
                    visible: props.extraMembers > 0
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.Bold
                    color: AppTheme.textSecondary
                    text: "+" + props.extraMembers
                }
                AddAssigneeButton {
                    objectName: "addMember"
                    visible: props.showAddMember
                    tooltip: "Chọn thành viên"
                    onClicked: props.manageMembers()
                }
            }
        }
        CreatorCell { visible: !grid.wide; width: parent.width; card: props }
        OwnersCell { visible: !grid.wide && props.showOwners; width: parent.width; card: props }
    }
    Column {
        id: rightColumn
        visible: grid.wide
        x: leftColumn.x + leftColumn.width + 20; y: 16
        width: leftColumn.width
        spacing: 12
        DueCell { width: parent.width; card: props }
        CreatorCell { width: parent.width; card: props }
        OwnersCell { visible: props.showOwners; width: parent.width; card: props }
    }
}
