pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Admin

// "Quản lý thành viên": every account, a search by name or e-mail, and "Tạo tài khoản". Administrators
// also see e-mails, the account menus and each member's details.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    property bool searching: false
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property MembersPageModel members: membersModel

    objectName: "membersPage"
    color: AppTheme.pageBackground

    MembersPageModel { id: membersModel }

    function toggleSearch() {
        searching = !searching
        if (searching) {
            searchField.forceActiveFocus()
        } else {
            searchField.text = ""
            membersModel.query = ""
        }
    }

    function showDetails(userId, displayName, avatarUrl, rolePill) {
        const dialog = detailDialog.createObject(page, {
            displayName: displayName, avatarUrl: avatarUrl, rolePill: rolePill,
            email: membersModel.knownEmail(userId)
        })
        if (!dialog)
            return
        dialog.finished.connect(function () { dialog.destroy() })
        dialog.open()
    }

    function showCreateDialog() {
        const dialog = createDialog.createObject(page)
        if (!dialog)
            return
        dialog.finished.connect(function () { dialog.destroy() })
        dialog.open()
    }

    Component { id: detailDialog; MemberDetailDialog {} }
    Component { id: createDialog; CreateAccountDialog {} }

    Rectangle {
        id: bar
        objectName: "membersBar"
        width: parent.width
        height: 56
        color: AppTheme.bar
        Item {
            id: back
            visible: page.router !== null && page.router.canPop
            x: 8
            width: visible ? 40 : 0
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            AppIcon { anchors.centerIn: parent; name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
            MouseArea { anchors.fill: parent; onClicked: if (page.router) page.router.pop() }
            FocusableArea { anchors.fill: parent; radius: 20; name: "Quay lại"; onActivated: if (page.router) page.router.pop() }
        }
        AppText {
            visible: !page.searching
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Quản lý thành viên"
        }
        TextField {
            id: searchField
            objectName: "membersSearch"
            visible: page.searching
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: searchButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Tìm tên hoặc email…"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(16)
            background: Item {}
            onTextEdited: membersModel.query = text
            Keys.onEscapePressed: page.toggleSearch()
        }
        Item {
            id: searchButton
            objectName: "membersSearchToggle"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            AppIcon { anchors.centerIn: parent; name: page.searching ? "close" : "search"; size: 22; color: AppTheme.textPrimary }
            MouseArea { id: searchMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.toggleSearch() }
            FocusableArea { anchors.fill: parent; radius: 20; name: page.searching ? "Đóng tìm kiếm" : "Tìm kiếm"; onActivated: page.toggleSearch() }
            AppToolTip { visible: searchMouse.containsMouse; text: page.searching ? "Đóng tìm kiếm" : "Tìm kiếm" }
        }
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LoadingView {
            anchors.fill: parent
            visible: membersModel.state === MembersModel.Loading
        }
        ErrorView {
            objectName: "membersError"
            anchors.fill: parent
            visible: membersModel.state === MembersModel.Failed
            message: "Không tải được danh sách"
            onRetry: membersModel.reload()
        }
        AppText {
            objectName: "membersEmpty"
            anchors.centerIn: parent
            visible: membersModel.state === MembersModel.Ready && membersModel.count === 0
            color: AppTheme.textSecondary
            text: "Không tìm thấy thành viên nào"
        }
        ListView {
            id: list
            objectName: "membersList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            topMargin: 16
            bottomMargin: 96 // the floating button never covers the last row
            visible: membersModel.state === MembersModel.Ready && membersModel.count > 0
            clip: true
            model: membersModel
            ScrollBar.vertical: AppScrollBar {}
            // The card behind the rows.
            Rectangle {
                parent: list.contentItem
                z: -1
                y: 0
                width: list.width
                height: list.contentHeight
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
            }
            delegate: MemberRow {
                width: list.width
                viewerIsAdmin: membersModel.viewerIsAdmin
                onOpenDetails: page.showDetails(userId, displayName, avatarUrl, rolePill)
            }
        }
    }

    AppDialogButton {
        objectName: "membersCreate"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        text: "Tạo tài khoản"
        iconName: "account-plus"
        onClicked: page.showCreateDialog()
    }
}
