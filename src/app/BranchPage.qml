import QtQuick
import Kestrovane.Views
import Kestrovane.App

// One branch's page in the shell (AppShell): the routed page of the branch's entry (name, args,
// location, extra), built while `active`. The page reads them from this loader.
Loader {
    property var entry: null
    property AppRouter router: null

    sourceComponent: RoutedPage {
        readonly property BranchPage slot: parent as BranchPage
        readonly property var entry: slot !== null && slot.entry !== null ? slot.entry : ({})
        name: entry.name ?? ""
        routeArgs: entry.args ?? ({})
        routeLocation: entry.location ?? ""
        routeExtra: entry.extra
        router: slot !== null ? slot.router : null
    }
}
