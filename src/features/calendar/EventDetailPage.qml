pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// "/calendar/:id": one event with its time, repetition, category, place, creator, description,
// participants and skipped occurrences; its creator may edit it, skip or reopen single occurrences and
// cancel it while it is active.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "eventDetailPage"
    color: AppTheme.pageBackground

    EventDetailState {
        id: detail
        eventId: page.routeArgs && page.routeArgs.id ? String(page.routeArgs.id) : ""
        onFinished: (message, failed, leave) => {
            if (failed)
                ToastController.showAppError(message)
            else
                ToastController.showAppSuccess(message)
            if (leave && page.router && page.router.canPop)
                page.router.pop()
        }
    }

    function manageOccurrences() {
        const content = Qt.createComponent("ManageOccurrencesSheet.qml")
        const sheet = Sheets.showAdaptiveSheet(page, content,
            { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 600 },
            function (changes) {
                if (changes)
                    detail.askChanges(changes)
            })
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(detail.eventValue())
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        CalendarActionButton {
            id: back
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            round: true
            iconName: "arrow-left"
            tooltip: "Quay lại"
            onClicked: page.router.pop()
        }
        AppText {
            x: back.visible ? back.x + back.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Chi tiết lịch"
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: detail.status === EventDetailState.Loading
        visible: running
    }
    AppText {
        objectName: "eventDetailMessage"
        anchors.centerIn: parent
        visible: detail.status === EventDetailState.Failed || detail.status === EventDetailState.Missing
        text: detail.status === EventDetailState.Failed ? "Không tải được sự kiện." : "Không tìm thấy sự kiện."
        color: AppTheme.textSecondary
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: detail.status === EventDetailState.Loaded
        contentHeight: content.height + 32
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width - 32, page.wide ? 720 : flick.width)
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            Row {
                width: parent.width
                spacing: 10
                Rectangle { width: 5; height: titleText.height; radius: 2; color: detail.color }
                AppText {
                    id: titleText
                    objectName: "eventDetailTitle"
                    width: parent.width - 15
                    text: detail.title
                    wrapMode: Text.Wrap
                    role: AppTheme.headlineSmall
                    font.weight: Font.ExtraBold
                }
            }
            Rectangle {
                objectName: "eventCancelledBanner"
                visible: detail.cancelled
                width: parent.width
                height: visible ? 44 : 0
                radius: 10
                color: AppTokens.errorBannerFill
                border.color: AppTokens.errorBannerBorder
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: "Sự kiện này đã bị huỷ."
                    color: AppTokens.errorBannerText
                    font.weight: Font.Bold
                }
            }
            Repeater {
                model: detail.rows
                delegate: Row {
                    id: infoRow
                    required property var modelData
                    objectName: "eventDetailRow"
                    width: content.width
                    spacing: 12
                    AppIcon { name: infoRow.modelData.icon; size: 20; color: AppTheme.textSecondary }
                    Column {
                        width: parent.width - 32
                        AppText { text: infoRow.modelData.label; role: AppTheme.labelSmall; color: AppTheme.textSecondary }
                        TextEdit {
                            width: parent.width
                            text: infoRow.modelData.value
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            color: AppTheme.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.bodyLarge.size
                        }
                    }
                }
            }
            AppText {
                objectName: "participantsHeading"
                text: detail.participantsHeading
                role: AppTheme.labelMedium
                font.weight: Font.Bold
                color: AppTheme.textSecondary
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: detail.participants
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        objectName: "participantChip"
                        width: chipRow.implicitWidth + 16
                        height: 34
                        radius: 17
                        color: AppTheme.surfaceContainerHigh
                        Row {
                            id: chipRow
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            UserAvatar { radius: 13; imageUrl: chip.modelData.avatarUrl; displayName: chip.modelData.avatarName }
                            AppText { anchors.verticalCenter: parent.verticalCenter; text: chip.modelData.name }
                        }
                    }
                }
            }
            AppText {
                visible: detail.skippedDays.length > 0
                text: "Buổi đã bỏ"
                role: AppTheme.labelMedium
                font.weight: Font.Bold
                color: AppTheme.textSecondary
            }
            Flow {
                visible: detail.skippedDays.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: detail.skippedDays
                    delegate: Rectangle {
                        id: skipChip
                        required property string modelData
                        objectName: "skippedChip"
                        width: skipRow.implicitWidth + 20
                        height: 30
                        radius: 15
                        color: AppTheme.alpha(AppTheme.danger, 0.12)
                        Row {
                            id: skipRow
                            anchors.centerIn: parent
                            spacing: 4
                            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "calendar-remove"; size: 16; color: AppTheme.danger }
                            AppText { anchors.verticalCenter: parent.verticalCenter; text: skipChip.modelData; color: AppTheme.danger }
                        }
                    }
                }
            }
            Column {
                visible: detail.showActions
                width: parent.width
                spacing: 8
                CalendarActionButton {
                    objectName: "eventEdit"
                    width: parent.width
                    filled: true
                    iconName: "pencil"
                    text: "Sửa lịch"
                    onClicked: if (page.router) page.router.push("/calendar/" + detail.eventId + "/edit")
                }
                CalendarActionButton {
                    objectName: "eventManage"
                    visible: detail.repeating
                    width: parent.width
                    outlined: true
                    tint: AppTokens.warning
                    text: "Bỏ / mở lại từng buổi"
                    enabled: !detail.busy
                    onClicked: page.manageOccurrences()
                }
                CalendarActionButton {
                    objectName: "eventCancel"
                    width: parent.width
                    outlined: true
                    tint: AppTheme.danger
                    iconName: "delete"
                    text: detail.cancelLabel
                    enabled: !detail.busy
                    onClicked: detail.askCancel()
                }
            }
        }
    }
}
