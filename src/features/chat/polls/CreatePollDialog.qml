pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The poll form in a modal dialog: the question, the options (two to start, up to six added here;
// from the third on each can be removed), the four switches with the deadline on the Vietnam clock,
// the summary, the votes warning of an edit, the error of a refused submit and the submit button.
// Given a card it edits that card's poll. `finished(true)` when a submit passed its checks (the form
// then holds the draft), `finished(false)` when it was closed otherwise.
Popup {
    id: dialog

    property PollCardState card: null
    readonly property CreatePollFormState form: formState
    property bool submitted: false

    signal finished(bool submitted)

    function pickExpiry() {
        DatePickers.showAppDatePicker(layout, formState.pickerStart(), true,
                                      { title: "Kết thúc bình chọn (giờ VN)", firstDate: formState.pickerFirstDay(),
                                        lastDate: formState.pickerLastDay() },
                                      function (picked) {
                                          if (picked instanceof Date)
                                              formState.takePickedExpiry(picked)
                                      })
    }

    function submit() {
        if (formState.submit()) {
            submitted = true
            close()
        }
    }

    objectName: "createPollDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(460, (parent ? parent.width : 508) - 48)
    height: Math.min(layout.implicitHeight, (parent ? parent.height : 600) - 64)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    onClosed: finished(submitted)
    Component.onCompleted: if (card) card.loadInto(formState)

    CreatePollFormState { id: formState }

    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark }
    }

    Item {
        id: layout
        anchors.fill: parent
        implicitHeight: headerBar.height + body.contentHeight + footer.height

        Item {
            id: headerBar
            width: parent.width
            height: 52
            ToolButton {
                id: closeButton
                objectName: "pollDialogClose"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Huỷ"
                AppToolTip {
                    visible: closeButton.hovered
                    text: "Huỷ"
                }
                contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.textSecondary }
                background: Rectangle {
                    radius: 16
                    color: closeButton.hovered ? AppTheme.surfaceContainerHigh : "transparent"
                    border.width: closeButton.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                onClicked: dialog.close()
            }
            AppText {
                objectName: "pollDialogTitle"
                anchors.centerIn: parent
                text: formState.title
                role: AppTheme.titleMedium
                font.weight: Font.Bold
            }
        }

        Flickable {
            id: body
            objectName: "pollDialogBody"
            y: headerBar.height
            width: parent.width
            height: parent.height - headerBar.height - footer.height
            contentHeight: formColumn.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}

            Column {
                id: formColumn
                x: 16
                width: parent.width - 32
                spacing: 8

                PollSectionCaption { text: "CÂU HỎI" }
                PollGroupCard {
                    width: formColumn.width
                    TextArea {
                        id: questionField
                        objectName: "pollQuestionField"
                        width: parent.width
                        leftPadding: 16; rightPadding: 16; topPadding: 12; bottomPadding: 12
                        placeholderText: "Nhập câu hỏi bình chọn…"
                        placeholderTextColor: AppTheme.textFaint
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(15)
                        wrapMode: TextEdit.Wrap
                        text: formState.question
                        height: Math.min(implicitHeight, topPadding + bottomPadding + 3 * font.pixelSize * 1.4)
                        focus: true
                        Accessible.name: "Câu hỏi"
                        background: null
                        onTextChanged: formState.question = text
                        Keys.onTabPressed: questionField.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    }
                }

                PollSectionCaption { text: "LỰA CHỌN" }
                PollGroupCard {
                    width: formColumn.width
                    Repeater {
                        model: formState.options
                        delegate: Item {
                            id: optionRow
                            required property int index
                            required property string modelData
                            width: parent ? parent.width : 0
                            height: 46
                            TextField {
                                objectName: "pollOptionField"
                                x: 16
                                width: parent.width - 32 - (removeButton.visible ? removeButton.width + 4 : 0)
                                anchors.verticalCenter: parent.verticalCenter
                                text: optionRow.modelData
                                placeholderText: "Lựa chọn " + (optionRow.index + 1)
                                placeholderTextColor: AppTheme.textFaint
                                color: AppTheme.textPrimary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.scaled(15)
                                Accessible.name: "Lựa chọn " + (optionRow.index + 1)
                                background: Rectangle {
                                    color: "transparent"
                                    border.width: parent.activeFocus ? 1 : 0
                                    border.color: AppTheme.brand
                                    radius: 6
                                }
                                onTextEdited: formState.setOption(optionRow.index, text)
                            }
                            ToolButton {
                                id: removeButton
                                objectName: "pollRemoveOption"
                                visible: formState.canRemove(optionRow.index)
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: "Xoá lựa chọn " + (optionRow.index + 1)
                                contentItem: AppIcon { name: "minus-circle"; size: 20; color: AppTheme.danger }
                                background: Rectangle {
                                    radius: 14
                                    color: "transparent"
                                    border.width: removeButton.visualFocus ? 2 : 0
                                    border.color: AppTheme.brand
                                }
                                onClicked: formState.removeOption(optionRow.index)
                            }
                        }
                    }
                    PollRowButton {
                        objectName: "pollAddOption"
                        visible: formState.canAddOption
                        width: parent.width
                        iconName: "plus-circle"
                        text: "Thêm lựa chọn"
                        onClicked: formState.addOption()
                    }
                }

                PollSectionCaption { text: "TUỲ CHỌN" }
                PollGroupCard {
                    width: formColumn.width
                    PollSwitchRow {
                        width: parent.width
                        text: "Chọn nhiều đáp án"
                        checked: formState.multipleChoice
                        onToggled: formState.multipleChoice = checked
                    }
                    PollSwitchRow {
                        width: parent.width
                        text: "Ẩn danh"
                        checked: formState.anonymous
                        onToggled: formState.anonymous = checked
                    }
                    PollSwitchRow {
                        width: parent.width
                        text: "Cho phép thêm lựa chọn"
                        checked: formState.allowAddOptions
                        onToggled: formState.allowAddOptions = checked
                    }
                    PollSwitchRow {
                        id: expirySwitch
                        objectName: "pollExpirySwitch"
                        width: parent.width
                        text: "Đặt hạn bình chọn"
                        checked: formState.hasExpiry
                        onToggled: {
                            const want = checked
                            checked = Qt.binding(() => formState.hasExpiry)
                            if (want)
                                dialog.pickExpiry()
                            else
                                formState.clearExpiry()
                        }
                    }
                    PollRowButton {
                        objectName: "pollExpiryRow"
                        visible: formState.hasExpiry
                        width: parent.width
                        iconName: "clock"
                        text: "Đóng lúc: " + formState.expiryText
                        trailing: "Đổi"
                        onClicked: dialog.pickExpiry()
                    }
                }

                AppText {
                    objectName: "pollSummary"
                    width: formColumn.width
                    text: formState.summary
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                }
                Row {
                    visible: formState.warning !== ""
                    width: formColumn.width
                    spacing: 8
                    AppIcon { name: "alert"; size: 18; color: PollColors.amber }
                    AppText {
                        objectName: "pollWarning"
                        width: parent.width - 26
                        text: formState.warning
                        role: AppTheme.bodySmall
                        wrapMode: Text.Wrap
                    }
                }
                Row {
                    visible: formState.error !== ""
                    width: formColumn.width
                    spacing: 8
                    AppIcon { name: "error"; size: 18; color: AppTheme.danger }
                    AppText {
                        objectName: "pollError"
                        width: parent.width - 26
                        text: formState.error
                        role: AppTheme.bodySmall
                        color: AppTheme.danger
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // The wheel scrolls the form wherever the pointer is, also over its fields and switches.
        MouseArea {
            anchors.fill: body
            acceptedButtons: Qt.NoButton
            onWheel: wheel => {
                const most = Math.max(0, body.contentHeight - body.height)
                body.contentY = Math.max(0, Math.min(most, body.contentY - wheel.angleDelta.y / 120 * 48))
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 72
            PollButton {
                objectName: "pollSubmit"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 48
                filled: true
                text: formState.submitLabel
                onClicked: dialog.submit()
            }
        }
    }
}
