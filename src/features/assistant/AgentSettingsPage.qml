pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Assistant

// "/assistant/cai-dat", "Cấu hình trợ lý AI": the agent on this machine (switches, working folder,
// sign-in, the phone link with its QR code) and the manual connection to a bridge elsewhere.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property AgentSettingsPageModel settings: settingsModel

    objectName: "agentSettingsPage"
    color: AppTheme.pageBackground

    AgentSettingsPageModel {
        id: settingsModel
        onSnackRequested: text => snack.show(text)
    }

    function confirmReset() {
        DialogController.showAppConfirm("Đổi mã",
            "Link hiện tại sẽ bị THU HỒI: điện thoại đã quét QR cũ sẽ không vào được nữa và phải quét lại mã MỚI. Dùng khi mất điện thoại hoặc nghi lộ link. Tiếp tục?",
            "Đổi mã kết nối?", { destructive: true, icon: "alert" },
            function (confirmed) { if (confirmed) settingsModel.resetFixedLink() })
    }

    FolderDialog {
        id: folderPicker
        title: "Chọn thư mục làm việc cho Claude"
        acceptLabel: "Chọn"
        rejectLabel: "Huỷ"
        onAccepted: settingsModel.chooseWorkingDir(selectedFolder)
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        z: 2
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
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Cấu hình trợ lý AI"
            textFormat: Text.PlainText
        }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(720, scroller.width - 32)
            x: Math.round((scroller.width - width) / 2)
            y: 16
            spacing: 16

            // The agent on this machine.
            Rectangle {
                objectName: "agentLocalSection"
                width: parent.width
                height: local.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border

                Column {
                    id: local
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6

                    AgentSettingRow {
                        width: parent.width
                        icon: "monitor"
                        title: "Agent trên máy này"
                        subtitle: "Chạy Claude ngay trên máy, kết nối nội bộ (127.0.0.1) — không mở cổng, không cần dán link."
                        AppSwitch {
                            objectName: "agentEnabledSwitch"
                            checked: settingsModel.enabled
                            enabled: !settingsModel.busy
                            Accessible.name: "Agent trên máy này"
                            onToggled: settingsModel.setEnabled(checked)
                        }
                    }
                    AgentSettingRow {
                        width: parent.width
                        icon: "folder"
                        title: "Thư mục làm việc"
                        subtitle: settingsModel.workingDirText
                        subtitleLines: 2
                        AppDialogButton {
                            objectName: "agentFolderButton"
                            kind: "cancel"
                            text: settingsModel.hasWorkingDir ? "Đổi" : "Chọn"
                            enabled: !settingsModel.busy && !settingsModel.wholeMachine
                            onClicked: folderPicker.open()
                        }
                    }
                    AgentSettingRow {
                        width: parent.width
                        icon: "alert"
                        title: "Toàn máy (không giới hạn thư mục)"
                        subtitle: "Dùng cả máy làm phạm vi, khỏi chọn thư mục. ⚠ Agent chạy lệnh/sửa file bất kỳ KHÔNG hỏi — chỉ bật nếu tin."
                        AppSwitch {
                            objectName: "agentWholeMachineSwitch"
                            checked: settingsModel.wholeMachine
                            enabled: !settingsModel.busy
                            Accessible.name: "Toàn máy (không giới hạn thư mục)"
                            onToggled: settingsModel.setWholeMachine(checked)
                        }
                    }
                    AgentSettingRow {
                        width: parent.width
                        icon: "restart"
                        objectName: "agentAutoStartRow"
                        title: "Tự bật khi mở app"
                        // The program has no start-with-the-system setting of its own to point to.
                        subtitle: "Mở Kestrovane là agent tự chạy, khỏi vào đây bật tay."
                        AppSwitch {
                            objectName: "agentAutoStartSwitch"
                            checked: settingsModel.autoStart
                            enabled: !settingsModel.busy
                            Accessible.name: "Tự bật khi mở app"
                            onToggled: settingsModel.setAutoStart(checked)
                        }
                    }

                    // The agent's sign-in.
                    Row {
                        visible: settingsModel.authView === AgentSettingsView.Checking
                                 || settingsModel.authView === AgentSettingsView.PreparingLogin
                        spacing: 8
                        BusyIndicator { width: 18; height: 18; running: parent.visible }
                        AppText {
                            objectName: "agentAuthWaiting"
                            text: settingsModel.authView === AgentSettingsView.Checking ? "Đang kiểm tra đăng nhập Claude…" : "Đang chuẩn bị đăng nhập…"
                            textFormat: Text.PlainText
                        }
                    }
                    Column {
                        visible: settingsModel.authView === AgentSettingsView.NeedsLogin
                        width: parent.width
                        spacing: 8
                        AgentBanner {
                            objectName: "agentNeedsLogin"
                            width: parent.width
                            tone: AgentBanner.Failure
                            icon: "no-entry"
                            text: "Chưa đăng nhập Claude trên máy này."
                        }
                        AppDialogButton {
                            objectName: "agentLogin"
                            text: "Đăng nhập Claude"
                            onClicked: settingsModel.login()
                        }
                    }
                    AgentBanner {
                        objectName: "agentProgramMissing"
                        visible: settingsModel.authView === AgentSettingsView.ProgramMissing
                        width: parent.width
                        tone: AgentBanner.Failure
                        icon: "no-entry"
                        text: settingsModel.programMissingText
                    }
                    AgentBanner {
                        objectName: "agentLoggedIn"
                        visible: settingsModel.authView === AgentSettingsView.LoggedIn
                        width: parent.width
                        tone: AgentBanner.Success
                        text: settingsModel.authText
                    }
                    AgentBanner {
                        visible: settingsModel.authView === AgentSettingsView.WaitingForBrowser
                        width: parent.width
                        tone: AgentBanner.Waiting
                        icon: "open-in-new"
                        text: "Đang chờ bạn bấm \"Authorize\" trên trình duyệt…\nNếu trình duyệt chưa tự mở, bấm \"Mở link\" bên dưới."
                    }
                    Row {
                        visible: settingsModel.authView === AgentSettingsView.WaitingForBrowser
                        spacing: 8
                        AppDialogButton { kind: "cancel"; text: "Mở link"; onClicked: settingsModel.openUrl(settingsModel.loginUrl) }
                        AppDialogButton { kind: "cancel"; text: "Chép"; onClicked: settingsModel.copyLoginUrl() }
                        AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: settingsModel.cancelLogin() }
                    }

                    Row {
                        visible: settingsModel.running || settingsModel.busy
                        spacing: 8
                        Rectangle {
                            width: 8
                            height: 8
                            radius: 4
                            anchors.verticalCenter: parent.verticalCenter
                            color: settingsModel.running ? AppTheme.brand : AppTokens.warning
                        }
                        AppText {
                            objectName: "agentRunState"
                            text: settingsModel.running ? "Agent đang chạy — mở tab \"Trợ lý AI\" để trò chuyện." : "Đang xử lý…"
                            textFormat: Text.PlainText
                        }
                    }
                    AgentBanner {
                        visible: settingsModel.error !== ""
                        width: parent.width
                        text: settingsModel.error
                    }

                    // The phone link, while the agent runs.
                    Column {
                        objectName: "agentRemoteBlock"
                        visible: settingsModel.running
                        width: parent.width
                        spacing: 8
                        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                        AgentSettingRow {
                            width: parent.width
                            icon: "link"
                            title: "Cho điện thoại dùng (tạo link từ xa)"
                            subtitle: "Mở một link công khai (cloudflared) để điện thoại — kể cả ngoài mạng LAN — dùng được agent này. Ưu tiên LINK CỐ ĐỊNH (quét QR một lần dùng mãi); không cấp được thì tạm dùng link đổi mỗi lần."
                            subtitleLines: 5
                            AppSwitch {
                                objectName: "agentRemoteSwitch"
                                checked: settingsModel.remoteEnabled
                                enabled: !settingsModel.remoteBusy
                                Accessible.name: "Cho điện thoại dùng (tạo link từ xa)"
                                onToggled: settingsModel.setRemoteEnabled(checked)
                            }
                        }
                        AgentBanner {
                            visible: settingsModel.remoteEnabled && !settingsModel.hasCloudflared
                            width: parent.width
                            text: "Máy chưa có cloudflared — cần cài một lần để tạo link."
                        }
                        AppDialogButton {
                            visible: settingsModel.remoteEnabled && !settingsModel.hasCloudflared
                            text: "Cài cloudflared"
                            enabled: !settingsModel.remoteBusy
                            onClicked: settingsModel.installCloudflared()
                        }
                        Row {
                            visible: settingsModel.remoteBusy
                            spacing: 8
                            BusyIndicator { width: 18; height: 18; running: parent.visible }
                            AppText { text: "Đang tạo link…"; textFormat: Text.PlainText }
                        }
                        AgentBanner {
                            visible: settingsModel.remoteError !== ""
                            width: parent.width
                            text: settingsModel.remoteError
                        }
                        Column {
                            visible: settingsModel.phoneLink !== ""
                            width: parent.width
                            spacing: 10
                            AgentBanner {
                                objectName: "agentLinkKind"
                                width: parent.width
                                tone: settingsModel.fixedLink ? AgentBanner.Success : AgentBanner.Waiting
                                icon: settingsModel.fixedLink ? "shield-check" : "clock"
                                text: settingsModel.fixedLink ? "Link CỐ ĐỊNH — quét một lần, dùng mãi" : "Link TẠM — đổi mỗi lần bật"
                            }
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 236
                                height: 236
                                radius: 12
                                color: AppTokens.loginCard
                                Image {
                                    objectName: "agentQr"
                                    anchors.centerIn: parent
                                    width: 220
                                    height: 220
                                    sourceSize.width: 220
                                    sourceSize.height: 220
                                    cache: false
                                    source: settingsModel.phoneLink !== "" ? "image://kvagentqr/" + encodeURIComponent(settingsModel.phoneLink) : ""
                                }
                            }
                            Row {
                                width: parent.width
                                spacing: 8
                                TextEdit {
                                    objectName: "agentPhoneLink"
                                    width: parent.width - copyButton.width - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    readOnly: true
                                    selectByMouse: true
                                    textFormat: TextEdit.PlainText
                                    wrapMode: TextEdit.NoWrap
                                    clip: true
                                    text: settingsModel.phoneLink
                                    color: AppTheme.textPrimary
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.scaled(13)
                                }
                                AppDialogButton {
                                    id: copyButton
                                    objectName: "agentCopyLink"
                                    kind: "cancel"
                                    text: "Copy"
                                    onClicked: settingsModel.copyPhoneLink()
                                }
                            }
                            AppText {
                                width: parent.width
                                wrapMode: Text.Wrap
                                role: AppTheme.bodySmall
                                color: AppTheme.textSecondary
                                textFormat: Text.PlainText
                                text: settingsModel.fixedLink
                                      ? "Trên điện thoại mở Trợ lý AI → Cấu hình → \"Quét QR để kết nối\" rồi quét mã này. Đây là LINK CỐ ĐỊNH: quét MỘT LẦN, tắt/bật máy bao nhiêu lần cũng dùng được, khỏi quét lại."
                                      : "Trên điện thoại mở Trợ lý AI → Cấu hình → \"Quét QR để kết nối\" rồi quét mã này (hoặc dán link ở Cài đặt → Dán link kết nối). ⚠ Đây là link TẠM: đổi mỗi lần bật, lần sau phải quét lại."
                            }
                            AppDialogButton {
                                objectName: "agentResetLink"
                                visible: settingsModel.fixedLink
                                kind: "cancel"
                                textColor: AppTheme.danger
                                text: "Đổi mã kết nối (thu hồi link cũ)"
                                onClicked: page.confirmReset()
                            }
                        }
                    }
                }
            }

            // The manual connection, folded when the page opens.
            Rectangle {
                objectName: "agentManualSection"
                width: parent.width
                height: manualHeader.height + (manualOpen.open ? manual.implicitHeight + 16 : 0) + 16
                radius: AppTheme.cardRadius
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border
                clip: true

                Item {
                    id: manualOpen
                    property bool open: false
                }
                Item {
                    id: manualHeader
                    x: 16
                    y: 8
                    width: parent.width - 32
                    height: headerTexts.implicitHeight + 16
                    Column {
                        id: headerTexts
                        y: 8
                        width: parent.width - 40
                        AppText { text: "Kết nối thủ công (nâng cao)"; textFormat: Text.PlainText; font.weight: Font.DemiBold }
                        AppText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "Nối tới một agent chạy ở máy khác qua URL + token."
                            textFormat: Text.PlainText
                            role: AppTheme.bodySmall
                            color: AppTheme.textSecondary
                        }
                    }
                    AppIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: manualOpen.open ? "chevron-up" : "chevron-down"
                        size: 22
                        color: AppTheme.textSecondary
                    }
                    MouseArea { anchors.fill: parent; onClicked: manualOpen.open = !manualOpen.open }
                    FocusableArea {
                        objectName: "agentManualToggle"
                        anchors.fill: parent
                        name: "Kết nối thủ công (nâng cao)"
                        onActivated: manualOpen.open = !manualOpen.open
                    }
                }
                AgentManualForm {
                    id: manual
                    visible: manualOpen.open
                    x: 16
                    anchors.top: manualHeader.bottom
                    anchors.topMargin: 8
                    width: parent.width - 32
                    settings: settingsModel
                }
            }
        }
    }

    // The page's snack bar, 4 s per message.
    Rectangle {
        id: snack
        objectName: "agentSettingsSnack"
        property string message
        function show(text) {
            message = text
            snackTimer.restart()
        }
        visible: snackTimer.running
        z: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, parent.width - 32)
        height: snackText.implicitHeight + 24
        radius: AppTheme.snackRadius
        color: AppTokens.snackBackground
        Timer { id: snackTimer; interval: 4000 }
        AppText {
            id: snackText
            objectName: "agentSettingsSnackText"
            x: 16
            y: 12
            width: parent.width - 32
            wrapMode: Text.Wrap
            color: AppTokens.snackText
            text: snack.message
            textFormat: Text.PlainText
        }
    }
}
