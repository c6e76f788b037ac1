pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox
import Kestrovane.Tasks

// The narrow tasks branch: the bar "Nhiệm vụ" with the bell, the tabs, the list with pull-to-refresh (a
// pull past the top reloads the list; our own indicator shows while it runs) and the floating plus. A row
// pushes the task's page.
Item {
    id: view

    property TasksPage host
    property TasksListState listState

    FilteredTasksWatch { id: tasksWatch }
    readonly property FilteredTasks tasks: tasksWatch.value
    readonly property real pullThreshold: 64

    objectName: "tasksMobileView"

    Item {
        id: appBar
        objectName: "tasksAppBar"
        width: parent.width
        height: 56
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.headlineSmall
            font.weight: Font.Bold
            text: "Nhiệm vụ"
        }
        SystemNotifBell {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            router: view.host ? view.host.router : null
        }
    }
    Flickable {
        id: tabsRow
        anchors.top: appBar.bottom
        x: 16
        width: parent.width - 32
        height: 44
        contentWidth: tabs.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        TaskStatusTabs { id: tabs }
    }

    Item {
        id: content
        anchors.top: tabsRow.bottom
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        width: parent.width

        LoadingView {
            anchors.centerIn: parent
            visible: !view.tasks || view.tasks.state === TasksNotifier.Loading
        }
        ErrorView {
            objectName: "tasksError"
            anchors.fill: parent
            visible: view.tasks !== null && view.tasks.state === TasksNotifier.Error
            message: "Không tải được nhiệm vụ"
            onRetry: if (view.listState) view.listState.retry()
        }

        // Pull-to-refresh: the indicator follows the overshoot and spins while the reload runs.
        Item {
            id: pull
            objectName: "pullIndicator"
            readonly property real pulled: Math.max(0, -list.verticalOvershoot)
            visible: pulled > 4 || (view.listState !== null && view.listState.refreshing)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.min(pulled, view.pullThreshold) / 2 - 4
            width: 36; height: 36
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.outlineVariant
            }
            BtnSpinner {
                anchors.centerIn: parent
                color: TaskColors.accent
                rotation: pull.pulled * 3
            }
        }

        ListView {
            id: list
            objectName: "taskList"
            anchors.fill: parent
            visible: view.tasks !== null && view.tasks.state === TasksNotifier.Data
            clip: true
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 80
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            model: view.tasks
            reuseItems: true
            onDragEnded: if (verticalOvershoot < -view.pullThreshold && view.listState) view.listState.refresh()
            ScrollBar.vertical: AppScrollBar {}
            delegate: TaskTile {
                id: row
                width: list.width - 32
                wide: false
                onTapped: if (view.host) view.host.push("/tasks/" + encodeURIComponent(row.taskId))
            }

            EmptyState {
                objectName: "tasksEmpty"
                y: 120
                width: list.width - 32
                visible: list.count === 0
                icon: "check-circle"
                title: "Không có nhiệm vụ nào"
            }
        }
    }

    RoundButton {
        id: fab
        objectName: "createTaskFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 44; height: 44
        Accessible.name: "Tạo nhiệm vụ"
        onClicked: if (view.host) view.host.push("/tasks/new")
        contentItem: Item {
            AppIcon { anchors.centerIn: parent; name: "plus"; size: 22; color: "white" }
        }
        background: Rectangle {
            radius: 22
            color: fab.down ? Qt.darker(TaskColors.accent, 1.1) : TaskColors.accent
            FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 24; shown: fab.visualFocus }
        }
        AppToolTip { visible: fab.hovered; text: "Tạo nhiệm vụ" }
    }
}
