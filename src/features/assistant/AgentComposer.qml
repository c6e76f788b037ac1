pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Assistant

// The assistant's composer: the waiting pictures (a picked one shows a spinner while it is prepared),
// "Gửi ảnh", the session's status (context used and age), the field (Enter sends, Shift+Enter breaks the
// line, pasted pictures wait above, its menu has "Dán ảnh") and the send button. What it sends and keeps
// is the page model's.
Rectangle {
    id: composer

    required property AgentChatPageModel chat
    readonly property alias field: field

    function send() {
        if (composer.chat.send(field.text))
            field.text = ""
    }
    function reset() {
        field.text = ""
        field.forceActiveFocus()
    }
    function fill(text) {
        field.text = text
        field.cursorPosition = field.length
        field.forceActiveFocus()
    }

    implicitHeight: column.implicitHeight + 16
    color: AppTheme.bar

    Column {
        id: column
        x: 8
        y: 8
        width: composer.width - 16
        spacing: 8

        ListView {
            id: thumbs
            objectName: "agentPendingImages"
            visible: composer.chat.pendingCount > 0 || composer.chat.preparingImages > 0
            width: parent.width
            height: visible ? 80 : 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: composer.chat.pendingImages
            // A picked picture still being read and scaled: a spinner after the waiting pictures.
            BusyIndicator {
                objectName: "agentPreparingImage"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                visible: composer.chat.preparingImages > 0
                running: visible
                Accessible.name: "Đang chuẩn bị ảnh…"
            }
            delegate: Item {
                id: thumb
                required property int index
                required property string imageKey
                width: 80
                height: 80
                Rectangle {
                    y: 8
                    width: 72
                    height: 72
                    radius: 12
                    color: AppTheme.surfaceContainerHigh
                    clip: true
                    Image {
                        id: picture
                        anchors.fill: parent
                        source: "image://kvagentpending/" + thumb.imageKey
                        sourceSize.width: 144
                        sourceSize.height: 144
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    AppIcon { anchors.centerIn: parent; visible: picture.status === Image.Error; name: "image"; size: 24; color: AppTheme.textSecondary }
                }
                Rectangle {
                    objectName: "agentRemoveImage"
                    x: 58
                    width: 22
                    height: 22
                    radius: 11
                    color: AppTheme.textPrimary
                    opacity: composer.chat.sending ? 0.4 : 1
                    AppIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.surface }
                    MouseArea { id: removeMouse; anchors.fill: parent; hoverEnabled: true; enabled: !composer.chat.sending; onClicked: composer.chat.removeImage(thumb.index) }
                    FocusableArea { anchors.fill: parent; radius: 11; name: "Bỏ ảnh"; enabled: !composer.chat.sending; onActivated: composer.chat.removeImage(thumb.index) }
                    AppToolTip { visible: removeMouse.containsMouse; text: "Bỏ ảnh" }
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(40, fieldBox.height)

            Rectangle {
                id: photo
                objectName: "agentPickImage"
                anchors.bottom: parent.bottom
                width: 40
                height: 40
                radius: 20
                color: photoMouse.containsMouse ? AppTheme.surfaceContainerHigh : "transparent"
                AppIcon { anchors.centerIn: parent; name: "image"; size: 22; color: composer.chat.sending ? AppTheme.textFaint : AppTheme.brand }
                MouseArea { id: photoMouse; anchors.fill: parent; hoverEnabled: true; enabled: !composer.chat.sending; onClicked: composer.chat.pickImage() }
                FocusableArea { anchors.fill: parent; radius: 20; name: "Gửi ảnh"; enabled: !composer.chat.sending; onActivated: composer.chat.pickImage() }
                AppToolTip { visible: photoMouse.containsMouse; text: "Gửi ảnh" }
            }

            Item {
                id: status
                objectName: "agentSessionStatus"
                visible: composer.chat.hasActive
                anchors.left: photo.right
                anchors.leftMargin: 4
                anchors.bottom: parent.bottom
                width: visible ? statusRow.implicitWidth + 8 : 0
                height: 38
                readonly property color levelColor: composer.chat.contextLevel === AgentChatView.ContextFull ? AppTheme.danger
                                                  : composer.chat.contextLevel === AgentChatView.ContextWarn ? AppTokens.warning
                                                  : AppTheme.brand
                Row {
                    id: statusRow
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Canvas {
                        id: ring
                        visible: composer.chat.contextPercent >= 0
                        width: 15
                        height: 15
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property real fraction: Math.max(0, composer.chat.contextFraction)
                        readonly property color tint: status.levelColor
                        onFractionChanged: requestPaint()
                        onTintChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.lineWidth = 2
                            ctx.strokeStyle = AppTheme.alpha(tint, 0.25)
                            ctx.beginPath()
                            ctx.arc(7.5, 7.5, 6, 0, 2 * Math.PI)
                            ctx.stroke()
                            ctx.strokeStyle = tint
                            ctx.beginPath()
                            ctx.arc(7.5, 7.5, 6, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fraction)
                            ctx.stroke()
                        }
                    }
                    AppText {
                        id: percent
                        objectName: "agentContextPercent"
                        visible: composer.chat.contextPercent >= 0
                        text: composer.chat.contextPercent + "%"
                        textFormat: Text.PlainText
                        role: AppTheme.labelSmall
                        color: status.levelColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppIcon { name: "clock"; size: 13; color: AppTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                    AppText {
                        objectName: "agentSessionAge"
                        text: composer.chat.elapsedText
                        textFormat: Text.PlainText
                        role: AppTheme.labelSmall
                        color: AppTheme.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                HoverHandler { id: statusHover }
                AppToolTip { visible: statusHover.hovered && composer.chat.contextTooltip !== ""; text: composer.chat.contextTooltip }
            }

            Rectangle {
                id: fieldBox
                anchors.left: status.right
                anchors.leftMargin: 4
                anchors.right: sendButton.left
                anchors.rightMargin: 6
                anchors.bottom: parent.bottom
                height: Math.min(140, Math.max(38, field.implicitHeight))
                radius: 19
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 1 : 0
                border.color: AppTheme.brand

                Flickable {
                    id: flick
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    contentHeight: field.implicitHeight
                    contentWidth: width
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    PasteImageInput {
                        id: paste
                        width: flick.width
                        height: field.implicitHeight
                        onImages: (list) => composer.chat.addPastedImages(list)
                        offersImagePaste: true
                        onImagePasteRequested: composer.chat.pasteImagesFromClipboard()

                        TextArea {
                            id: field
                            objectName: "agentComposerField"
                            placeholderText: "Nhắn cho trợ lý…"
                            Accessible.name: placeholderText
                            placeholderTextColor: AppTheme.textFaint
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.scaled(15)
                            color: AppTheme.textPrimary
                            selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                            selectedTextColor: AppTheme.textPrimary
                            background: null
                            topPadding: 9
                            bottomPadding: 9
                            leftPadding: 0
                            rightPadding: 0
                            onTextChanged: composer.chat.draft = text
                            onCursorRectangleChanged: {
                                if (cursorRectangle.y < flick.contentY)
                                    flick.contentY = cursorRectangle.y
                                else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                                    flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                            }
                            Keys.onPressed: (event) => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && !(event.modifiers & Qt.ShiftModifier)) {
                                    event.accepted = true
                                    if (!event.isAutoRepeat)
                                        composer.send()
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: sendButton
                objectName: "agentSend"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 40
                height: 40
                radius: 20
                color: composer.chat.canSend ? AppTheme.brand : AppTheme.surfaceContainerHigh
                AppIcon {
                    anchors.centerIn: parent
                    visible: !composer.chat.sending
                    name: "send"
                    size: 20
                    color: composer.chat.canSend ? AppTheme.onBrand : AppTheme.textFaint
                }
                Rectangle {
                    id: sendingRing
                    anchors.centerIn: parent
                    visible: composer.chat.sending
                    width: 16
                    height: 16
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: AppTheme.onBrand
                    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: sendingRing.visible }
                }
                MouseArea { anchors.fill: parent; onClicked: if (composer.chat.canSend) composer.send() }
                FocusableArea { anchors.fill: parent; radius: 20; name: "Gửi"; onActivated: if (composer.chat.canSend) composer.send() }
            }
        }
    }
}
