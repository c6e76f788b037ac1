import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// The comment composer inside its drop zone: pending files, the attach button, the field (styled as
// typed, 1 to 4 lines) and the send button. Files and folders dropped on it are attached.
Rectangle {
    id: composer

    property TopicThread thread
    property bool dragOver: false
    signal attachRequested()

    function focusField() { field.forceActiveFocus() }
    function replaceText(text, caret) {
        field.syncing = true
        if (field.text !== text)
            field.text = text
        field.cursorPosition = Math.min(caret, field.length)
        field.syncing = false
        if (composer.thread)
            composer.thread.setValue(field.text, field.cursorPosition)
    }

    objectName: "topicComposer"
    implicitHeight: column.implicitHeight
    color: AppTheme.dark ? AppTheme.surfaceContainerLow : AppTheme.surface
    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

    Column {
        id: column
        width: parent.width

        TopicPendingStrip { width: column.width; thread: composer.thread }

        Item {
            width: column.width
            height: Math.max(52, flick.height + 12)

            TopicIconButton {
                id: attach
                objectName: "attachButton"
                x: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                visible: composer.thread !== null && !composer.thread.editing
                enabled: composer.thread !== null && !composer.thread.sending
                icon: "paperclip"
                tint: AppTheme.brand
                tip: "Đính kèm"
                onActivated: composer.attachRequested()
            }

            Flickable {
                id: flick
                anchors.left: attach.visible ? attach.right : parent.left
                anchors.leftMargin: attach.visible ? 2 : 12
                anchors.right: send.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(field.implicitHeight, field.lineHeight * 4 + field.topPadding + field.bottomPadding)
                contentHeight: field.implicitHeight
                contentWidth: width
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                PasteImageInput {
                    id: paste
                    width: flick.width
                    height: field.implicitHeight
                    onImages: (list) => { if (composer.thread) composer.thread.addPastedImages(list) }
                    onFiles: (paths) => { if (composer.thread) composer.thread.addDroppedFiles(paths) }

                    TextArea {
                        id: field
                        objectName: "topicComposerField"
                        property bool syncing: false
                        readonly property real lineHeight: metrics.lineSpacing
                        placeholderText: composer.thread && composer.thread.editing ? "Sửa bình luận…" : "Phản hồi chủ đề này..."
                        Accessible.name: placeholderText
                        placeholderTextColor: AppTheme.textFaint
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodyMedium.size
                        color: AppTheme.textPrimary
                        selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                        selectedTextColor: AppTheme.textPrimary
                        background: null
                        topPadding: 8
                        bottomPadding: 8
                        FontMetrics { id: metrics; font: field.font }

                        function report() {
                            if (!syncing && composer.thread)
                                composer.thread.setValue(text, cursorPosition)
                        }
                        onTextChanged: report()
                        onCursorPositionChanged: report()
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < flick.contentY)
                                flick.contentY = cursorRectangle.y
                            else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                                flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                        }
                        Keys.onPressed: (event) => {
                            if (composer.thread)
                                event.accepted = composer.thread.handleKey(event.key, event.modifiers,
                                                                           (event.modifiers & Qt.KeypadModifier) !== 0)
                            // Tab leaves the field (it would type a tab character) unless a mention took it.
                            if (!event.accepted && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                                const next = nextItemInFocusChain(event.key === Qt.Key_Tab)
                                if (next)
                                    next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                event.accepted = true
                            }
                        }
                        Component.onCompleted: { if (composer.thread) composer.thread.attachDocument(textDocument) }
                    }
                }
            }

            Rectangle {
                id: send
                objectName: "topicSendButton"
                readonly property bool live: composer.thread !== null && composer.thread.canSend
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 36
                height: 36
                radius: 18
                color: live ? AppTheme.brand : AppTheme.alpha(AppTheme.brand, 0.25)
                Behavior on color { ColorAnimation { duration: 150 } }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: composer.thread !== null && composer.thread.sending
                    running: visible
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: composer.thread !== null && !composer.thread.sending
                    name: composer.thread && composer.thread.editing ? "check" : "send"
                    size: 18
                    color: AppTheme.onBrand
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: send.live
                    cursorShape: Qt.PointingHandCursor
                    onClicked: composer.thread.send()
                }
                FocusableArea {
                    anchors.fill: parent
                    radius: 18
                    enabled: send.live
                    name: composer.thread && composer.thread.editing ? "Lưu" : "Gửi"
                    onActivated: composer.thread.send()
                }
            }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: composer.dragOver = true
        onExited: composer.dragOver = false
        onDropped: (drop) => {
            composer.dragOver = false
            if (composer.thread && drop.urls.length > 0)
                composer.thread.addDroppedFiles(drop.urls)
        }
    }
    Rectangle {
        objectName: "topicDropOverlay"
        anchors.fill: parent
        anchors.margins: 8
        visible: composer.dragOver
        radius: 16
        color: AppTheme.alpha(AppTheme.brand, 0.08)
        border.width: 2
        border.color: AppTheme.brand
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon { name: "tray-arrow-up"; size: 32; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Thả để đính kèm"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.titleSmall.size
                font.weight: Font.DemiBold
                color: AppTheme.brand
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
