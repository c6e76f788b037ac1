pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar
import Kestrovane.Duty

// "/duty-roster/:id": one duty roster with its cadence, manager and weekday rotation. Its manager
// reviews recent duty days, restores cancelled days, edits it, cancels days or the whole roster; a
// member of the rotation asks for a swap; whoever may see the report opens it.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "dutyRosterDetailPage"
    color: AppTheme.pageBackground

    DutyRosterDetailState {
        id: detail
        rosterId: page.routeArgs && page.routeArgs.id ? String(page.routeArgs.id) : ""
        onFinished: (message, failed, leave) => {
            if (failed)
                ToastController.showAppError(message)
            else
                ToastController.showAppSuccess(message)
            if (leave && page.router && page.router.canPop)
                page.router.pop()
        }
        onCancelRangeChosen: (from, to) => page.openReasonSheet(from, to)
    }

    function openSwap() {
        const content = Qt.createComponent("DutySwapRequestSheet.qml")
        const sheet = Sheets.showAdaptiveSheet(page, content,
            { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 }, null)
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(detail.rosterId, detail.noDay())
    }
    function openReasonSheet(from, to) {
        const content = Qt.createComponent("DutyManagerCancelSheet.qml")
        const sheet = Sheets.showAdaptiveSheet(page, content,
            { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 420 }, null)
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(detail.rosterId, from, to)
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        CalendarActionButton {
            id: back
            objectName: "pageBackButton"
            focusPolicy: Qt.TabFocus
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
            text: "Chi tiết lịch trực"
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: detail.status === DutyRosterDetailState.Loading
        visible: running
    }
    AppText {
        objectName: "dutyDetailMessage"
        anchors.centerIn: parent
        visible: detail.status === DutyRosterDetailState.Failed || detail.status === DutyRosterDetailState.Missing
        text: detail.status === DutyRosterDetailState.Failed ? "Không tải được lịch trực." : "Không tìm thấy lịch trực."
        color: AppTheme.textSecondary
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: detail.status === DutyRosterDetailState.Loaded
        contentHeight: content.height + 32
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width - 32, page.wide ? 720 : flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            Row {
                width: parent.width
                spacing: 10
                Rectangle { width: 5; height: titleText.height; radius: 2; color: CalendarKit.accent }
                AppText {
                    id: titleText
                    objectName: "dutyDetailTitle"
                    width: parent.width - 15
                    text: detail.title
                    wrapMode: Text.Wrap
                    role: AppTheme.headlineSmall
                    font.weight: Font.ExtraBold
                }
            }
            Rectangle {
                objectName: "dutyCancelledBanner"
                visible: !detail.active
                width: parent.width
                height: visible ? 44 : 0
                radius: 10
                color: AppTokens.errorBannerFill
                border.color: AppTokens.errorBannerBorder
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    AppIcon { name: "no-entry"; size: 20; color: AppTokens.errorBannerText }
                    AppText { text: "Lịch trực này đã bị huỷ."; color: AppTokens.errorBannerText; font.weight: Font.Bold }
                }
            }
            Repeater {
                model: detail.infoRows
                delegate: Row {
                    id: infoRow
                    required property var modelData
                    objectName: "dutyDetailRow"
                    width: content.width
                    spacing: 12
                    AppIcon { name: infoRow.modelData.icon; size: 20; color: AppTheme.textSecondary }
                    Column {
                        width: parent.width - 32
                        AppText { text: infoRow.modelData.label; role: AppTheme.labelSmall; color: AppTheme.textSecondary }
                        TextEdit {
                            objectName: "dutyDetailValue"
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

            EventFormCaption { text: "Lịch trực theo thứ" }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: detail.chips
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        objectName: "dutyWeekdayChip"
                        property string text: modelData.label
                        width: chipRow.implicitWidth + 16
                        height: 36
                        radius: 18
                        color: modelData.today ? AppTheme.alpha(CalendarKit.accent, 0.12) : AppTheme.surfaceContainerHigh
                        border.color: modelData.today ? CalendarKit.accent : AppTheme.divider
                        border.width: modelData.today ? 2 : 1
                        Row {
                            id: chipRow
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            UserAvatar {
                                radius: 13
                                imageUrl: chip.modelData.avatarUrl
                                displayName: chip.modelData.name
                                icon: chip.modelData.assigned ? "" : "person"
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.label
                                color: chip.modelData.today ? CalendarKit.accent : AppTheme.textPrimary
                                font.weight: chip.modelData.today ? Font.Bold : Font.Normal
                            }
                        }
                    }
                }
            }

            EventFormCaption { visible: detail.reviews.length > 0; text: "Duyệt hoàn thành" }
            Repeater {
                model: detail.reviews
                delegate: Rectangle {
                    id: reviewRow
                    required property var modelData
                    objectName: "dutyReviewRow"
                    width: content.width
                    height: reviewColumn.height + 20
                    radius: 12
                    color: AppTheme.surfaceContainerLow
                    Column {
                        id: reviewColumn
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 8
                        Row {
                            spacing: 10
                            UserAvatar { radius: 16; imageUrl: reviewRow.modelData.avatarUrl; displayName: reviewRow.modelData.name }
                            Column {
                                AppText { text: reviewRow.modelData.name; font.weight: Font.Bold; color: AppTheme.textPrimary }
                                AppText { objectName: "dutyReviewSubtitle"; text: reviewRow.modelData.subtitle; role: AppTheme.labelSmall; color: AppTheme.textSecondary }
                            }
                        }
                        Row {
                            spacing: 8
                            CalendarActionButton {
                                objectName: "dutyReviewDone"
                                width: (reviewColumn.width - 8) / 2
                                filled: true
                                iconName: "check"
                                text: "Hoàn thành"
                                onClicked: detail.review(reviewRow.modelData.id, true)
                            }
                            CalendarActionButton {
                                objectName: "dutyReviewMissed"
                                width: (reviewColumn.width - 8) / 2
                                outlined: true
                                tint: AppTheme.danger
                                iconName: "close"
                                text: "Chưa hoàn thành"
                                onClicked: detail.review(reviewRow.modelData.id, false)
                            }
                        }
                    }
                }
            }

            EventFormCaption { visible: detail.cancelledDays.length > 0; text: "Đã huỷ sắp tới" }
            Repeater {
                model: detail.cancelledDays
                delegate: Item {
                    id: cancelledRow
                    required property var modelData
                    objectName: "dutyCancelledRow"
                    width: content.width
                    height: 40
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        AppIcon { name: "no-entry"; size: 20; color: AppTheme.danger }
                        AppText { objectName: "dutyCancelledDay"; text: cancelledRow.modelData.text }
                    }
                    CalendarActionButton {
                        objectName: "dutyRestore"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Khôi phục"
                        onClicked: detail.restoreDay(cancelledRow.modelData.date)
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                CalendarActionButton {
                    objectName: "dutySwap"
                    visible: detail.showSwap
                    width: parent.width
                    outlined: true
                    iconName: "sync"
                    text: "Xin đổi ca"
                    onClicked: page.openSwap()
                }
                CalendarActionButton {
                    objectName: "dutyEdit"
                    visible: detail.showEdit
                    width: parent.width
                    filled: true
                    iconName: "pencil"
                    text: "Sửa lịch trực"
                    onClicked: if (page.router) page.router.push("/duty-roster/" + detail.rosterId + "/edit")
                }
                CalendarActionButton {
                    objectName: "dutyCancelDays"
                    visible: detail.showCancelDays
                    width: parent.width
                    outlined: true
                    tint: AppTheme.danger
                    iconName: "no-entry"
                    text: "Huỷ buổi trực (nghỉ lễ/công tác)"
                    onClicked: detail.pickCancelRange(page)
                }
                CalendarActionButton {
                    objectName: "dutyReport"
                    visible: detail.showReport
                    width: parent.width
                    outlined: true
                    tint: AppTokens.warning
                    iconName: "poll"
                    text: "Xem báo cáo"
                    onClicked: if (page.router) page.router.push("/duty-roster/" + detail.rosterId + "/report")
                }
                CalendarActionButton {
                    objectName: "dutyCancelRoster"
                    visible: detail.showCancelRoster
                    width: parent.width
                    outlined: true
                    tint: AppTheme.danger
                    iconName: "delete"
                    text: "Huỷ lịch trực"
                    onClicked: detail.askCancelRoster()
                }
            }
        }
    }
}
