import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// "/calendar": the month, week or day view with the selected day's list. Wide windows get the
// two-pane view (sidebar and main pane), narrow ones a single column with its own title bar.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "calendarPage"
    color: AppTheme.pageBackground

    CalendarPageState {
        id: calendarState
    }

    // The desktop's pull to refresh: F5 (or Ctrl+R) reads the events again, at every width.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible
        onActivated: calendarState.refresh()
    }

    function push(route) {
        if (page.router && route !== "")
            page.router.push(route)
    }

    function pushWith(route, extra) {
        if (page.router)
            page.router.push(route, extra)
    }

    // Only the layout on screen is built, when the page opens and when the window crosses the width.
    Loader {
        id: layout
        anchors.fill: parent
        function show() {
            setSource(page.wide ? "CalendarDesktopView.qml" : "CalendarMobileView.qml",
                      { pageState: calendarState, host: page })
        }
    }
    onWideChanged: layout.show()
    Component.onCompleted: layout.show()
}
