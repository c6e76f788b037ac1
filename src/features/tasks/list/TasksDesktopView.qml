pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The wide tasks branch: a 420 px list (tabs, "Tạo nhiệm vụ", tiles) and the selected task's detail. The
// detail is a fresh page for each selected task. Where the page is too narrow for both (a wide window
// beside the rail), the list gives up width down to 320 px so that the detail keeps 440 px.
Item {
    id: view

    property TasksPage host
    property TasksListState listState

    FilteredTasksWatch { id: tasksWatch }
    SelectedTaskWatch { id: selectionWatch }
    readonly property FilteredTasks tasks: tasksWatch.value
    readonly property SelectedTaskController selection: selectionWatch.value
    readonly property string selectedId: selection ? selection.taskId : ""

    objectName: "tasksDesktopView"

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

    Item {
        anchors.fill: parent
        visible: view.tasks !== null && view.tasks.state === TasksNotifier.Data

        Rectangle {
            id: sidebar
            objectName: "taskSidebar"
            width: Math.max(320, Math.min(420, view.width - 1 - 440))
            height: parent.height
            color: AppTheme.surface

            Item {
                id: toolbar
                width: parent.width
                height: 60
                Flickable {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.right: create.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    height: 40
                    contentWidth: tabs.width
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    TaskStatusTabs { id: tabs }
                }
                CreateTaskButton {
                    id: create
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: if (view.host) view.host.push("/tasks/new")
                }
            }

            ListView {
                id: list
                objectName: "taskList"
                anchors.top: toolbar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                leftMargin: 14
                rightMargin: 14
                bottomMargin: 12
                model: view.tasks
                reuseItems: true
                ScrollBar.vertical: AppScrollBar {}
                delegate: TaskTile {
                    id: row
                    width: list.width - 28
                    wide: true
                    selected: row.taskId === view.selectedId
                    onTapped: if (view.selection) view.selection.taskId = row.taskId
                }
            }
            Item {
                objectName: "tasksEmpty"
                anchors.top: toolbar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: list.count === 0
                EmptyState {
                    anchors.fill: parent
                    framed: true
                    icon: "check-circle"
                    title: "Không có nhiệm vụ nào"
                    subtitle: "Tạo nhiệm vụ đầu tiên để bắt đầu quản lý công việc."
                }
                // The empty state's action, under its texts.
                CreateTaskButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height / 2 + 96
                    onClicked: if (view.host) view.host.push("/tasks/new")
                }
            }
        }
        Rectangle {
            id: divider
            anchors.left: sidebar.right
            width: 1
            height: parent.height
            color: AppTheme.outlineVariant
        }
        Item {
            id: panel
            objectName: "taskDetailPanel"
            anchors.left: divider.right
            anchors.right: parent.right
            height: parent.height

            EmptyState {
                objectName: "noTaskSelected"
                anchors.fill: parent
                visible: view.selectedId === ""
                framed: true
                icon: "check-circle"
                title: "Chọn một nhiệm vụ để xem chi tiết"
            }
            Loader {
                id: detail
                anchors.fill: parent
                function show() {
                    if (view.selectedId === "")
                        setSource("")
                    else
                        setSource("../detail/TaskDetailPage.qml", {
                                      router: view.host ? view.host.router : null,
                                      routeArgs: { taskId: view.selectedId, embedded: true }
                                  })
                }
            }
        }
    }
    onSelectedIdChanged: detail.show()
    Component.onCompleted: detail.show()
}
