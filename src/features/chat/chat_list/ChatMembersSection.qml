pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The colleagues a search found, under "THÀNH VIÊN"; a tap opens or makes the direct chat.
Column {
    id: section

    property ChatListController listState
    signal chosen(string userId)

    objectName: "chatMembersSection"

    SectionLabel {
        visible: section.listState !== null && section.listState.members.count > 0
        width: section.width
        padding: 16
        text: "THÀNH VIÊN"
    }
    Repeater {
        model: section.listState ? section.listState.members : null
        delegate: ChatMemberRow {
            id: member
            required property profile profile
            width: section.width
            displayName: member.profile.displayName
            avatarUrl: member.profile.avatarUrl
            opening: section.listState !== null && section.listState.pendingUserId === member.profile.id
            onTapped: section.chosen(member.profile.id)
        }
    }
}
