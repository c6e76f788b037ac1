import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// "Hồ sơ của tôi": the avatar (tap to change), name, role, e-mail and login name; the login name and
// avatar rows; and the account deletion, confirmed by typing "XÓA".
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property ProfilePageModel pageState: profileState

    objectName: "profilePage"
    color: AppTheme.pageBackground

    ProfilePageModel { id: profileState }

    function changeAvatar() {
        if (profileState.busy)
            return
        const sheet = Sheets.showAdaptiveSheet(page, avatarChoice, { showDragHandle: true, dialogMaxWidth: 340 },
            function (value) {
                if (typeof value === "string")
                    profileState.chooseAvatarSource(value)
            })
        if (sheet && sheet.contentRoot)
            (sheet.contentRoot as AvatarChoice).hasAvatar = profileState.hasAvatar
    }

    function showUsernameDialog() {
        profileState.resetUsernameForm()
        const dialog = usernameDialog.createObject(page, { pageState: profileState, current: profileState.username })
        if (!dialog)
            return
        dialog.finished.connect(function () { dialog.destroy() })
        dialog.open()
    }

    function confirmAndDelete() {
        if (profileState.deleting)
            return
        const dialog = deleteDialog.createObject(page, { pageState: profileState })
        if (!dialog)
            return
        dialog.finished.connect(function (result) {
            dialog.destroy()
            if (result === true)
                profileState.deleteAccount()
        })
        dialog.open()
    }

    Component { id: avatarChoice; AvatarChoice {} }
    Component { id: usernameDialog; UsernameDialog {} }
    Component { id: deleteDialog; DeleteAccountDialog {} }

    PageBar {
        id: bar
        width: parent.width
        title: "Hồ sơ của tôi"
        router: page.router
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            x: Math.max(16, (flick.width - width) / 2)
            y: 16
            width: Math.min(640, flick.width - 32)
            spacing: 12

            Rectangle {
                width: parent.width
                height: header.implicitHeight + 40
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                Column {
                    id: header
                    y: 20
                    width: parent.width
                    spacing: 8

                    Item {
                        id: avatarGroup
                        objectName: "profileAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 100
                        height: 100
                        Rectangle {
                            anchors.fill: parent
                            radius: 50
                            color: AppTheme.surface
                            border.width: 4
                            border.color: AppTokens.brandTint
                        }
                        // Under the avatar: a tap anywhere on the group changes it, except on a picture
                        // (which opens the picture itself).
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.changeAvatar()
                        }
                        UserAvatar {
                            anchors.centerIn: parent
                            visible: !profileState.busy || !profileState.hasPreview
                            radius: 46
                            imageUrl: profileState.avatarUrl
                            displayName: profileState.avatarName
                            tapAction: profileState.hasAvatar ? null : function () { page.changeAvatar() }
                        }
                        CircleImage {
                            anchors.centerIn: parent
                            visible: profileState.busy && profileState.hasPreview
                            width: 92
                            height: 92
                            source: profileState.preview
                        }
                        Rectangle {
                            objectName: "profileAvatarBusy"
                            anchors.centerIn: parent
                            visible: profileState.busy
                            width: 92
                            height: 92
                            radius: 46
                            color: AppTokens.modalBarrier
                            BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: parent.visible }
                        }
                        Rectangle {
                            objectName: "profileCameraBadge"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 2
                            width: 30
                            height: 30
                            radius: 15
                            color: AppTheme.brand
                            border.width: 2
                            border.color: AppTheme.surface
                            AppIcon { anchors.centerIn: parent; name: "camera"; size: 16; color: AppTheme.onBrand }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.changeAvatar() }
                        }
                        FocusableArea {
                            anchors.fill: parent
                            radius: 50
                            name: "Đổi ảnh đại diện"
                            onActivated: page.changeAvatar()
                        }
                    }
                    AppText {
                        objectName: "profileName"
                        width: parent.width - 32
                        x: 16
                        horizontalAlignment: Text.AlignHCenter
                        role: AppTheme.headlineSmall
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        text: profileState.displayName
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: roleText.implicitWidth + 16
                        height: 22
                        radius: 11
                        color: AppTokens.brandTint
                        AppText {
                            id: roleText
                            objectName: "profileRole"
                            anchors.centerIn: parent
                            role: AppTheme.labelSmall
                            color: AppTheme.brand
                            font.weight: Font.DemiBold
                            text: profileState.roleLabel
                        }
                    }
                    AppText {
                        objectName: "profileEmail"
                        visible: text !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        color: AppTheme.textSecondary
                        text: profileState.email
                    }
                    AppText {
                        objectName: "profileUsername"
                        visible: profileState.username !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        color: AppTheme.textSecondary
                        text: "@" + profileState.username
                    }
                }
            }

            SettingsCard {
                SettingsTile {
                    objectName: "profileUsernameTile"
                    icon: "at"
                    accent: AppTokens.info
                    title: "Tên đăng nhập"
                    subtitle: profileState.username !== "" ? "@" + profileState.username : "Chưa đặt — chạm để tạo tên ngắn gọn thay email"
                    onActivated: page.showUsernameDialog()
                }
                SettingsTile {
                    objectName: "profileAvatarTile"
                    divider: true
                    icon: "camera"
                    accent: AppTheme.brand
                    title: "Đổi ảnh đại diện"
                    onActivated: page.changeAvatar()
                }
            }

            SettingsCard {
                SettingsTile {
                    objectName: "profileDeleteTile"
                    icon: "delete"
                    accent: AppTheme.danger
                    destructive: true
                    title: "Xoá tài khoản"
                    onActivated: page.confirmAndDelete()
                }
            }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: "Xoá vĩnh viễn tài khoản và thông tin cá nhân của bạn. Thao tác này không thể hoàn tác."
            }
        }
    }

    // While the account is being deleted: every tap and scroll stops here.
    Rectangle {
        objectName: "deletingOverlay"
        visible: profileState.deleting
        anchors.fill: flick
        color: AppTokens.modalBarrier
        MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true; onWheel: (wheel) => wheel.accepted = true }
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }
}
