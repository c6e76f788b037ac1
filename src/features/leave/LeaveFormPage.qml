pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Leave

// "/leaves/new": a new leave request: its type, the dates (or one date and two times of day for an
// hourly type) with the day part of a single day, the approver, the reason and an optional handover
// person. "Gửi đơn" waits until everything needed is there and says what is missing.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "leaveFormPage"
    color: AppTheme.pageBackground

    LeaveFormState {
        id: form
        onToast: (message, failed) => {
            if (failed)
                ToastController.showAppError(message)
            else
                ToastController.showAppSuccess(message)
        }
        onSubmitted: if (page.router && page.router.canPop) page.router.pop()
    }

    // Opens a sheet from its file, started with `args`, and hands a given answer to `apply`.
    function openSheet(file, options, args, apply) {
        const content = Qt.createComponent(file)
        const sheet = Sheets.showAdaptiveSheet(page, content, options, function (answer) {
            if (answer !== undefined && answer !== null)
                apply(answer)
        })
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(...args)
    }
    function pickType() {
        openSheet("LeaveTypePickerSheet.qml", { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 },
                  [form.type], function (code) { form.setType(code) })
    }
    function pickApprover() {
        openSheet("LeavePeoplePickerSheet.qml", { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 460 },
                  [LeavePeopleSheetState.Approver, form.approverId], function (person) { form.setApprover(person) })
    }
    function pickHandover() {
        openSheet("LeavePeoplePickerSheet.qml", { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 },
                  [LeavePeopleSheetState.Handover, form.handoverId], function (person) { form.setHandover(person) })
    }
    function pickTime(isStart) {
        const content = Qt.createComponent("qrc:/Kestrovane/Widgets/picker/TimeOfDaySheet.qml")
        const sheet = Sheets.showAdaptiveSheet(page, content, { dialogMaxWidth: 340 }, function (value) {
            if (value && value.hour !== undefined) {
                if (isStart)
                    form.setStartTime(value.hour, value.minute)
                else
                    form.setEndTime(value.hour, value.minute)
            }
        })
        if (sheet && sheet.contentRoot) {
            const at = isStart ? form.startTimeValue() : form.endTimePickerValue()
            sheet.contentRoot.title = isStart ? "Từ giờ" : "Đến giờ"
            sheet.contentRoot.start(at.hour, at.minute)
        }
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        LeaveIconButton {
            id: back
            objectName: "pageBackButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            iconName: "arrow-left"
            tooltip: "Quay lại"
            onClicked: page.router.pop()
        }
        AppText {
            x: back.visible ? back.x + back.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Tạo đơn xin phép"
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height + 48
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width - 32, 640)
            x: (flick.width - width) / 2
            y: 16
            spacing: 8

            LeaveCaption { text: "Loại đơn" }
            LeaveFieldButton {
                objectName: "leaveFormType"
                width: parent.width
                iconName: form.typeIcon
                value: form.typeLabel
                onClicked: page.pickType()
            }

            LeaveCaption { text: "Thời gian" }
            LeaveFieldButton {
                objectName: "leaveFormDay"
                visible: form.hourly
                width: parent.width
                iconName: "calendar"
                value: form.startDateText
                placeholder: "Chọn ngày"
                onClicked: form.pickStartDate(page)
            }
            Row {
                visible: form.hourly
                width: parent.width
                spacing: 8
                LeaveFieldButton {
                    objectName: "leaveFormFromTime"
                    width: (parent.width - 8) / 2
                    iconName: "clock"
                    value: "Từ " + form.startTimeText
                    onClicked: page.pickTime(true)
                }
                LeaveFieldButton {
                    objectName: "leaveFormToTime"
                    width: (parent.width - 8) / 2
                    iconName: "clock"
                    value: "Đến " + form.endTimeText
                    error: form.timeInvalid
                    onClicked: page.pickTime(false)
                }
            }
            Row {
                visible: !form.hourly
                width: parent.width
                spacing: 8
                LeaveFieldButton {
                    objectName: "leaveFormStart"
                    width: (parent.width - 8) / 2
                    iconName: "calendar"
                    value: form.startDateText
                    placeholder: "Từ ngày"
                    onClicked: form.pickStartDate(page)
                }
                LeaveFieldButton {
                    objectName: "leaveFormEnd"
                    width: (parent.width - 8) / 2
                    iconName: "calendar"
                    value: form.endDateText
                    placeholder: "Đến ngày"
                    error: form.dateInvalid
                    onClicked: form.pickEndDate(page)
                }
            }
            LeaveErrorLine {
                objectName: "leaveFormRangeError"
                visible: form.timeInvalid || form.dateInvalid
                width: parent.width
                message: form.timeInvalid ? "Giờ kết thúc phải sau giờ bắt đầu." : "Ngày kết thúc phải bằng hoặc sau ngày bắt đầu."
            }
            Row {
                objectName: "leaveFormDayPart"
                visible: !form.hourly && form.singleDay
                spacing: 0
                Repeater {
                    model: [{ label: "Cả ngày", part: LeaveFormState.Full }, { label: "Sáng", part: LeaveFormState.Morning },
                            { label: "Chiều", part: LeaveFormState.Afternoon }]
                    delegate: AbstractButton {
                        id: segment
                        required property var modelData
                        required property int index
                        readonly property bool chosen: form.dayPart === modelData.part
                        objectName: "leaveFormDayPartOption"
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.label
                        implicitWidth: 96
                        implicitHeight: 36
                        text: modelData.label
                        onClicked: form.dayPart = modelData.part
                        contentItem: AppText {
                            text: segment.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: segment.chosen ? "white" : AppTheme.textPrimary
                            font.weight: segment.chosen ? Font.Bold : Font.Normal
                        }
                        background: Rectangle {
                            radius: 8
                            color: segment.chosen ? AppTheme.brand : AppTheme.surface
                            border.width: segment.visualFocus ? 2 : 1
                            border.color: segment.visualFocus ? AppTheme.textPrimary : AppTheme.border
                        }
                    }
                }
            }

            LeaveCaption { text: "Người duyệt" }
            LeaveFieldButton {
                objectName: "leaveFormApprover"
                width: parent.width
                iconName: "shield-check"
                value: form.approverName
                placeholder: "Chọn người trong Ban Giám Đốc"
                onClicked: page.pickApprover()
            }

            LeaveCaption { text: "Lý do" }
            TextArea {
                id: reason
                objectName: "leaveFormReason"
                width: parent.width
                height: Math.min(Math.max(implicitHeight, 64), 130)
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "Nhập lý do xin phép…"
                color: AppTheme.textPrimary
                placeholderTextColor: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                selectByMouse: true
                onTextChanged: form.reason = text
                background: Rectangle {
                    radius: 10
                    color: AppTheme.surface
                    border.color: reason.activeFocus ? AppTheme.brand : AppTheme.border
                }
            }

            LeaveCaption { text: "Bàn giao công việc (không bắt buộc)" }
            LeaveFieldButton {
                objectName: "leaveFormHandover"
                width: parent.width
                iconName: "account-plus"
                value: form.handoverName
                placeholder: "Chọn người nhận bàn giao"
                clearable: form.handoverName !== ""
                onClicked: page.pickHandover()
                onCleared: form.clearHandover()
            }

            Item { width: 1; height: 8 }
            AppDialogButton {
                objectName: "leaveFormSubmit"
                width: parent.width
                text: form.submitting ? "" : "Gửi đơn"
                enabled: form.canSubmit
                onClicked: form.submit()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: form.submitting
                    running: form.submitting
                }
            }
            AppText {
                objectName: "leaveFormHint"
                visible: !form.canSubmit && !form.submitting
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: form.hint
                color: form.timeInvalid || form.dateInvalid ? AppTheme.danger : AppTheme.textSecondary
            }
        }
    }
}
