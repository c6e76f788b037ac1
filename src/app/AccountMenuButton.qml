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

        // The content is built at the first open, not with the top bar: a loader fills the popup's
        // content item, and the content the loader.
        property bool built: false
        onAboutToShow: {
            if (built)
                return
            built = true
            contentLoader.setSource("AccountMenuPanel.qml", { account: account })
        }
        Loader {
            id: contentLoader
            anchors.fill: parent
        }
    }
}
