import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks": the user's tasks. From 900 px the list beside the selected task's detail; below, the list
// alone under the bar "Nhiệm vụ" (a row opens the task's page). The selection and the tab live in the
// providers, so crossing the width keeps both; the open task follows the window as the open chat does:
// narrowing pushes the selected task's page over the list, widening takes that page back beside it.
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
    SelectedTaskWatch { id: selectedTaskWatch }
    onWideChanged: {
        layout.show()
        if (page.router !== null && page.router.currentBranch === 2 && selectedTaskWatch.value !== null)
            selectedTaskWatch.value.followWidth(page.router, page.wide)
    }
    Component.onCompleted: layout.show()
}
