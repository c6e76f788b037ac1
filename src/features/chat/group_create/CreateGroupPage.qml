import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "/create-group": a new ordinary group, topic channel ("?type=topic") or notification channel
// ("?type=bot"), with its name, description and people, in one scrolling list under the app bar. The
// new chat opens in place of this page once the group list holds it.
Rectangle {
    id: page

    objectName: "createGroupPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property CreateGroupController form: createForm

    color: AppTheme.pageBackground

    CreateGroupForm {
        id: createForm
        type: page.routeArgs && page.routeArgs.type ? String(page.routeArgs.type) : "normal"
        onCreated: groupId => {
            if (page.router)
                page.router.go("/chat/" + groupId)
        }
    }

    function goBack() {
        if (!page.router)
            return
        if (page.router.canPop)
            page.router.pop()
        else
            page.router.go("/chat")
    }

    CreateGroupAppBar {
        id: appBar
        width: parent.width
        form: createForm
        onBackRequested: page.goBack()
    }

    CreateGroupPeopleList {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        form: createForm
    }
}
