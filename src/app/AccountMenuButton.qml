import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// The account pill of the top bar (avatar, last word of the name, chevron) and its menu: a header with
// the name and e-mail, "Hồ sơ", "Cài đặt" and "Đăng xuất" (after a confirmation).
Item {
    id: account

    objectName: "accountMenuButton"
    property AppRouter router
    readonly property ShellState shellState: shellStateWatch.value
    ShellStateWatch { id: shellStateWatch }
    readonly property AuthController auth: authWatch.value
    AuthControllerWatch { id: authWatch }
    readonly property string displayName: shellState !== null ? shellState.displayName : "Đang tải…"
    readonly property string email: shellState !== null ? shellState.email : ""
    readonly property string avatarUrl: shellState !== null ? shellState.avatarUrl : ""

    implicitWidth: pill.width
    implicitHeight: pill.height

    function choose(value) {
        menu.close()
        if (value === "profile") {
            if (router) router.push("/settings/profile")
        } else if (value === "settings") {
            if (router) router.go("/settings")
        } else if (value === "logout") {
            DialogController.showAppConfirm("Đăng xuất", "Bạn có chắc muốn đăng xuất?", "Đăng xuất", {},
                                             function (confirmed) {
                                                 if (confirmed && account.auth)
                                                     account.auth.requestSignOut()
                                             })
        }
    }

    Rectangle {
        id: pill
        width: pillRow.implicitWidth + 24
        height: pillRow.implicitHeight + 16
        radius: 20
        color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.05) : AppTheme.alpha(AppTheme.brand, 0.05)
        border.width: 1
        border.color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.10) : AppTheme.alpha(AppTheme.brand, 0.10)

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 0
            UserAvatar {
                anchors.verticalCenter: parent.verticalCenter
                radius: 14
                imageUrl: account.avatarUrl
                displayName: account.displayName
                tapAction: function () { menu.open() }
            }
            Item { width: 8; height: 1 }
            AppText {
                objectName: "accountShortName"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: AppTheme.scaled(13)
                font.weight: Font.DemiBold
                text: Frame.lastWord(account.displayName)
            }
            Item { width: 4; height: 1 }
            FrameIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron-down"
                size: 14
                color: AppTheme.onSurfaceVariant
            }
        }
        MouseArea {
            id: pillMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.opened ? menu.close() : menu.open()
        }
        FocusableArea {
            objectName: "accountKeyArea"
            anchors.fill: parent
            radius: 20
            name: "Tài khoản " + account.displayName
            onActivated: menu.opened ? menu.close() : menu.open()
        }
        AppToolTip {
            visible: pillMouse.containsMouse && !menu.opened
            text: account.displayName
        }
    }

    // The menu takes the keyboard (Tab walks its entries, Escape closes it) and gives it back.
    readonly property FocusReturn menuFocusBack: FocusReturn { popup: menu }

    Popup {
        id: menu
        objectName: "accountMenu"
        x: account.width - width
        y: account.height + 8
        width: 240
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 14
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.alpha(AppTheme.outlineVariant, AppTheme.dark ? 0.4 : 0.6)
            PopupShadow {
                z: -1
                anchors.fill: parent
                radius: 14
            }
        }

        // Built at the first open, not with the top bar: a loader fills the popup's content item, and
        // the column the loader.
        property bool built: false
        onAboutToShow: built = true
        Loader {
            anchors.fill: parent
            active: menu.built
            sourceComponent: Column {
                Item {
                    width: parent.width
                    height: Math.max(48, header.implicitHeight + 28)
                    Row {
                        id: header
                        x: 16
                        y: 16
                        spacing: 12
                        UserAvatar {
                            radius: 20
                            imageUrl: account.avatarUrl
                            displayName: account.displayName
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 240 - 32 - 40 - 12
                            AppText {
                                objectName: "menuDisplayName"
                                width: parent.width
                                font.pixelSize: AppTheme.scaled(15)
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                text: account.displayName
                            }
                            Item { width: 1; height: 2; visible: account.email !== "" }
                            AppText {
                                objectName: "menuEmail"
                                visible: account.email !== ""
                                width: parent.width
                                font.pixelSize: AppTheme.scaled(12)
                                color: AppTheme.onSurfaceVariant
                                elide: Text.ElideRight
                                text: account.email
                            }
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.outlineVariant, 0.5) }
                MenuRow {
                    width: parent.width
                    value: "profile"; icon: "account-outline"; label: "Hồ sơ"
                    onChosen: (value) => account.choose(value)
                }
                MenuRow {
                    width: parent.width
                    value: "settings"; icon: "cog-outline"; label: "Cài đặt"
                    onChosen: (value) => account.choose(value)
                }
                Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.outlineVariant, 0.5) }
                MenuRow {
                    width: parent.width
                    value: "logout"; icon: "logout"; label: "Đăng xuất"
                    tint: AppTheme.error
                    onChosen: (value) => account.choose(value)
                }
            }
        }
    }

    // One entry of the menu: icon and label in its tint; a click chooses its value.
    component MenuRow: Item {
        id: menuRow
        property string value
        property string icon
        property string label
        property color tint: AppTheme.textPrimary
        signal chosen(string value)

        objectName: "menu_" + value
        height: 44
        Rectangle {
            anchors.fill: parent
            color: rowMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
        }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            FrameIcon { name: menuRow.icon; size: 20; color: menuRow.tint; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: AppTheme.scaled(14)
                font.weight: Font.Medium
                color: menuRow.tint
                text: menuRow.label
            }
        }
        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: menuRow.chosen(menuRow.value)
        }
        FocusableArea {
            anchors.fill: parent
            radius: 6
            name: menuRow.label
            onActivated: menuRow.chosen(menuRow.value)
        }
    }
}
