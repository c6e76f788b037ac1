pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Search

// The results: the failure banner of the message search, then "Thành viên", "Cuộc trò chuyện" and the
// messages ("Tin nhắn", or "N kết quả" in one chat), and a spinner while the message search runs.
Flickable {
    id: list

    required property SearchState search
    readonly property string accent: AppTheme.brand.toString()

    contentWidth: width
    contentHeight: column.height + 16
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: AppScrollBar {}

    Column {
        id: column
        width: list.width

        Rectangle {
            objectName: "messageSearchFailedBanner"
            visible: list.search.failed
            width: parent.width - 24
            x: 12
            height: visible ? 48 : 0
            radius: 10
            color: AppTokens.errorBannerFill
            border.color: AppTokens.errorBannerBorder
            AppIcon {
                id: warn
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "alert"
                size: 20
                color: AppTokens.errorBannerIcon
            }
            Text {
                anchors.left: warn.right
                anchors.leftMargin: 8
                anchors.right: retry.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Không tìm được phần tin nhắn — máy chủ chưa trả lời."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                color: AppTokens.errorBannerText
            }
            Button {
                id: retry
                objectName: "bannerRetry"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: "Thử lại"
                font.pixelSize: AppTheme.bodySmall.size
                onClicked: list.search.retry()
            }
        }

        SectionLabel {
            visible: list.search.people.count > 0
            text: "Thành viên"
            padding: 16
        }
        Repeater {
            model: list.search.people
            delegate: SearchHitRow {
                required property string key
                required title
                required text
                required avatarUrl
                required avatarName
                objectName: "personRow"
                width: column.width
                person: true
                titleStyled: list.search.highlighted(title, list.accent)
                textStyled: list.search.plain(text)
                opening: list.search.pendingUserId === key
                onTapped: list.search.openPerson(key)
            }
        }

        SectionLabel {
            visible: list.search.chats.count > 0
            text: "Cuộc trò chuyện"
            padding: 16
        }
        Repeater {
            model: list.search.chats
            delegate: SearchHitRow {
                required property string key
                required title
                required avatarUrl
                required avatarName
                required typeIcon
                required badge
                objectName: "chatRow"
                width: column.width
                titleStyled: list.search.highlighted(title, list.accent)
                onTapped: list.search.openChat(key)
            }
        }

        SectionLabel {
            objectName: "messagesLabel"
            visible: list.search.messagesSectionShown
            text: list.search.messagesLabel
            padding: 16
        }
        Repeater {
            model: list.search.messages
            delegate: SearchHitRow {
                required property string key
                required title
                required text
                required avatarUrl
                required avatarName
                required typeIcon
                required timeText
                objectName: "messageRow"
                width: column.width
                titleStyled: list.search.plain(title)
                textStyled: list.search.highlighted(text, list.accent)
                onTapped: list.search.openMessage(key)
            }
        }

        Item {
            visible: list.search.waiting
            width: parent.width
            height: visible ? 56 : 0
            BusyIndicator {
                objectName: "searchSpinner"
                anchors.centerIn: parent
                running: parent.visible
                width: 28
                height: 28
            }
        }
    }
}
