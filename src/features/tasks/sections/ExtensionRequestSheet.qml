pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Xin gia hạn nhiệm vụ": the current due, the quick steps and "Tuỳ chọn…", the new due (with the warning
// when it is not after the baseline), the reason and "Gửi yêu cầu" / "Huỷ". Everything it shows and checks
// comes from its ExtensionRequestForm; "Gửi yêu cầu" closes the sheet with true once the form accepts.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property ExtensionRequestForm form: host ? host.state as ExtensionRequestForm : null
    readonly property var quickLabels: ["+1 giờ", "+3 giờ", "+1 ngày", "+2 ngày"]

    function pickCustom() {
        if (!body.form)
            return
        DatePickers.showRuvaDatePicker(body, body.form.pickerStart(), function (answer) {
            if (body && body.form)
                body.form.applyPicked(answer)
        })
    }

    objectName: "extensionRequestSheet"
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 20; y: 20
        width: body.width - 40
        spacing: 0
        AppText {
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            text: "Xin gia hạn nhiệm vụ"
        }
        Item { width: 1; height: 4; visible: currentDue.visible }
        AppText {
            id: currentDue
            objectName: "currentDue"
            visible: body.form !== null && body.form.hasCurrentDue
            font.pixelSize: AppTheme.scaled(12)
            color: AppTheme.textSecondary
            text: body.form ? body.form.currentDueText : ""
        }
        Item { width: 1; height: 16 }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: body.quickLabels
                delegate: Chip {
                    required property string modelData
                    required property int index
                    objectName: "quickChip"
                    text: modelData
                    selected: body.form !== null && body.form.quickIndex === index
                    onClicked: body.form.pickQuick(index)
                }
            }
            Chip {
                objectName: "customChip"
                text: "Tuỳ chọn…"
                selected: body.form !== null && body.form.customSelected
                onClicked: body.pickCustom()
            }
        }
        Item { width: 1; height: 12; visible: newDue.visible }
        AppText {
            id: newDue
            objectName: "newDue"
            visible: body.form !== null && body.form.hasNewDue
            font.weight: Font.Bold
            color: TaskColors.accent
            text: body.form ? body.form.newDueText : ""
        }
        Item { width: 1; height: 4; visible: tooEarly.visible }
        AppText {
            id: tooEarly
            objectName: "tooEarly"
            visible: body.form !== null && body.form.tooEarly
            color: TaskColors.danger
            text: body.form ? body.form.tooEarlyText : ""
        }
        Item { width: 1; height: 16 }
        Rectangle {
            width: parent.width
            height: Math.min(Math.max(reason.implicitHeight, 2 * 22 + 20), 4 * 22 + 20)
            radius: 10
            color: AppTokens.inputFill
            border.color: reason.activeFocus ? AppTheme.brand : "transparent"
            Flickable {
                id: reasonFlick
                anchors.fill: parent
                contentHeight: reason.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: reason
                    objectName: "reasonField"
                    focus: true
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Vì sao cần thêm thời gian?"
                    color: AppTheme.textPrimary
                    placeholderTextColor: AppTheme.textFaint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodyMedium.size
                    textFormat: TextEdit.PlainText
                    background: null
                    Accessible.name: "Lý do xin gia hạn"
                    // The form refuses text beyond its limit: the field goes back to what it holds.
                    onTextChanged: {
                        if (!body.form || body.form.setReason(text))
                            return
                        const at = Math.max(0, cursorPosition - (text.length - body.form.reason.length))
                        text = body.form.reason
                        cursorPosition = Math.min(at, text.length)
                    }
                }
            }
        }
        AppText {
            objectName: "reasonCounter"
            anchors.right: parent.right
            font.pixelSize: AppTheme.scaled(11)
            color: AppTheme.textSecondary
            text: body.form ? body.form.counterText : ""
        }
        Item { width: 1; height: 12 }
        Row {
            width: parent.width
            spacing: 12
            OutlineButton {
                objectName: "submitExtension"
                width: (parent.width - 12) * 2 / 3
                filled: true
                enabled: body.form !== null && body.form.canSubmit
                text: "Gửi yêu cầu"
                onClicked: {
                    if (body.form.submit())
                        body.host.sheet.closeWith(true)
                }
            }
            OutlineButton {
                objectName: "cancelExtension"
                width: (parent.width - 12) / 3
                tone: AppTheme.textSecondary
                text: "Huỷ"
                onClicked: body.host.sheet.close()
            }
        }
    }

    component Chip: Button {
        id: chip
        property bool selected: false
        implicitHeight: 40
        leftPadding: 14
        rightPadding: 14
        Accessible.name: text
        contentItem: AppText {
            font.pixelSize: AppTheme.scaled(13)
            font.weight: chip.selected ? Font.DemiBold : Font.Normal
            color: chip.selected ? TaskColors.accent : AppTheme.textPrimary
            verticalAlignment: Text.AlignVCenter
            text: chip.text
        }
        background: Rectangle {
            radius: 20
            color: chip.selected ? AppTheme.alpha(TaskColors.accent, 0.10)
                                 : (chip.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : AppTheme.alpha(AppTheme.textPrimary, 0.03))
            border.width: 1
            border.color: chip.selected ? TaskColors.accent : AppTheme.outlineVariant
            FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 22; shown: chip.visualFocus }
        }
    }
}
