import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Search

// "/search" ("Tìm nhóm, tin nhắn…") finds colleagues, chats and messages; "/search?groupId=<id>"
// searches the messages of that one chat. The field takes the focus when the page opens.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property SearchState search: searchState

    objectName: "searchPage"
    color: AppTheme.pageBackground

    SearchState {
        id: searchState
        groupId: page.routeArgs && page.routeArgs.groupId ? String(page.routeArgs.groupId) : ""
        text: field.text
        onNavigateRequested: (path) => { if (page.router) page.router.push(path) }
        onTextChanged: if (field.text !== text) field.text = text
    }

    Component.onCompleted: field.input.forceActiveFocus()

    Rectangle {
        id: appBar
        width: parent.width
        height: 60
        color: AppTheme.bar
        AbstractButton {
            id: back
            objectName: "searchBack"
            x: 8
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Quay lại"
            onClicked: {
                if (page.router && page.router.canPop)
                    page.router.pop()
            }
            contentItem: AppIcon { name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
            background: Rectangle {
                radius: 20
                color: back.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                border.width: back.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
        SearchField {
            id: field
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            hint: searchState.hintText
            onCleared: searchState.clear()
        }
    }

    SearchChips {
        id: chips
        objectName: "searchChips"
        anchors.top: appBar.bottom
        width: parent.width
        visible: searchState.chipsShown
        height: visible ? implicitHeight : 0
        search: searchState
    }

    Item {
        id: body
        anchors.top: chips.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        EmptyState {
            objectName: "searchHint"
            anchors.fill: parent
            visible: searchState.shown === SearchShown.Hint
            icon: "search"
            title: searchState.emptyHint
        }

        Column {
            objectName: "searchFailed"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            visible: searchState.shown === SearchShown.Failed
            spacing: 10
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "alert"; size: 48; color: AppTheme.error }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: "Không tìm được tin nhắn"
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.textSecondary
                text: "Máy chủ chưa trả lời được. Kiểm tra mạng rồi thử lại."
            }
            Button {
                objectName: "searchRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Thử lại"
                font.pixelSize: AppTheme.bodySmall.size
                onClicked: searchState.retry()
            }
        }

        EmptyState {
            objectName: "searchNoResults"
            anchors.fill: parent
            visible: searchState.shown === SearchShown.NoResults
            icon: "search"
            title: searchState.noResultsText
        }

        SearchSectionList {
            objectName: "searchResults"
            anchors.fill: parent
            visible: searchState.shown === SearchShown.List
            search: searchState
        }
    }
}
