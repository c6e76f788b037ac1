import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// The settings hub ("/settings" on wide windows, "/settings/all" from "Khác"): the profile card, the
// "Tuỳ chọn" rows (theme, text size, notifications, update history, assistant, and the
// administrators' rows), sign-out and the version line.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property SettingsHub hub: hubWatch.value

    objectName: "settingsPage"
    color: AppTheme.pageBackground

    SettingsHubWatch { id: hubWatch }

    function pickTheme() {
        if (!hub)
            return
        const sheet = Sheets.showAdaptiveSheet(page, themeChooser, { showDragHandle: true, dialogMaxWidth: 320 },
            function (value) {
                if (typeof value === "string" && page.hub)
                    page.hub.setThemeMode(value)
            })
        if (sheet && sheet.contentRoot)
            (sheet.contentRoot as ThemeChooser).current = hub.themeMode
    }

    function pickTextScale() {
        if (!hub)
            return
        const sheet = Sheets.showAdaptiveSheet(page, textScaleSheet, { showDragHandle: true },
            function (value) {
                if (typeof value === "number" && page.hub)
                    page.hub.applyScaleStep(value)
            })
        if (sheet && sheet.contentRoot) {
            const body = sheet.contentRoot as TextScaleSheet
            body.hub = hub
            body.index = hub.scaleIndex
        }
    }

    function confirmSignOut() {
        DialogController.showAppConfirm("Đăng xuất", "Bạn có chắc muốn đăng xuất?", "Đăng xuất", {},
                                        function (confirmed) { if (confirmed && page.hub) page.hub.signOut() })
    }

    function push(location) { if (router) router.push(location) }

    Component { id: themeChooser; ThemeChooser {} }
    Component { id: textScaleSheet; TextScaleSheet {} }

    PageBar {
        id: bar
        visible: !page.wide
        width: parent.width
        height: visible ? 56 : 0
        title: "Cài đặt"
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

            SettingsProfileCard {
                objectName: "settingsProfileCard"
                visible: page.hub !== null
                hub: page.hub
                onActivated: page.push("/settings/profile")
            }

            SectionLabel { text: "Tuỳ chọn" }
            SettingsCard {
                SettingsTile {
                    objectName: "settingsTheme"
                    icon: "moon"
                    accent: AppTokens.info
                    title: "Giao diện"
                    value: page.hub ? page.hub.themeLabel : ""
                    onActivated: page.pickTheme()
                }
                SettingsTile {
                    objectName: "settingsTextScale"
                    divider: true
                    icon: "format-size"
                    accent: AppTokens.warning
                    title: "Cỡ chữ"
                    value: page.hub ? page.hub.scaleLabel : ""
                    onActivated: page.pickTextScale()
                }
                SettingsTile {
                    objectName: "settingsNotifications"
                    divider: true
                    icon: "bell"
                    accent: AppTheme.danger
                    title: "Thông báo"
                    dot: page.hub !== null && page.hub.notificationsBlocked
                    onActivated: page.push("/settings/notifications")
                }
                SettingsTile {
                    objectName: "settingsWhatsNew"
                    divider: true
                    icon: "sparkles"
                    accent: AppTheme.brand
                    title: "Lịch sử cập nhật"
                    dot: page.hub !== null && page.hub.updateAvailable
                    onActivated: page.push("/whats-new")
                }
                SettingsTile {
                    objectName: "settingsAssistant"
                    divider: true
                    icon: "chip"
                    accent: AppTokens.info
                    title: "Trợ lý AI"
                    onActivated: page.push("/assistant/cai-dat")
                }
                SettingsTile {
                    objectName: "settingsMembers"
                    visible: page.hub !== null && page.hub.isAdmin
                    height: visible ? 56 : 0
                    divider: true
                    icon: "group"
                    accent: AppTheme.brand
                    title: "Quản lý thành viên"
                    onActivated: page.push("/settings/members")
                }
                SettingsTile {
                    objectName: "settingsAdmin"
                    visible: page.hub !== null && page.hub.isAdmin
                    height: visible ? 56 : 0
                    divider: true
                    icon: "shield-check"
                    accent: AppTokens.warning
                    title: "Quản trị"
                    onActivated: if (page.router) page.router.go("/admin")
                }
            }

            SectionLabel { text: "Tài khoản" }
            SettingsCard {
                SettingsTile {
                    objectName: "settingsSignOut"
                    icon: "logout"
                    accent: AppTheme.danger
                    destructive: true
                    title: "Đăng xuất"
                    onActivated: page.confirmSignOut()
                }
            }

            VersionFooter {
                objectName: "versionFooter"
                text: page.hub ? page.hub.versionText : ""
                onOpen: page.push("/settings/network-debug")
            }
        }
    }
}
