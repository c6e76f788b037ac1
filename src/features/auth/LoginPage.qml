pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// The sign-in screen shown while nobody is signed in. The form's state and the sign-in live in
// LoginForm ("loginFormProvider"); the saved accounts come from "savedAccountsProvider". A successful
// sign-in changes the authentication state and the root view replaces this page.
Item {
    id: page

    objectName: "loginPage"

    readonly property LoginForm form: formWatch.value

    LoginFormWatch { id: formWatch }
    readonly property SavedAccountsNotifier savedAccounts: savedAccountsWatch.value
    SavedAccountsWatch { id: savedAccountsWatch }
    readonly property bool hasSavedAccounts: savedAccounts !== null && savedAccounts.count > 0
    readonly property bool busy: form !== null && form.busy
    readonly property string errorText: form !== null ? form.errorText : ""

    // Typing starts in the identifier field.
    Component.onCompleted: identifierField.input.forceActiveFocus()

    function submit() {
        if (page.form)
            page.form.submit()
    }

    function showSavedAccountsMenu() {
        const overlay = T.Overlay.overlay
        if (!overlay || identifierField.width <= 0 || !identifierField.visible)
            return
        savedMenu.open()
    }

    function forgetAccount(userId, displayName, avatarUrl) {
        const dialog = forgetDialogComponent.createObject(page, {
            displayName: displayName,
            avatarUrl: avatarUrl
        })
        dialog.finished.connect(function (result) {
            if (result === true && page.form)
                page.form.forgetAccount(userId)
            dialog.destroy()
        })
        dialog.open()
    }

    LoginBackground {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 64)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        // Soft shadow under the card.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                x: card.x - (index + 1) * 3
                y: card.y - (index + 1) * 3 + 10
                width: card.width + (index + 1) * 6
                height: card.height + (index + 1) * 6
                radius: card.radius + (index + 1) * 3
                color: Qt.rgba(0, 0, 0, 0.07 - index * 0.015)
                opacity: card.opacity
            }
        }

        Rectangle {
            id: card
            objectName: "loginCard"
            width: Math.min(400, scroller.width - 32)
            height: formColumn.implicitHeight + 72
            x: Math.round((scroller.width - width) / 2)
            y: Math.round(Math.max(32, (scroller.height - height) / 2))
            radius: 24
            color: AppTokens.loginCard
            border.width: AppTheme.dark ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.06)

            NumberAnimation on opacity {
                from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic; running: true
            }

            ColumnLayout {
                id: formColumn
                anchors { left: parent.left; right: parent.right; top: parent.top
                          leftMargin: 32; rightMargin: 32; topMargin: 36 }
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 68
                    implicitHeight: 68
                    radius: 20
                    color: AppTheme.brand
                    AuthIcon { anchors.centerIn: parent; name: "forum"; size: 34; color: "white" }
                }

                AppText {
                    objectName: "productName"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    role: AppTheme.headlineSmall
                    font.weight: Font.Bold
                    color: AppTheme.textPrimary
                    text: "Kestrovane"
                }

                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    role: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Nền tảng giao tiếp nội bộ cho đội nhóm"
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    Layout.bottomMargin: 24
                    implicitHeight: 1
                    color: AppTheme.divider
                }

                AppText {
                    role: AppTheme.titleLarge
                    font.weight: Font.Bold
                    color: AppTheme.textPrimary
                    text: "Đăng nhập"
                }
                AppText {
                    Layout.topMargin: 4
                    Layout.bottomMargin: 20
                    role: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    text: "Nhập thông tin để tiếp tục"
                }

                LoginField {
                    id: identifierField
                    objectName: "identifierField"
                    Layout.fillWidth: true
                    iconName: "account"
                    placeholder: "Tên đăng nhập hoặc email"
                    text: page.form ? page.form.identifier : ""
                    onEdited: (value) => { if (page.form) page.form.identifier = value }
                    onTouched: if (page.form) page.form.touched()
                    onAccepted: passwordField.input.forceActiveFocus()

                    ToolButton {
                        id: savedAccountsButton
                        objectName: "savedAccountsButton"
                        visible: page.hasSavedAccounts
                        implicitWidth: 38
                        implicitHeight: 38
                        hoverEnabled: true
                        AppToolTip {
                            visible: savedAccountsButton.hovered
                            text: "Tài khoản đã lưu"
                            delay: 400
                        }
                        contentItem: AuthIcon { name: "chevron-down"; size: 22; color: AppTheme.textSecondary }
                        background: Rectangle {
                            radius: 19
                            color: savedAccountsButton.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"
                        }
                        onClicked: page.showSavedAccountsMenu()
                    }
                }

                LoginField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    iconName: "lock"
                    placeholder: "Mật khẩu"
                    masked: !(page.form && page.form.passwordVisible)
                    text: page.form ? page.form.password : ""
                    onEdited: (value) => { if (page.form) page.form.password = value }
                    onTouched: if (page.form) page.form.touched()
                    onAccepted: page.submit()

                    ToolButton {
                        id: visibilityButton
                        objectName: "passwordVisibilityButton"
                        implicitWidth: 38
                        implicitHeight: 38
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        contentItem: AuthIcon {
                            name: page.form && page.form.passwordVisible ? "eye-off" : "eye"
                            size: 20
                            color: AppTheme.textSecondary
                        }
                        background: Rectangle {
                            radius: 19
                            color: visibilityButton.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.07) : "transparent"
                        }
                        onClicked: if (page.form) page.form.togglePasswordVisible()
                    }
                }

                // Remember row: a tap anywhere on it toggles the value.
                Item {
                    objectName: "rememberRow"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    implicitHeight: 36

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (page.form) page.form.remember = !page.form.remember
                    }
                    RowLayout {
                        anchors.fill: parent
                        spacing: 8
                        CheckBox {
                            id: rememberBox
                            objectName: "rememberBox"
                            padding: 0
                            checked: page.form ? page.form.remember : true
                            onToggled: if (page.form) page.form.remember = checked
                            Accessible.name: "Ghi nhớ đăng nhập trên máy này"
                            Rectangle {
                                objectName: "rememberFocusRing"
                                anchors.fill: parent
                                anchors.margins: -3
                                radius: 6
                                color: "transparent"
                                border.width: 2
                                border.color: AppTheme.brand
                                visible: rememberBox.visualFocus
                            }
                            indicator: Rectangle {
                                implicitWidth: 20
                                implicitHeight: 20
                                x: rememberBox.leftPadding
                                y: (rememberBox.height - height) / 2
                                radius: 6
                                color: rememberBox.checked ? AppTheme.brand : "transparent"
                                border.width: rememberBox.checked ? 0 : 1.5
                                border.color: AppTheme.dark ? AppTheme.outline : AppTheme.border
                                AuthIcon {
                                    anchors.centerIn: parent
                                    visible: rememberBox.checked
                                    name: "check"
                                    size: 16
                                    color: "white"
                                }
                            }
                        }
                        AppText {
                            Layout.fillWidth: true
                            role: AppTheme.bodyMedium
                            color: AppTheme.textPrimary
                            text: "Ghi nhớ đăng nhập trên máy này"
                        }
                    }
                }

                // Error box: opens and closes over 200 ms.
                Item {
                    id: errorSlot
                    Layout.fillWidth: true
                    implicitHeight: page.errorText !== "" ? errorBox.implicitHeight + 12 : 0
                    clip: true
                    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

                    Rectangle {
                        id: errorBox
                        objectName: "errorBox"
                        visible: page.errorText !== ""
                        y: 12
                        width: parent.width
                        implicitHeight: errorRow.implicitHeight + 20
                        radius: 12
                        color: AppTokens.errorBannerFill
                        border.width: 1
                        border.color: AppTokens.errorBannerBorder
                        RowLayout {
                            id: errorRow
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                                      leftMargin: 12; rightMargin: 12 }
                            spacing: 10
                            AuthIcon {
                                Layout.alignment: Qt.AlignTop
                                name: "alert"
                                size: 20
                                color: AppTokens.errorBannerIcon
                            }
                            AppText {
                                objectName: "errorText"
                                Layout.fillWidth: true
                                role: AppTheme.bodyMedium
                                color: AppTokens.errorBannerText
                                wrapMode: Text.Wrap
                                text: page.errorText
                            }
                        }
                    }
                }

                Button {
                    id: signInButton
                    objectName: "signInButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    implicitHeight: 48
                    enabled: !page.busy
                    hoverEnabled: true
                    scale: down ? 0.985 : 1
                    Behavior on scale { NumberAnimation { duration: 120 } }
                    text: "Đăng nhập"
                    onClicked: page.submit()
                    Keys.onReturnPressed: page.submit()
                    Keys.onEnterPressed: page.submit()

                    Rectangle {
                        objectName: "signInFocusRing"
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: 15
                        color: "transparent"
                        border.width: 2
                        border.color: AppTheme.brand
                        visible: signInButton.visualFocus
                    }

                    contentItem: Item {
                        AppText {
                            anchors.centerIn: parent
                            visible: !page.busy
                            role: AppTheme.labelLarge
                            font.pixelSize: AppTheme.scaled(16)
                            font.weight: Font.Bold
                            color: "white"
                            text: signInButton.text
                        }
                        Canvas {
                            objectName: "signInProgress"
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            visible: page.busy
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.lineWidth = 2.5
                                ctx.lineCap = "round"
                                ctx.strokeStyle = "white"
                                ctx.beginPath()
                                ctx.arc(11, 11, 8.5, 0, Math.PI * 1.5)
                                ctx.stroke()
                            }
                            RotationAnimator on rotation {
                                from: 0; to: 360; duration: 900; loops: Animation.Infinite
                                running: page.busy && signInButton.visible
                            }
                        }
                    }
                    background: Rectangle {
                        radius: 14
                        color: !signInButton.enabled ? AppTokens.disabledButton
                             : signInButton.down ? Qt.darker(AppTheme.brand, 1.15)
                             : signInButton.hovered ? Qt.lighter(AppTheme.brand, 1.06) : AppTheme.brand
                    }
                }

                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Liên hệ admin để được cấp tài khoản"
                }
            }
        }
    }

    // The saved accounts, 4 px under the identifier field and exactly as wide.
    Popup {
        id: savedMenu
        objectName: "savedAccountsMenu"
        parent: T.Overlay.overlay
        readonly property point anchorPoint: identifierField.mapToItem(parent, 0, identifierField.height + 4)
        x: anchorPoint.x
        y: anchorPoint.y
        width: identifierField.width
        padding: 0
        topPadding: 6
        bottomPadding: 6
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        onAboutToShow: {
            const p = identifierField.mapToItem(parent, 0, identifierField.height + 4)
            x = p.x
            y = p.y
        }

        background: Rectangle {
            radius: 14
            color: AppTheme.menuSurface
            border.width: 1
            border.color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : AppTheme.border
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.margins: -2
                radius: parent.radius + 2
                color: Qt.rgba(0, 0, 0, 0.10)
            }
        }

        // The popup's content item holds the list, which fills it.
        ListView {
            anchors.fill: parent
            implicitHeight: contentHeight
            interactive: contentHeight > height
            clip: true
            model: page.savedAccounts
            delegate: SavedAccountRow {
                id: accountRow
                width: ListView.view.width
                onClicked: {
                    savedMenu.close()
                    if (page.form)
                        page.form.pickAccount(accountRow.userId)
                    passwordField.input.forceActiveFocus() // Enter now signs in
                }
                onForgetRequested: {
                    savedMenu.close()
                    page.forgetAccount(accountRow.userId, accountRow.shownName, accountRow.avatarUrl)
                }
            }
        }
    }

    Component {
        id: forgetDialogComponent
        ForgetAccountDialog {}
    }
}
