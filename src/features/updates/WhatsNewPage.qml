pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Updates

// "Lịch sử cập nhật": every published release, newest first, with its notes; the installed one is marked
// "Đang dùng" and the newest (when it is not the installed one) "Mới nhất".
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    objectName: "whatsNewPage"
    color: AppTheme.pageBackground

    WhatsNewWatch { id: whatsNewWatch }
    readonly property WhatsNewState state: whatsNewWatch.value
    readonly property bool wide: Kit.isWideLayout(Window.width)

    // On narrow windows the page has its own bar; wide windows frame it with the top bar's back action.
    Rectangle {
        id: bar
        objectName: "pageBar"
        visible: !page.wide
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? 56 : 0
        color: AppTheme.bar
        Item {
            id: backButton
            objectName: "pageBackButton"
            visible: page.router !== null && page.router.canPop
            x: 8
            width: visible ? 40 : 0
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            AppIcon { anchors.centerIn: parent; name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.router.pop() }
            FocusableArea {
                anchors.fill: parent
                radius: 20
                name: "Quay lại"
                onActivated: page.router.pop()
            }
        }
        AppText {
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: AppTheme.scaled(20)
            font.weight: Font.ExtraBold
            text: "Lịch sử cập nhật"
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "whatsNewLoading"
            anchors.centerIn: parent
            visible: page.state === null || page.state.status === WhatsNewState.Loading
            running: visible
        }

        Column {
            objectName: "whatsNewError"
            anchors.centerIn: parent
            visible: page.state !== null && page.state.status === WhatsNewState.Failed
            spacing: 16
            padding: 32
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "alert"; size: 48; color: AppTheme.textFaint }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.textSecondary
                text: "Không tải được thông tin cập nhật.\nVui lòng thử lại."
            }
            AppDialogButton {
                objectName: "whatsNewRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "cancel"
                text: "Thử lại"
                onClicked: page.state.retry()
            }
        }

        Column {
            objectName: "whatsNewEmpty"
            anchors.centerIn: parent
            visible: page.state !== null && page.state.status === WhatsNewState.Ready && page.state.empty
            spacing: 12
            padding: 32
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "sparkles"; size: 44; color: AppTheme.textFaint }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                color: AppTheme.textSecondary
                text: "Chưa có thông tin cập nhật."
            }
        }

        ListView {
            id: list
            objectName: "whatsNewList"
            anchors.fill: parent
            visible: page.state !== null && page.state.status === WhatsNewState.Ready && !page.state.empty
            model: page.state !== null ? page.state.releases : null
            clip: true
            spacing: 12
            topMargin: 16
            bottomMargin: 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            readonly property real columnWidth: Math.min(640, width - 32)

            delegate: Item {
                id: row
                required property int index
                required property string versionName
                required property string date
                required property string title
                required property var bullets
                required property bool installed
                required property bool latest

                width: list.width
                height: (index === 0 ? header.height + 16 : 0) + versionCard.height

                Column {
                    id: header
                    visible: row.index === 0
                    x: Math.round((row.width - width) / 2)
                    width: list.columnWidth
                    height: visible ? implicitHeight : 0
                    spacing: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64; height: 64; radius: 32
                        color: AppTheme.alpha(AppTheme.brand, 0.12)
                        AppIcon { anchors.centerIn: parent; name: "sparkles"; size: 32; color: AppTheme.brand }
                    }
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        role: AppTheme.headlineSmall
                        font.weight: Font.ExtraBold
                        text: "Lịch sử cập nhật"
                    }
                    AppText {
                        objectName: "installedVersionLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.textSecondary
                        text: "Bạn đang dùng phiên bản " + (page.state !== null ? page.state.installedVersion : "")
                    }
                }

                VersionCard {
                    id: versionCard
                    x: Math.round((row.width - width) / 2)
                    y: row.index === 0 ? header.height + 16 : 0
                    width: list.columnWidth
                    versionName: row.versionName
                    date: row.date
                    title: row.title
                    bullets: row.bullets
                    installed: row.installed
                    latest: row.latest
                }
            }
        }
    }
}
