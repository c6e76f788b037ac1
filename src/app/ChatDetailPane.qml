import QtQuick
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The right side of the wide chat split: the selected chat, with an optional side panel for a topic
// thread or the group's info; a prompt to pick a chat when none is selected.
Item {
    id: pane

    objectName: "chatDetailPane"
    property real panelWidth: Frame.sidePanelWidth
    signal panelWidthChangeRequested(real width)

    readonly property SelectedChatController selection: selectionWatch.value

    SelectedChatWatch { id: selectionWatch }
    readonly property TopicDetailController topic: topicWatch.value
    TopicDetailWatch { id: topicWatch }
    readonly property ChatInfoOpenController info: infoWatch.value
    ChatInfoOpenWatch { id: infoWatch }
    readonly property string groupId: selection !== null ? selection.selectedId : ""
    // "topic", "info" or "" (the topic panel wins over the info panel).
    readonly property string sidePanel: groupId === "" ? ""
                                       : topic !== null && topic.isOpen ? "topic"
                                       : info !== null && info.isOpen ? "info" : ""

    Rectangle {
        anchors.fill: parent
        visible: pane.groupId === ""
        color: AppTheme.dark ? "#0B141A" : "#F6F7F9"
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
        width: pane.sidePanel === "" ? pane.width : Math.max(0, pane.width - divider.width - pane.panelWidth)
        height: pane.height
        sourceComponent: RoutedPage {
            name: "ChatRoomPage"
            routeArgs: ({ groupId: pane.groupId, embedded: true })
        }
        property string key: pane.groupId
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => pane.groupId !== "") }
    }

    Item {
        id: divider
        visible: pane.sidePanel !== ""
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
                pane.panelWidthChangeRequested(Frame.clampSidePanelWidth(pane.panelWidth - (x - lastX)))
                lastX = x
            }
        }
    }

    Loader {
        id: side
        active: pane.sidePanel !== ""
        x: divider.x + divider.width
        width: pane.panelWidth
        height: pane.height
        property string key: pane.sidePanel === "topic" && pane.topic.topic ? "topic-" + pane.topic.topic.id
                                                                            : "info-" + pane.groupId
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => pane.sidePanel !== "") }
        sourceComponent: RoutedPage {
            name: pane.sidePanel === "topic" ? "TopicDetailPage" : "GroupInfoPage"
            routeArgs: pane.sidePanel === "topic"
                       ? ({ groupId: pane.groupId, topic: pane.topic.topic, embedded: true, showClose: true })
                       : ({ groupId: pane.groupId, embedded: true })
        }
    }
}
