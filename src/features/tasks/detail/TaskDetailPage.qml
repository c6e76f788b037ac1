import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks/:taskId" and the wide tasks panel: one task of the user's list. While the list has not arrived
// yet it shows the spinner; a task not in the list shows "Không tìm thấy nhiệm vụ". As a full page on a
// narrow window it has its own bar ("Chi tiết nhiệm vụ"); embedded it has none. After the first frame
// the task's comments and notifications are marked read.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property bool embedded: routeArgs.embedded === true

    objectName: "taskDetailPage"
    color: AppTheme.pageBackground

    TaskDetailState {
        id: detail
        taskId: page.routeArgs.taskId ?? ""
        embedded: page.embedded
        // Seen only while visible: a hidden branch, a covered page or a closed pane is not on screen.
        shown: page.visible
        onDeleted: if (!page.embedded && page.router && page.router.canPop) page.router.pop()
    }

    TaskMediaLauncher { id: mediaLauncher }

    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            detail.markRead()
        }
    }

    Rectangle {
        id: bar
        objectName: "taskDetailBar"
        visible: !page.embedded && !page.wide
        width: parent.width
        height: visible ? 56 : 0
        color: AppTheme.bar
        RoundIconButton {
            objectName: "taskDetailBack"
            visible: page.router !== null && page.router.canPop
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow-left"
            iconColor: AppTheme.textPrimary
            tooltip: "Quay lại"
            onClicked: if (page.router) page.router.pop()
        }
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 60
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            text: "Chi tiết nhiệm vụ"
        }
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LoadingView {
            objectName: "taskDetailLoading"
            anchors.centerIn: parent
            visible: detail.loading
        }
        EmptyState {
            objectName: "taskNotFound"
            anchors.fill: parent
            visible: !detail.loading && !detail.hasTask
            icon: "search"
            title: "Không tìm thấy nhiệm vụ"
        }
        TaskDetailBody {
            anchors.fill: parent
            visible: detail.hasTask
            detail: detail
            router: page.router
            onImageTapped: (index) => mediaLauncher.openDescriptionImage(detail.taskId, index)
            onEditRequested: if (page.router) page.router.push("/tasks/" + encodeURIComponent(detail.taskId) + "/edit")
        }
    }
}
