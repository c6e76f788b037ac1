import QtQuick
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The right side of the wide chat split: the selected chat, with an optional side panel for a topic
// thread or the group's info; a prompt to pick a chat when none is selected.
Item {
    id: pane

    objectName: "chatDetailPane"
    // The side panel's width, dragged by the divider; it starts afresh with the pane.
    property real panelWidth: Frame.sidePanelWidth

    readonly property SelectedChatController selection: selectionWatch.value
    // Handed to the pages shown here, so that their links (media, files, search, statistics) work as
    // they do on the routes of narrow windows.
    readonly property AppRouter router: routerWatch.value
    RouterWatch { id: routerWatch }

    SelectedChatWatch { id: selectionWatch }
    readonly property TopicDetailController topic: topicWatch.value
    TopicDetailWatch { id: topicWatch }
    readonly property ChatInfoOpenController info: infoWatch.value
    ChatInfoOpenWatch { id: infoWatch }
    readonly property string groupId: selection !== null ? selection.selectedId : ""
    // ChatSidePanel.None, .Topic or .Info (the topic panel wins over the info panel).
    readonly property int sidePanel: groupId === "" ? ChatSidePanel.None
                                    : topic !== null && topic.isOpen ? ChatSidePanel.Topic
                                    : info !== null && info.isOpen ? ChatSidePanel.Info : ChatSidePanel.None

    // The chat keeps this much beside a side panel; a pane too narrow for both and the panel's least
    // width shows the panel over the whole pane instead (the chat stays loaded under it).
    readonly property real roomMinWidth: 360
    readonly property bool panelCovers: sidePanel !== ChatSidePanel.None
                                        && width - divider.width - Frame.clampSidePanelWidth(0) < roomMinWidth
    readonly property real shownPanelWidth: panelCovers ? width
                                          : Math.max(0, Math.min(panelWidth, width - divider.width - roomMinWidth))

    Rectangle {
        anchors.fill: parent
        visible: pane.groupId === ""
        color: AppTokens.chatBackground
        EmptyState {
            objectName: "noChatSelected"
            anchors.fill: parent
            icon: "chat"
            title: "Bắt đầu cuộc trò chuyện"
            subtitle: "Chọn một cuộc trò chuyện từ danh sách bên trái hoặc tạo nhóm mới để bắt đầu trao đổi."
        }
    }

    // The keys (group id, "topic-" + post id, "info-" + group id) make a change of target start afresh.
    Loader {
        id: room
        active: pane.groupId !== ""
        width: pane.sidePanel === ChatSidePanel.None || pane.panelCovers ? pane.width
                                                                          : Math.max(0, pane.width - divider.width - pane.shownPanelWidth)
        height: pane.height
        visible: !pane.panelCovers
        sourceComponent: RoutedPage {
            readonly property ChatDetailPane host: parent ? parent.parent as ChatDetailPane : null
            name: "ChatRoomPage"
            router: host ? host.router : null
            routeArgs: ({ groupId: host ? host.groupId : "", embedded: true })
        }
        property string key: pane.groupId
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => pane.groupId !== "") }
    }

    Item {
        id: divider
        visible: pane.sidePanel !== ChatSidePanel.None && !pane.panelCovers
        x: room.width
        width: 10
        height: pane.height
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: parent.height
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.5)
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SplitHCursor
            property real lastX: 0
            onPressed: (mouse) => lastX = mapToItem(pane, mouse.x, 0).x
            onPositionChanged: (mouse) => {
                const x = mapToItem(pane, mouse.x, 0).x
                pane.panelWidth = Frame.clampSidePanelWidth(pane.panelWidth - (x - lastX))
                lastX = x
            }
        }
    }

    Loader {
        id: side
        active: pane.sidePanel !== ChatSidePanel.None
        objectName: "chatSidePanel"
        x: pane.panelCovers ? 0 : divider.x + divider.width
        width: pane.shownPanelWidth
        height: pane.height
        property string key: pane.sidePanel === ChatSidePanel.Topic && pane.topic.topic ? "topic-" + pane.topic.topic.id
                                                                            : "info-" + pane.groupId
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => pane.sidePanel !== ChatSidePanel.None) }
        sourceComponent: RoutedPage {
            readonly property ChatDetailPane host: parent ? parent.parent as ChatDetailPane : null
            readonly property bool showsTopic: host !== null && host.sidePanel === ChatSidePanel.Topic
            name: showsTopic ? "TopicDetailPage" : "GroupInfoPage"
            router: host ? host.router : null
            routeArgs: showsTopic ? ({ groupId: host.groupId, topic: host.topic.topic, embedded: true, showClose: true })
                                  : ({ groupId: host ? host.groupId : "", embedded: true })
        }
    }
}
