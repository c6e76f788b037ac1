import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// Makes a one-off timed event from a slot of the time grid: a title and the slot's start and end,
// which the chips change. "Tuỳ chọn khác" hands what was typed to the full event form. Built when a
// slot is tapped and destroyed when closed.
Popup {
    id: dialog

    required property CalendarPageState pageState
    property date start
    property date end
    readonly property string trimmedTitle: titleField.text.trim()
    property bool saving: false

    signal fullFormRequested(var draft)

    objectName: "quickCreateDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(420, (parent ? parent.width : 480) - 48)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    padding: 20
    onClosed: dialog.destroy()
    onOpened: titleField.forceActiveFocus()

    function save() {
        if (trimmedTitle === "" || saving)
            return
        saving = true
        pageState.createEvent(trimmedTitle, start, end)
    }
    function pickStart() {
        DatePickers.showAppDatePicker(startChip, dialog.start, true, { title: "Bắt đầu" }, function (answer) {
            const next = dialog.pageState.quickStartPicked(dialog.start, dialog.end, answer)
            if (next.start === undefined)
                return
            dialog.start = next.start
            dialog.end = next.end
        })
    }
    function pickEnd() {
        DatePickers.showAppDatePicker(endChip, dialog.end, true, { title: "Kết thúc", firstDate: dialog.start }, function (answer) {
            const end = dialog.pageState.quickEndPicked(dialog.start, answer)
            if (end !== undefined)
                dialog.end = end
        })
    }

    Connections {
        target: dialog.pageState
        // Only while the dialog shows: closed during a save, the answer shows no toast.
        function onCreateFinished(code, message) {
            dialog.saving = false
            if (code === "ok") {
                dialog.close()
                ToastController.showAppAuto(message)
            } else {
                ToastController.showAppError(message)
            }
        }
    }

    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark }
    }

    Column {
        width: dialog.availableWidth
        spacing: 12

        TextField {
            id: titleField
            objectName: "quickCreateTitle"
            width: parent.width
            placeholderText: "Thêm tiêu đề"
            Accessible.name: "Thêm tiêu đề"
            font.pixelSize: AppTheme.headlineSmall.size
            font.weight: Font.Bold
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText
            background: null
            onAccepted: dialog.save()
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: CalendarKit.icon("clock")
                textFormat: Text.PlainText
                font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
                font.pixelSize: 18 // fixed: icon
                color: AppTheme.textSecondary
            }
            CalendarActionButton {
                id: startChip
                objectName: "quickCreateStart"
                text: dialog.pageState.chipText(dialog.start)
                tint: AppTheme.textPrimary
                onClicked: dialog.pickStart()
            }
            AppText { anchors.verticalCenter: parent.verticalCenter; text: "–"; textFormat: Text.PlainText }
            CalendarActionButton {
                id: endChip
                objectName: "quickCreateEnd"
                text: dialog.pageState.chipText(dialog.end)
                tint: AppTheme.textPrimary
                onClicked: dialog.pickEnd()
            }
        }
        Item {
            width: parent.width
            height: 40
            CalendarActionButton {
                objectName: "quickCreateMore"
                anchors.verticalCenter: parent.verticalCenter
                text: "Tuỳ chọn khác"
                onClicked: {
                    const draft = dialog.pageState.formDraft(titleField.text, dialog.start, dialog.end)
                    dialog.close()
                    dialog.fullFormRequested(draft)
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                CalendarActionButton {
                    objectName: "quickCreateCancel"
                    text: "Huỷ"
                    tint: AppTheme.textSecondary
                    onClicked: dialog.close()
                }
                CalendarActionButton {
                    objectName: "quickCreateSave"
                    filled: true
                    enabled: dialog.trimmedTitle !== "" && !dialog.saving
                    text: dialog.saving ? "" : "Lưu"
                    Accessible.name: "Lưu"
                    onClicked: dialog.save()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: dialog.saving
                        running: visible
                    }
                }
            }
        }
    }
}
