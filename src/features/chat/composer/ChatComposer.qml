import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The composer under the room's list: the reply and edit bars, the mention suggestions, the toolbar
// (a row above the field from 520 px on, folded behind a chevron while typing below that), the field
// with live styling, the emoji button and the send or sticker button. Shown by the room's composer slot.
Rectangle {
    id: view

    readonly property ComposerSlot slot: parent as ComposerSlot
    readonly property ChatRoomController room: slot ? slot.room : null
    readonly property bool wide: width >= 520
    readonly property alias composer: composer
    readonly property alias field: field

    // Send paths that other parts of the room fill in; a button without one is shown disabled.
    property var pickImages: null
    property var createPoll: () => PollDialogs.openCreate(view, view.room ? view.room.groupId : "")
    property var startRecording: null
    property var showAttachMenu: null
    property var pickFile: null
    property var pickFolder: null
    property bool uploading: false

    readonly property bool dm: room ? room.dmRoom : false
    readonly property bool pollShown: room ? !room.notificationChannel : false

    objectName: "chatComposer"
    implicitHeight: column.implicitHeight
    color: AppTheme.pageBackground

    Composer {
        id: composer
        room: view.room
        onValueReplaced: field.takeValue()
        onFocusRequested: field.forceActiveFocus()
    }

    ComposerPicker { id: emojiPicker; composer: composer; sticker: false }
    ComposerPicker { id: stickerPicker; composer: composer; sticker: true }
    MoreActionsSheet {
        id: moreSheet
        closesOnDrag: (dy, velocity, height) => composer.sheetDragCloses(dy, velocity, height)
        rows: [
            { key: "poll", icon: "poll", title: "Tạo bình chọn", subtitle: "", shown: view.pollShown, action: view.createPoll },
            { key: "file", icon: "paperclip", title: "Đính kèm file", subtitle: "", shown: true, action: view.pickFile },
            { key: "folder", icon: "folder", title: "Gửi cả thư mục", subtitle: "Tự nén thành .zip trước khi gửi", shown: true, action: view.pickFolder },
            { key: "voice", icon: "microphone", title: "Tin nhắn thoại", subtitle: "", shown: true, action: view.startRecording },
            { key: "buzz", icon: "bell-alert", title: "Gửi báo khẩn cấp", subtitle: "", shown: view.dm, action: () => composer.sendBuzz() }
        ]
    }

    // A downward drag or fling on the composer takes the focus away from the field (the keyboard of a
    // touch screen goes with it). A drag that starts in the field selects text instead.
    VerticalDismissDrag {
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfSameType | PointerHandler.ApprovesTakeOverByAnything
        onDragEnded: (dy, velocity) => {
            if (composer.dragDismisses(dy, velocity))
                field.focus = false
        }
    }

    // A picker's button closes it when it was open as the button went down.
    function openPicker(picker, wasOpen) {
        if (wasOpen || picker.opened) {
            picker.close()
            return
        }
        if (!Kit.isWideLayout(picker.windowWidth))
            field.focus = false
        picker.open()
    }

    Column {
        id: column
        width: parent.width

        ComposerTargetBar {
            objectName: "replyBar"
            width: parent.width
            visible: view.room !== null && view.room.hasReplyTo
            title: composer.replyTitle
            preview: composer.replyPreview
            onCloseRequested: composer.cancelReply()
        }
        ComposerTargetBar {
            objectName: "editBar"
            width: parent.width
            visible: view.room !== null && view.room.hasEditing
            accent: AppTheme.brand
            title: "Chỉnh sửa tin nhắn"
            preview: composer.editPreview
            onCloseRequested: composer.cancelEdit()
        }
        MentionSuggestions {
            width: parent.width
            composer: composer
            visible: composer.mentionOpen && !view.dm && composer.mentionRows.length > 0
        }

        Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

        Row {
            id: wideToolbar
            objectName: "wideToolbar"
            visible: view.wide
            leftPadding: 8
            height: visible ? 40 : 0
            ComposerIconButton { icon: "image"; iconSize: 18; tip: "Gửi hình ảnh"; action: view.uploading ? null : view.pickImages }
            ComposerIconButton { visible: view.pollShown; icon: "poll"; iconSize: 18; tip: "Tạo bình chọn"; action: view.createPoll }
            ComposerIconButton { icon: "microphone"; iconSize: 18; tip: "Tin nhắn thoại"; action: view.uploading ? null : view.startRecording }
            ComposerIconButton { icon: "paperclip"; iconSize: 18; tip: "Đính kèm tệp hoặc thư mục"; action: view.uploading ? null : view.showAttachMenu }
            ComposerIconButton {
                objectName: "buzzButton"
                visible: view.dm
                icon: "bell-alert"
                iconSize: 18
                tint: AppTheme.danger
                tip: "Gửi báo khẩn cấp"
                action: view.uploading ? null : () => composer.sendBuzz()
            }
        }
        Rectangle { visible: view.wide; width: parent.width; height: 1; color: AppTheme.divider }

        Item {
            id: inputRow
            width: parent.width
            implicitHeight: Math.max(56, scroller.height + 16)

            Row {
                id: lead
                x: 4
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 7
                FoldingIconButton {
                    objectName: "toolbarChevron"
                    shown: !view.wide && composer.toolbarCollapsed
                    icon: "chevron-right"
                    tip: "Mở toolbar"
                    action: () => { composer.toolbarCollapsed = false }
                }
                FoldingIconButton {
                    shown: !view.wide && !composer.toolbarCollapsed
                    icon: "image"
                    iconSize: 18
                    tip: "Gửi hình ảnh"
                    action: view.uploading ? null : view.pickImages
                }
                FoldingIconButton {
                    objectName: "moreActionsButton"
                    shown: !view.wide && !composer.toolbarCollapsed
                    icon: "dots-horizontal"
                    iconSize: 18
                    tip: "Thêm lựa chọn"
                    action: view.uploading ? null : () => { field.focus = false; moreSheet.open() }
                }
            }

            ScrollView {
                id: scroller
                anchors.left: lead.right
                anchors.leftMargin: 8
                anchors.right: emojiButton.left
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(field.implicitHeight, field.lineHeight * 5 + field.topPadding + field.bottomPadding)

                TextArea {
                    id: field
                    objectName: "composerField"

                    property bool syncing: false
                    property bool everFocused: false
                    // Made: until then the field's own caret moves (its text settling in) are not the
                    // user's, and would overwrite the caret the composer holds (an edit's, at the end).
                    property bool made: false
                    readonly property real lineHeight: fontMetrics.lineSpacing

                    placeholderText: "Nhắn tin"
                    Accessible.name: "Nhắn tin"
                    placeholderTextColor: AppTheme.textFaint
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(16)
                    color: AppTheme.textPrimary
                    selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                    selectedTextColor: AppTheme.textPrimary
                    cursorDelegate: Rectangle { width: 2; color: AppTheme.brand }
                    background: null
                    topPadding: 8
                    bottomPadding: 8
                    leftPadding: 4
                    rightPadding: 4

                    FontMetrics { id: fontMetrics; font: field.font }

                    function report() {
                        if (syncing || !made)
                            return
                        composer.fieldEdited(text, everFocused ? cursorPosition : -1,
                                             everFocused ? selectionStart : -1, everFocused ? selectionEnd : -1)
                    }
                    function takeValue() {
                        syncing = true
                        if (text !== composer.text)
                            text = composer.text
                        if (composer.selectionStart >= 0 && composer.selectionStart !== composer.selectionEnd)
                            select(composer.selectionStart, composer.selectionEnd)
                        else if (composer.cursorPosition >= 0)
                            cursorPosition = composer.cursorPosition
                        syncing = false
                    }

                    onTextChanged: report()
                    onCursorPositionChanged: report()
                    onSelectionStartChanged: report()
                    onSelectionEndChanged: report()
                    onActiveFocusChanged: {
                        if (activeFocus)
                            everFocused = true
                        composer.focused = activeFocus
                        report()
                    }
                    // Up on the first line (or in an empty field), where the caret cannot go further up,
                    // moves the keyboard onto the newest message of the list.
                    function caretOnFirstLine() {
                        return cursorRectangle.y <= positionToRectangle(0).y + 1
                    }
                    Keys.onPressed: event => {
                        event.accepted = composer.handleKey(event.key, event.modifiers, event.isAutoRepeat)
                        if (!event.accepted && event.key === Qt.Key_Up && event.modifiers === Qt.NoModifier
                                && field.selectedText === "" && field.caretOnFirstLine() && view.slot && view.slot.actions) {
                            view.slot.actions.listFocusRequested()
                            event.accepted = true
                        }
                        // Tab not taken by the suggestions moves on instead of typing a tab.
                        if (!event.accepted && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                            const next = field.nextItemInFocusChain(event.key === Qt.Key_Tab)
                            if (next) {
                                next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                event.accepted = true
                            }
                        }
                    }
                    Component.onCompleted: {
                        composer.attachDocument(textDocument)
                        made = true
                        takeValue()
                        // Made for an edit already under way: the message's text is typed into here.
                        if (view.room && view.room.hasEditing)
                            forceActiveFocus()
                    }
                    TapHandler { onTapped: composer.toolbarCollapsed = true }
                }
            }

            ComposerIconButton {
                id: emojiButton
                objectName: "emojiButton"
                anchors.right: trailing.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 7
                icon: "emoticon-outline"
                tip: "Biểu tượng cảm xúc"
                property bool pickerWasOpen: false
                onPressed: pickerWasOpen = emojiPicker.opened
                action: () => { view.openPicker(emojiPicker, emojiButton.pickerWasOpen); emojiButton.pickerWasOpen = false }
            }
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 42
                height: 42
                SendButton {
                    anchors.centerIn: parent
                    visible: composer.sendShown
                    sending: composer.sending
                    onSendRequested: composer.send()
                }
                ComposerIconButton {
                    id: stickerButton
                    objectName: "stickerButton"
                    anchors.centerIn: parent
                    visible: !composer.sendShown
                    icon: "chat"
                    tip: "Gửi nhãn dán trạng thái"
                    property bool pickerWasOpen: false
                    onPressed: pickerWasOpen = stickerPicker.opened
                    action: () => { view.openPicker(stickerPicker, stickerButton.pickerWasOpen); stickerButton.pickerWasOpen = false }
                }
            }
        }
    }
}
