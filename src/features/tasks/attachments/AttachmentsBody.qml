pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The attachments section's body: a thin progress bar until the list first arrives, "Không tải được tài
// liệu" after a failed load, the dashed "Chưa có tài liệu" box for none, else the cards in wrapping rows.
// Files dropped anywhere on it are uploaded one after another ("Thả để tải lên tài liệu").
Item {
    id: body

    required property TaskAttachmentsState attachments
    property bool hovering: false

    objectName: "attachmentsBody"
    implicitHeight: Math.max(48, content.height)

    Item {
        id: content
        width: parent.width
        height: body.attachments.listState === TaskAttachmentsState.Loading ? 4
              : body.attachments.listState === TaskAttachmentsState.Failed ? failedText.implicitHeight
              : body.attachments.listState === TaskAttachmentsState.Empty ? 132
              : cardsFlow.implicitHeight

        ProgressBar {
            objectName: "attachmentsLoading"
            visible: body.attachments.listState === TaskAttachmentsState.Loading
            width: parent.width
            height: 4
            indeterminate: true
        }
        AppText {
            id: failedText
            objectName: "attachmentsFailed"
            visible: body.attachments.listState === TaskAttachmentsState.Failed
            color: AppTheme.textSecondary
            text: "Không tải được tài liệu"
        }
        Item {
            objectName: "attachmentsEmpty"
            visible: body.attachments.listState === TaskAttachmentsState.Empty
            width: parent.width
            height: 132
            DashedOutline { anchors.fill: parent; color: AppTheme.outline }
            Column {
                anchors.centerIn: parent
                spacing: 6
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "paperclip"; size: 28; color: AppTheme.textSecondary }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.weight: Font.DemiBold
                    text: "Chưa có tài liệu"
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                    text: "Bấm \"Thêm\" để tải tài liệu lên"
                }
            }
        }
        Flow {
            id: cardsFlow
            objectName: "attachmentCards"
            visible: body.attachments.listState === TaskAttachmentsState.Shown
            width: parent.width
            spacing: 12
            Repeater {
                model: body.attachments.cards
                // 240 px, or the whole width where that is less.
                delegate: AttachmentCard { attachments: body.attachments; width: Math.min(240, cardsFlow.width) }
            }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: (drag) => { body.hovering = drag.hasUrls }
        onExited: body.hovering = false
        onDropped: (drop) => {
            body.hovering = false
            if (drop.hasUrls)
                body.attachments.dropFiles(drop.urls)
        }
    }

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: body.hovering || body.attachments.uploading
        radius: 12
        color: AppTheme.alpha(TaskColors.accent, 0.08)
        border.width: 1.5
        border.color: TaskColors.accent
        BtnSpinner {
            anchors.centerIn: parent
            visible: body.attachments.uploading
            color: TaskColors.accent
        }
        AppText {
            anchors.centerIn: parent
            visible: !body.attachments.uploading
            color: TaskColors.accent
            font.weight: Font.DemiBold
            text: "Thả để tải lên tài liệu"
        }
    }
}
