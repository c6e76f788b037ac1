pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Assistant

// "/assistant": the chat with the agent. Unconfigured: a way to the settings. Configured: the sessions
// (beside the chat when wide, in a drawer when narrow), the active session's messages, permission
// cards and typing indicator, the disconnection banner and the composer. Errors show as snack bars.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property AgentChatPageModel chat: chatModel
    property string lastActiveId: ""
    property int lastCount: -1

    objectName: "troLyAiPage"
    color: AppTheme.pageBackground

    AgentChatPageModel {
        id: chatModel
        dark: AppTheme.dark
        onErrorRaised: text => snack.show(text)
        onSnackRequested: text => snack.show(text)
        onComposerReset: composer.reset()
        onChanged: page.followActive()
    }

    function openSettings() {
        if (page.router)
            page.router.push("/assistant/cai-dat")
    }
    function goBack() {
        if (!page.router)
            return
        if (page.router.canPop)
            page.router.pop()
        else
            page.router.go("/settings")
    }
    function confirmDelete(id) {
        DialogController.showAppConfirm("Xoá", "Nội dung cuộc trò chuyện này sẽ bị xoá khỏi màn hình.", "Xoá phiên này?",
                                         { destructive: true, icon: "delete" },
                                         function (confirmed) { if (confirmed) chatModel.deleteSession(id) })
    }
    // A new active session jumps to its end; a new item in it scrolls there.
    function followActive() {
        if (chatModel.activeId !== page.lastActiveId) {
            page.lastActiveId = chatModel.activeId
            page.lastCount = messages.count
            jumpTimer.animate = false
            jumpTimer.restart()
        } else if (messages.count !== page.lastCount) {
            page.lastCount = messages.count
            jumpTimer.animate = true
            jumpTimer.restart()
        }
    }
    function scrollToBottom() {
        if (!messages.visible)
            return
        scrollAnimation.to = Math.max(messages.originY, messages.contentHeight + messages.originY - messages.height + messages.bottomMargin + messages.topMargin)
        scrollAnimation.restart()
    }

    // After this frame: jump (a new session) or scroll (a new item) to the end.
    Timer {
        id: jumpTimer
        property bool animate: false
        interval: 0
        onTriggered: {
            if (animate)
                page.scrollToBottom()
            else
                messages.positionViewAtEnd()
        }
    }

    Rectangle {
        id: bar
        objectName: "agentBar"
        width: parent.width
        height: 56
        color: AppTheme.bar
        z: 2

        Row {
            id: leading
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            Item {
                visible: !page.wide
                width: visible ? 40 : 0
                height: 40
                AppIcon { anchors.centerIn: parent; name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
                MouseArea { id: backMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.goBack() }
                FocusableArea { anchors.fill: parent; radius: 20; name: "Quay lại"; onActivated: page.goBack() }
                AppToolTip { visible: backMouse.containsMouse; text: "Quay lại" }
            }
        }
        AppText {
            id: title
            objectName: "agentTitle"
            anchors.left: leading.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, actions.x - x - 28)
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
            text: chatModel.title
            textFormat: Text.PlainText
        }
        Rectangle {
            id: dot
            objectName: "agentConnectionDot"
            anchors.left: title.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            readonly property string label: !chatModel.configured ? "Chưa cấu hình" : (chatModel.connected ? "Đã kết nối" : "Mất kết nối")
            color: !chatModel.configured ? AppTheme.textFaint : (chatModel.connected ? AppTheme.brand : AppTokens.warning)
            Accessible.name: label
            HoverHandler { id: dotHover }
            AppToolTip { visible: dotHover.hovered; text: dot.label }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: [
                    { key: "new", icon: "plus", label: "Phiên mới", narrowOnly: true },
                    { key: "list", icon: "forum", label: "Danh sách phiên", narrowOnly: true },
                    { key: "settings", icon: "cog", label: "Cấu hình trợ lý", narrowOnly: false }
                ]
                delegate: Item {
                    id: action
                    required property var modelData
                    visible: !action.modelData.narrowOnly || (!page.wide && chatModel.configured)
                    width: visible ? 40 : 0
                    height: 40
                    function run() {
                        if (action.modelData.key === "new")
                            chatModel.newSession()
                        else if (action.modelData.key === "list")
                            drawer.open()
                        else
                            page.openSettings()
                    }
                    AppIcon { anchors.centerIn: parent; name: action.modelData.icon; size: 22; color: AppTheme.textPrimary }
                    MouseArea { id: actionMouse; anchors.fill: parent; hoverEnabled: true; onClicked: action.run() }
                    FocusableArea { anchors.fill: parent; radius: 20; name: action.modelData.label; onActivated: action.run() }
                    AppToolTip { visible: actionMouse.containsMouse; text: action.modelData.label }
                }
            }
        }
    }

    // Not configured: the way to the settings, nothing else.
    Column {
        objectName: "agentEmptyState"
        visible: !chatModel.configured
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: AppTheme.alpha(AppTheme.brand, 0.12)
            AppIcon { anchors.centerIn: parent; name: "sparkles"; size: 36; color: AppTheme.brand }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Chưa kết nối trợ lý"
            textFormat: Text.PlainText
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.textSecondary
            text: "Nhập địa chỉ máy chủ và mã token của trợ lý để bắt đầu trò chuyện."
            textFormat: Text.PlainText
        }
        AppDialogButton {
            objectName: "agentOpenSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Mở trang cấu hình"
            onClicked: page.openSettings()
        }
    }

    Item {
        id: body
        visible: chatModel.configured
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AgentSessionList {
            id: sideList
            objectName: "agentSideSessions"
            visible: page.wide
            width: visible ? 280 : 0
            height: parent.height
            sessions: chatModel.sessions
            onSelected: id => chatModel.selectSession(id)
            onDeleteRequested: id => page.confirmDelete(id)
            onNewRequested: chatModel.newSession()
        }
        Rectangle {
            id: divider
            visible: page.wide
            anchors.left: sideList.right
            width: visible ? 1 : 0
            height: parent.height
            color: AppTheme.divider
        }

        Item {
            id: pane
            anchors.left: divider.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            AgentWelcome {
                objectName: "agentWelcome"
                visible: chatModel.showWelcome
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: banner.top
                onSuggestionChosen: text => composer.fill(text)
            }

            ListView {
                id: messages
                objectName: "agentMessages"
                visible: !chatModel.showWelcome
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: banner.top
                topMargin: 12
                bottomMargin: 12
                clip: true
                model: chatModel.items
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollBar {}
                onCountChanged: page.followActive()
                NumberAnimation { id: scrollAnimation; target: messages; property: "contentY"; duration: 250; easing.type: Easing.OutCubic }
                delegate: Item {
                    id: row
                    required property int kind
                    required property bool fromUser
                    required property string text
                    required property string html
                    required property var imageUrls
                    required property string requestId
                    required property string toolName
                    required property string description
                    required property string inputPreview
                    width: messages.width
                    height: row.kind === AgentChatItems.Message ? bubble.implicitHeight
                          : row.kind === AgentChatItems.Permission ? card.implicitHeight : typing.implicitHeight
                    AgentBubble {
                        id: bubble
                        visible: row.kind === AgentChatItems.Message
                        width: parent.width
                        fromUser: row.fromUser
                        text: row.text
                        html: row.html
                        imageUrls: row.imageUrls
                        onLinkActivated: link => chatModel.openLink(link)
                    }
                    PermissionCard {
                        id: card
                        visible: row.kind === AgentChatItems.Permission
                        width: parent.width
                        toolName: row.toolName
                        description: row.description
                        inputPreview: row.inputPreview
                        onRespond: allow => chatModel.respond(row.requestId, allow)
                    }
                    AgentTypingIndicator {
                        id: typing
                        visible: row.kind === AgentChatItems.Typing
                        width: parent.width
                    }
                }
            }

            Rectangle {
                id: banner
                objectName: "agentDisconnected"
                visible: !chatModel.connected
                anchors.bottom: composer.top
                width: parent.width
                height: visible ? 44 : 0
                color: AppTheme.alpha(AppTokens.warning, 0.15)
                AppIcon { id: warnIcon; x: 12; anchors.verticalCenter: parent.verticalCenter; name: "alert"; size: 18; color: AppTokens.warning }
                AppText {
                    anchors.left: warnIcon.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Mất kết nối tới trợ lý"
                    textFormat: Text.PlainText
                }
                AppDialogButton {
                    objectName: "agentRetry"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "cancel"
                    text: "Thử lại"
                    onClicked: chatModel.reconnect()
                }
            }

            AgentComposer {
                id: composer
                anchors.bottom: parent.bottom
                width: parent.width
                height: implicitHeight
                chat: chatModel
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "agentDrawer"
        edge: Qt.LeftEdge
        width: Math.min(300, page.width - 48)
        height: page.height
        interactive: !page.wide && chatModel.configured
        AgentSessionList {
            anchors.fill: parent
            sessions: chatModel.sessions
            onSelected: id => { drawer.close(); chatModel.selectSession(id) }
            onDeleteRequested: id => page.confirmDelete(id)
            onNewRequested: { drawer.close(); chatModel.newSession() }
        }
    }

    // The page's snack bar: each error once, 4 s.
    Rectangle {
        id: snack
        objectName: "agentSnack"
        property string message
        property int shown: 0
        function show(text) {
            message = text
            shown += 1
            snackTimer.restart()
        }
        visible: snackTimer.running
        z: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, parent.width - 32)
        height: snackText.implicitHeight + 24
        radius: AppTheme.snackRadius
        color: AppTokens.snackBackground
        Timer { id: snackTimer; interval: 4000 }
        AppText {
            id: snackText
            objectName: "agentSnackText"
            x: 16
            y: 12
            width: parent.width - 32
            wrapMode: Text.Wrap
            color: AppTokens.snackText
            text: snack.message
            textFormat: Text.PlainText
        }
    }
}
