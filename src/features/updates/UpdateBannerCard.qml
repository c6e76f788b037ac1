import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Updates

// The update card: an icon tile, the title and the step the update is at, a thin progress bar while
// downloading, and the actions of the step at the right.
Rectangle {
    id: card

    property DesktopUpdateNotifier notifier
    readonly property int phase: notifier !== null ? notifier.phase : DesktopUpdateNotifier.Hidden
    readonly property bool failed: phase === DesktopUpdateNotifier.Failed
    readonly property color accent: failed ? AppTheme.error : AppTheme.brand

    objectName: "updateBannerCard"
    implicitHeight: Math.max(row.implicitHeight, actions.implicitHeight) + 24
    height: implicitHeight
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: card.accent

    Item {
        id: row
        anchors.left: parent.left
        anchors.right: actions.left
        anchors.top: parent.top
        anchors.margins: 12
        anchors.rightMargin: 8
        implicitHeight: Math.max(tile.height, texts.implicitHeight)

        Rectangle {
            id: tile
            width: 40
            height: 40
            radius: 12
            color: AppTheme.alpha(card.accent, 0.12)
            Rectangle {
                anchors.centerIn: parent
                visible: !card.failed
                width: 24; height: 24; radius: 12
                color: "transparent"
                border.width: 2
                border.color: card.accent
            }
            AppIcon {
                anchors.centerIn: parent
                name: card.failed ? "alert" : "arrow-up"
                size: card.failed ? 24 : 16
                color: card.accent
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            spacing: 2
            AppText {
                objectName: "updateTitle"
                width: parent.width
                role: AppTheme.titleSmall
                font.weight: Font.Bold
                elide: Text.ElideRight
                text: card.notifier !== null ? card.notifier.title : ""
            }
            AppText {
                objectName: "updateSubtitle"
                width: parent.width
                wrapMode: Text.Wrap
                color: AppTheme.textSecondary
                text: card.notifier !== null ? card.notifier.subtitle : ""
            }
            Item { width: 1; height: 4; visible: bar.visible }
            ProgressBar {
                id: bar
                objectName: "updateProgress"
                visible: card.phase === DesktopUpdateNotifier.Downloading
                width: parent.width
                height: 4
                indeterminate: card.notifier !== null && !card.notifier.hasProgress
                value: card.notifier !== null ? card.notifier.progress : 0
                background: Rectangle { radius: 2; color: AppTheme.alpha(AppTheme.brand, 0.15) }
                contentItem: Item {
                    Rectangle {
                        height: parent.height
                        radius: 2
                        color: AppTheme.brand
                        width: bar.indeterminate ? parent.width * 0.3 : parent.width * bar.visualPosition
                        x: bar.indeterminate ? slide.offset * (parent.width * 0.7) : 0
                    }
                }
                QtObject {
                    id: slide
                    property real offset: 0
                    property NumberAnimation run: NumberAnimation {
                        target: slide; property: "offset"; from: 0; to: 1; duration: 900
                        loops: Animation.Infinite; running: bar.visible && bar.indeterminate
                    }
                }
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        AppDialogButton {
            objectName: "updateManualButton"
            visible: card.failed
            kind: "cancel"
            text: "Tải thủ công"
            onClicked: card.notifier.openManualDownload()
        }
        AppDialogButton {
            objectName: "updateLaterButton"
            visible: card.phase === DesktopUpdateNotifier.Downloading || card.phase === DesktopUpdateNotifier.Ready
                     || card.phase === DesktopUpdateNotifier.Manual
            kind: "cancel"
            text: "Để sau"
            onClicked: card.notifier.dismiss()
        }
        AppDialogButton {
            objectName: "updateInstallButton"
            visible: card.phase === DesktopUpdateNotifier.Ready
            text: "Cài ngay"
            onClicked: card.notifier.installNow()
        }
        AppDialogButton {
            objectName: "updateDownloadButton"
            visible: card.phase === DesktopUpdateNotifier.Manual
            text: "Tải về"
            onClicked: card.notifier.openManualDownload()
        }
        AppDialogButton {
            objectName: "updateRetryButton"
            visible: card.failed
            text: "Thử lại"
            onClicked: card.notifier.retry()
        }
        BusyIndicator {
            objectName: "updateInstalling"
            visible: card.phase === DesktopUpdateNotifier.Installing
            running: visible
            width: 24
            height: 24
        }
        Item {
            objectName: "updateCloseButton"
            visible: card.failed
            width: 40
            height: 40
            AppIcon { anchors.centerIn: parent; name: "close"; size: 20; color: AppTheme.textSecondary }
            MouseArea {
                id: closeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.notifier.dismiss()
            }
            FocusableArea {
                anchors.fill: parent
                radius: 20
                name: "Đóng"
                onActivated: card.notifier.dismiss()
            }
            AppToolTip { text: "Đóng"; visible: closeMouse.containsMouse }
        }
    }
}
