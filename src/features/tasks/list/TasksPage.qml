import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks": the user's tasks. From 900 px the list beside the selected task's detail; below, the list
// alone under the bar "Nhiệm vụ" (a row opens the task's page). The selection and the tab live in the
// providers, so crossing the width keeps both.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "tasksPage"
    color: AppTheme.pageBackground

    TasksListState { id: listState }

    function push(route) {
        if (page.router)
            page.router.push(route)
    }

    // Only the layout on screen is built, when the page opens and when the window crosses the width.
    Loader {
        id: layout
        anchors.fill: parent
        function show() {
            setSource(page.wide ? "TasksDesktopView.qml" : "TasksMobileView.qml", { host: page, listState: listState })
        }
    }
    onWideChanged: layout.show()
    Component.onCompleted: layout.show()
}
