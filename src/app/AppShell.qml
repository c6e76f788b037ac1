pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The page of the seven-branch shell. It keeps the signed-in user's services alive and the launcher
// badge up to date, keeps every visited branch's page (and its state) while another branch shows, and
// lays the branches out: on wide windows the bot and chat branches become a resizable list/detail
// split; on narrow windows a five-tab bottom bar switches branches with a short fade and slide.
Item {
    id: shell

    objectName: "appShell"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property ShellState shellState: shellStateWatch.value

    ShellStateWatch { id: shellStateWatch }
    readonly property ExpandSignalNotifier expandSignal: expandSignalWatch.value
    SidebarExpandWatch { id: expandSignalWatch }
    // A badge count by its key (ShellState.badges); 0 while unknown.
    function badge(key) {
        return shellState !== null ? shellState.badges[key] ?? 0 : 0
    }

    readonly property int branch: router !== null && router.currentBranch >= 0 ? router.currentBranch : 1
    // Decided from the window, not from this item: the rail and top bar take part of the window.
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property bool splitActive: wide && (branch === 0 || branch === 1)

    // The branch pages as the router keeps them (name, args, ...), by branch index.
    readonly property var branchPages: {
        if (router === null)
            return []
        const pages = router.pages
        for (let i = 0; i < pages.length; ++i) {
            if (pages[i].name === "AppShell")
                return pages[i].args.branchPages || []
        }
        return []
    }
    property var visited: [false, false, false, false, false, false, false]
    onBranchChanged: markVisited()
    function markVisited() {
        if (visited[branch])
            return
        const v = visited.slice()
        v[branch] = true
        visited = v
    }

    // The open chat survives a change of layout: narrowing pushes the chat of the split view as a page
    // over the list, widening puts a chat page over the list back into the split view.
    SelectedChatWatch { id: selectedChatWatch }
    onWideChanged: {
        if (selectedChatWatch.value !== null && (branch === 0 || branch === 1))
            selectedChatWatch.value.followWidth(router, wide)
    }

    // The list/detail split: widths live only while the split view is shown (the detail pane, which
    // holds the side panel's width, exists only then).
    property real masterWidth: Frame.masterWidth
    onSplitActiveChanged: {
        if (!splitActive)
            masterWidth = Frame.masterWidth
    }
    Connections {
        target: shell.expandSignal
        function onSignalled() {
            if (shell.splitActive && Frame.isMasterAtMin(shell.masterWidth))
                shell.masterWidth = Frame.masterWidth
        }
    }

    // The narrow layout's branch switch: fade in and slide down 10 px over 220 ms.
    property real t: 1
    NumberAnimation { id: switchAnimation; target: shell; property: "t"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    property int shownBranch: branch
    onShownBranchChanged: if (!wide) switchAnimation.restart()

    ShellKeepAlive {
        launcherBadge: shell.shellState !== null ? shell.shellState.launcherBadge : 0
    }

    // The hidden media window is made a little after the shell has drawn its first frame: not in the
    // frame's wake, where the shell's first lists and badges are still loading.
    property bool warmedUp: false
    Connections {
        target: shell.Window.window
        enabled: !shell.warmedUp
        function onFrameSwapped() {
            if (shell.warmedUp)
                return
            shell.warmedUp = true
            warmUpTimer.start()
        }
    }
    Timer {
        id: warmUpTimer
        interval: Frame.mediaWindowWarmUpDelayMs
        onTriggered: Frame.warmUpMediaWindow()
    }

    Component.onCompleted: markVisited()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: shell.wide ? parent.bottom : bottomBar.top
        opacity: shell.wide ? 1 : shell.t
        transform: Translate { y: shell.wide ? 0 : (1 - shell.t) * 10 }

        Item {
            id: master
            objectName: "branchStack"
            width: shell.splitActive ? shell.masterWidth : body.width
            height: body.height
            clip: shell.splitActive

            Repeater {
                model: 7
                delegate: BranchPage {
                    required property int index
                    entry: shell.branchPages[index] || null
                    router: shell.router
                    anchors.fill: parent
                    active: shell.visited[index] && entry !== null
                    visible: index === shell.branch
                }
            }
        }

        // The drag handle between list and detail: 16 px with a centred line.
        Item {
            id: handle
            objectName: "splitHandle"
            visible: shell.splitActive
            x: master.width
            width: 16
            height: body.height
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 1
                height: parent.height
                color: AppTheme.alpha(AppTheme.outlineVariant, AppTheme.dark ? 0.6 : 0.9)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SplitHCursor
                property real lastX: 0
                onPressed: (mouse) => lastX = mapToItem(shell, mouse.x, 0).x
                onPositionChanged: (mouse) => {
                    const x = mapToItem(shell, mouse.x, 0).x
                    shell.masterWidth = Frame.clampMasterWidth(shell.masterWidth + x - lastX)
                    lastX = x
                }
            }
        }

        Loader {
            id: detail
            active: shell.splitActive
            x: handle.x + handle.width
            width: Math.max(0, body.width - x)
            height: body.height
            // By URL: a component of this file could not be loaded (its components are bound).
            source: "ChatDetailPane.qml"
        }
    }

    // Built only while the window is narrow; by URL: a component of this file could not be loaded.
    Loader {
        id: bottomBar
        active: !shell.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: active ? implicitHeight : 0
        source: "BottomNavBar.qml"
    }
    Binding { target: bottomBar.item; property: "branch"; value: shell.branch; when: bottomBar.item !== null }
    Binding { target: bottomBar.item; property: "notifUnread"; value: shell.badge("notifUnread"); when: bottomBar.item !== null }
    Binding { target: bottomBar.item; property: "chatUnread"; value: shell.badge("chatUnread"); when: bottomBar.item !== null }
    Binding { target: bottomBar.item; property: "taskCount"; value: shell.badge("taskCount"); when: bottomBar.item !== null }
    Connections {
        target: bottomBar.item as BottomNavBar
        function onTabTapped(tab) {
            const target = Frame.branchForNarrowTab(tab)
            if (shell.router !== null && target >= 0)
                shell.router.goBranch(target, target === shell.router.currentBranch)
        }
    }
}
