pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The subtask rows of "Công việc cần làm": open ones first, by due then order; seven while collapsed, with
// "Xem tất cả (N mục nữa)" / "Thu gọn" below.
Column {
    id: list

    required property string taskId

    objectName: "subtaskList"
    spacing: 10

    TaskSubtaskList { id: subtaskState; taskId: list.taskId }

    Repeater {
        model: subtaskState.rows
        delegate: SubtaskRow {
            required property var modelData
            width: list.width
            row: modelData
            subtasks: subtaskState
        }
    }
    Item {
        objectName: "subtaskToggle"
        visible: subtaskState.hasToggle
        width: list.width
        height: 32
        Row {
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                name: subtaskState.expanded ? "chevron-up" : "chevron-down"
                size: 18
                color: AppTheme.brand
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                objectName: "subtaskToggleText"
                anchors.verticalCenter: parent.verticalCenter
                font.weight: Font.DemiBold
                color: AppTheme.brand
                text: subtaskState.toggleText
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: subtaskState.toggle() }
        FocusableArea { anchors.fill: parent; name: subtaskState.toggleText; onActivated: subtaskState.toggle() }
    }
}
