pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The comment composer at the bottom of a task's "Chi tiết" tab: the people suggested for "@", the
// edit or reply banner, the pending files and the field with "Đính kèm" and the send button. Enter
// sends, Shift+Enter and Alt+Enter break the line; the composer hears the keys before the field.
Rectangle {
    id: box

    required property string taskId
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property alias composer: composer
    readonly property alias field: field

    objectName: "commentBox"
    color: AppTheme.surface
    implicitHeight: column.implicitHeight + 2 * column.y

    CommentComposer {
        id: composer
        taskId: box.taskId
        onTextReplaced: (text, caret) => {
            field.applying = true
            field.text = text
            field.cursorPosition = caret
            field.applying = false
        }
        onFocusRequested: field.forceActiveFocus()
    }
    CommentMentionHighlighter { document: field.textDocument; composer: composer }
    ImageViewer { id: viewer }

    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

    Column {
        id: column
        x: box.wide ? 8 : 6
        y: box.wide ? 8 : 6
        width: box.width - 2 * x
        spacing: 6

        MentionSuggestions {
            width: parent.width
            visible: composer.mentionActive && composer.suggestions.length > 0
            suggestions: composer.suggestions
            selected: composer.selectedSuggestion
            onChosen: (index) => composer.chooseSuggestion(index)
        }

        CommentBanner {
            objectName: "editBanner"
            visible: composer.editing
            width: parent.width
            title: "Chỉnh sửa bình luận"
            line: composer.editingContent
            onCloseRequested: composer.closeEditBanner()
        }
        CommentBanner {
            objectName: "replyBanner"
            visible: !composer.editing && composer.replying
            width: parent.width
            title: "Trả lời " + composer.replyAuthor
            line: composer.replyContent
            onCloseRequested: composer.closeReplyBanner()
        }

        ListView {
            id: pending
            objectName: "pendingFiles"
            visible: count > 0
            width: parent.width
            height: 88
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: composer.pendingFiles
            delegate: PendingFileThumbnail {
                required property var modelData
                file: modelData
                imageBase: composer.imageBase
                removable: !composer.sending
                onRemoveRequested: composer.removeFile(modelData.key)
                onOpened: (source) => { viewer.source = source; viewer.open() }
            }
        }

        Item {
            id: inputRow
            width: parent.width
            height: fieldBox.height

            RoundIconButton {
                id: attach
                objectName: "commentAttach"
                readonly property bool folded: !box.wide && (field.activeFocus || composer.canSend)
                anchors.bottom: parent.bottom
                width: folded ? 0 : 40
                height: 40
                visible: width > 0
                clip: true
                enabled: !composer.sending
                iconName: "paperclip"
                iconColor: TaskColors.accent
                tooltip: "Đính kèm"
                // Wide windows go straight to the desktop's chooser; narrow ones ask what to pick first.
                onClicked: {
                    if (box.wide) {
                        composer.pickFiles(false)
                    } else {
                        attachMenuLoader.active = true
                        const menu = attachMenuLoader.item as AttachOptionsMenu
                        if (menu)
                            menu.popup(attach, 0, -menu.implicitHeight)
                    }
                }
                Behavior on width { NumberAnimation { duration: 200 } }
            }
            Loader {
                id: attachMenuLoader
                active: false
                source: "AttachOptionsMenu.qml"
            }
            Connections {
                target: attachMenuLoader.item as AttachOptionsMenu
                function onPicked(media) { composer.pickFiles(media) }
            }

            Rectangle {
                id: fieldBox
                x: attach.width + (attach.width > 0 ? 6 : 0)
                width: inputRow.width - x - send.width - (send.width > 0 ? 6 : 0)
                height: Math.min(Math.max(40, field.implicitHeight), box.wide ? 160 : 100)
                radius: 20
                color: AppTheme.surfaceContainerLow
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? TaskColors.accent : AppTheme.outlineVariant

                ScrollView {
                    id: scroller
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    clip: true
                    PasteImageInput {
                        width: scroller.availableWidth
                        takesFiles: true
                        offersImagePaste: true
                        onImagePasteRequested: composer.pasteImageFromMenu()
                        onImages: (list) => composer.addPastedImages(list)
                        onFiles: (paths) => composer.addDroppedFiles(paths)
                        TextArea {
                            id: field
                            property bool applying: false
                            objectName: "commentField"
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            placeholderText: composer.editing ? "Chỉnh sửa bình luận…" : "Viết bình luận…"
                            placeholderTextColor: AppTheme.textFaint
                            color: AppTheme.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.bodyLarge.size
                            background: null
                            topPadding: 10
                            bottomPadding: 10
                            leftPadding: 12
                            rightPadding: 12
                            Accessible.name: placeholderText
                            Keys.onPressed: (event) => {
                                event.accepted = composer.handleKey(event.key, event.modifiers, event.isAutoRepeat)
                            }
                            onTextChanged: if (!applying) composer.textEdited(text, cursorPosition)
                            onCursorPositionChanged: if (!applying) composer.caretMoved(cursorPosition)
                        }
                    }
                }
            }

            Item {
                id: send
                objectName: "commentSend"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: composer.canSend || composer.sending ? 40 : 0
                height: 40
                visible: width > 0
                Behavior on width { NumberAnimation { duration: 200 } }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: TaskColors.accent
                    scale: send.width / 40
                    AppIcon { anchors.centerIn: parent; visible: !composer.sending; name: "send"; size: 20; color: "white" }
                    BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: composer.sending; visible: running }
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: composer.submit() }
                FocusableArea { anchors.fill: parent; radius: 20; name: "Gửi bình luận"; onActivated: composer.submit() }
            }
        }
    }
}
