pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar
import Kestrovane.Duty

// "/calendar/new", "/calendar/:id/edit" and "/duty-roster/:id/edit": the one form that creates and
// edits calendar events and the duty roster. The type selector switches between the event's fields
// (all day, times, repetition, participants) and the roster's (weekday rotation, start day and
// reminder time); both keep their values while the other is shown.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "eventFormPage"
    color: AppTheme.pageBackground

    EventFormState {
        id: form
        eventId: page.routeArgs && page.routeArgs.mode === "editEvent" ? String(page.routeArgs.id) : ""
        rosterId: page.routeArgs && page.routeArgs.mode === "editDutyRoster" ? String(page.routeArgs.id) : ""
        draft: page.routeExtra
        onToast: (message, failed) => {
            if (failed)
                ToastController.showAppError(message)
            else
                ToastController.showAppSuccess(message)
        }
        onSaved: if (page.router && page.router.canPop) page.router.pop()
    }

    // Opens a picker sheet (its content file, started with `args`) and hands a given answer to `apply`.
    function openPicker(file, options, args, apply) {
        const content = Qt.createComponent(file)
        const sheet = Sheets.showAdaptiveSheet(page, content, options, function (answer) {
            if (answer !== undefined && answer !== null)
                apply(answer)
        })
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(...args)
    }
    function pickRecurrence() {
        openPicker("qrc:/Kestrovane/Calendar/RecurrencePickerSheet.qml",
                   { isScrollControlled: true, useSafeArea: true, showDragHandle: true },
                   [form.recurrenceValue(), form.recurrenceAnchor()], function (rule) { form.setRecurrence(rule) })
    }
    function pickMembers() {
        openPicker("qrc:/Kestrovane/Calendar/ParticipantsPickerSheet.qml",
                   { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 },
                   [form.membersValue()], function (people) { form.setMembers(people) })
    }
    function pickRotation() {
        openPicker("DutyRotationPickerSheet.qml",
                   { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 },
                   [form.assignmentsValue()], function (assignments) { form.setAssignments(assignments) })
    }
    function pickCadence() {
        openPicker("DutyCadencePickerSheet.qml", { isScrollControlled: true, useSafeArea: true, showDragHandle: true },
                   [form.cadenceValue()], function (cadence) { form.setCadence(cadence) })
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
            objectName: "eventFormTitle"
            x: back.visible ? back.x + back.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: form.pageTitle
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: form.status === EventFormState.Loading
        visible: running
    }
    AppText {
        objectName: "eventFormMessage"
        anchors.centerIn: parent
        visible: form.statusText !== ""
        text: form.statusText
        color: AppTheme.textSecondary
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: form.status === EventFormState.Ready
        contentHeight: content.height + 48
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width - 32, page.wide ? 720 : flick.width)
            x: (flick.width - width) / 2
            y: 16
            spacing: 8

            EventFormCaption { text: "Tiêu đề" }
            TextField {
                id: titleField
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                objectName: "eventFormTitleField"
                width: parent.width
                text: form.title
                placeholderText: "Vd: Họp giao ban tuần"
                color: AppTheme.textPrimary
                placeholderTextColor: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                selectByMouse: true
                onTextChanged: form.setTitle(text)
                background: Rectangle {
                    radius: 12
                    color: AppTheme.surfaceContainerLow
                    border.width: titleField.activeFocus ? 2 : 1
                    border.color: titleField.activeFocus ? AppTheme.brand : AppTheme.border
                }
            }

            EventFormCaption { text: "Loại việc" }
            EventFormTypePicker { width: parent.width; formState: form }

            // The event's section.
            Column {
                visible: !form.isDuty
                width: parent.width
                spacing: 8

                Item {
                    width: parent.width
                    height: 44
                    AppText { anchors.verticalCenter: parent.verticalCenter; text: "Cả ngày"; font.weight: Font.DemiBold }
                    AppSwitch {
                        objectName: "eventFormAllDay"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: form.allDay
                        Accessible.name: "Cả ngày"
                        onToggled: form.allDay = checked
                    }
                }
                EventFormCaption { text: "Thời gian" }
                Row {
                    width: parent.width
                    spacing: 8
                    EventFormFieldButton {
                        id: startButton
                        objectName: "eventFormStart"
                        width: (parent.width - 8) / 2
                        iconName: "clock"
                        text: form.startText
                        muted: form.startMuted
                        onClicked: form.pickStart(startButton)
                    }
                    EventFormFieldButton {
                        id: endButton
                        objectName: "eventFormEnd"
                        width: (parent.width - 8) / 2
                        iconName: "clock"
                        text: form.endText
                        muted: form.endMuted
                        error: form.timeInvalid
                        onClicked: form.pickEnd(endButton)
                    }
                }
                Row {
                    objectName: "eventFormTimeError"
                    visible: form.timeInvalid
                    spacing: 6
                    AppIcon { name: "error"; size: 18; color: AppTheme.danger }
                    AppText { text: "Giờ kết thúc phải sau giờ bắt đầu."; color: AppTheme.danger }
                }
                EventFormCaption { text: "Lặp lại" }
                EventFormFieldButton {
                    objectName: "eventFormRecurrence"
                    width: parent.width
                    iconName: "sync"
                    text: form.recurrenceText
                    muted: form.recurrenceMuted
                    onClicked: page.pickRecurrence()
                }
                EventFormCaption { text: "Người tham gia" }
                EventFormFieldButton {
                    objectName: "eventFormMembers"
                    width: parent.width
                    iconName: "group"
                    text: form.membersText
                    muted: form.members.length === 0
                    onClicked: page.pickMembers()
                }
                Flow {
                    visible: form.members.length > 0
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: form.members
                        delegate: Rectangle {
                            id: memberChip
                            required property var modelData
                            objectName: "eventFormMemberChip"
                            width: memberRow.implicitWidth + 12
                            height: 34
                            radius: 17
                            color: AppTheme.surfaceContainerHigh
                            Row {
                                id: memberRow
                                x: 4
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                UserAvatar {
                                    radius: 13
                                    imageUrl: memberChip.modelData.avatarUrl
                                    displayName: memberChip.modelData.name
                                }
                                AppText { anchors.verticalCenter: parent.verticalCenter; text: memberChip.modelData.name }
                                CalendarActionButton {
                                    objectName: "eventFormMemberRemove"
                                    anchors.verticalCenter: parent.verticalCenter
                                    round: true
                                    iconName: "close"
                                    tooltip: "Bỏ " + memberChip.modelData.name
                                    implicitWidth: 26
                                    implicitHeight: 26
                                    onClicked: form.removeMember(memberChip.modelData.id)
                                }
                            }
                        }
                    }
                }
            }

            // The duty roster's section.
            Column {
                visible: form.isDuty
                width: parent.width
                spacing: 8

                EventFormCaption { text: "Lịch trực theo thứ" }
                EventFormFieldButton {
                    objectName: "eventFormRotation"
                    width: parent.width
                    iconName: "calendar-sync"
                    text: form.dutyText
                    muted: form.dutyText === "Chưa gán thứ nào"
                    onClicked: page.pickRotation()
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: form.dutyChips
                        delegate: AbstractButton {
                            id: dutyChip
                            required property var modelData
                            objectName: "eventFormDutyChip"
                            focusPolicy: Qt.StrongFocus
                            hoverEnabled: true
                            text: modelData.label + modelData.name
                            Accessible.name: text
                            implicitHeight: 34
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            leftPadding: 6
                            rightPadding: 14
                            Keys.onReturnPressed: dutyChip.clicked()
                            Keys.onEnterPressed: dutyChip.clicked()
                            onClicked: page.pickRotation()
                            contentItem: Row {
                                spacing: 6
                                UserAvatar {
                                    visible: dutyChip.modelData.assigned
                                    radius: 12
                                    imageUrl: dutyChip.modelData.avatarUrl
                                    displayName: dutyChip.modelData.name
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: dutyChip.modelData.label
                                    font.weight: Font.DemiBold
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: dutyChip.modelData.name
                                    color: dutyChip.modelData.assigned ? AppTheme.textPrimary : AppTheme.textSecondary
                                }
                            }
                            background: Rectangle {
                                radius: 17
                                color: dutyChip.modelData.assigned ? AppTheme.alpha(AppTheme.brand, 0.1) : AppTheme.surfaceContainerHigh
                                border.width: dutyChip.visualFocus ? 2 : 0
                                border.color: AppTheme.brand
                            }
                        }
                    }
                }
                EventFormCaption { text: "Ngày bắt đầu · giờ nhắc" }
                EventFormFieldButton {
                    objectName: "eventFormCadence"
                    width: parent.width
                    iconName: "bell"
                    text: form.cadenceText
                    onClicked: page.pickCadence()
                }
            }

            EventFormCaption { text: "Địa điểm (không bắt buộc)" }
            TextField {
                id: locationField
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                objectName: "eventFormLocation"
                width: parent.width
                text: form.location
                placeholderText: "Vd: Phòng họp A, hoặc link Meet"
                color: AppTheme.textPrimary
                placeholderTextColor: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                selectByMouse: true
                onTextChanged: form.setLocation(text)
                background: Rectangle {
                    radius: 12
                    color: AppTheme.surfaceContainerLow
                    border.width: locationField.activeFocus ? 2 : 1
                    border.color: locationField.activeFocus ? AppTheme.brand : AppTheme.border
                }
            }
            EventFormCaption { text: "Mô tả (không bắt buộc)" }
            TextArea {
                id: descriptionField
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                objectName: "eventFormDescription"
                width: parent.width
                height: Math.max(2, Math.min(5, lineCount)) * 22 + topPadding + bottomPadding
                text: form.description
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                selectByMouse: true
                onTextChanged: form.setDescription(text)
                background: Rectangle {
                    radius: 12
                    color: AppTheme.surfaceContainerLow
                    border.width: descriptionField.activeFocus ? 2 : 1
                    border.color: descriptionField.activeFocus ? AppTheme.brand : AppTheme.border
                }
            }

            Item { width: parent.width; height: 8 }
            CalendarActionButton {
                objectName: "eventFormSubmit"
                width: parent.width
                implicitHeight: 46
                leftPadding: Math.max(12, (width - implicitContentWidth) / 2)
                filled: true
                enabled: form.canSubmit
                text: form.submitting ? "" : form.submitLabel
                Accessible.name: form.submitLabel
                onClicked: form.submit()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    visible: form.submitting
                    running: visible
                }
            }
            AppText {
                objectName: "eventFormHint"
                visible: form.hint !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: form.hint
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
            }
        }
    }
}
