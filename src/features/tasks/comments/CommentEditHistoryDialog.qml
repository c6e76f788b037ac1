pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Lịch sử chỉnh sửa": the earlier versions of a comment, newest first.
Popup {
    id: dialog

    required property string commentId
    readonly property CommentEditHistory history: watch.value
    readonly property int loadState: history ? history.state : CommentEditHistory.Loading

    objectName: "commentHistoryDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(440, (parent ? parent.width : 480) - 32)
    height: Math.min(480, column.implicitHeight)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(24, Math.round((parent.height - height) / 2)) : 0
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    background: Rectangle { radius: 16; color: AppTheme.dialogSurface; clip: true }

    CommentEditHistoryWatch { id: watch; commentId: dialog.commentId }

    Column {
        id: column
        width: dialog.width
        Rectangle {
            width: parent.width
            height: 76
            radius: 16
            color: TaskColors.accent
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: TaskColors.accent }
            Rectangle {
                x: 16; anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40; radius: 20
                color: AppTheme.alpha("white", 0.2)
                AppIcon { anchors.centerIn: parent; name: "clock"; size: 22; color: "white" }
            }
            Column {
                x: 68; anchors.verticalCenter: parent.verticalCenter
                AppText { font.pixelSize: AppTheme.titleLarge.size; font.weight: Font.Bold; color: "white"; text: "Lịch sử chỉnh sửa" }
                AppText { font.pixelSize: AppTheme.bodySmall.size; color: AppTheme.alpha("white", 0.7); text: "Các phiên bản trước của bình luận" }
            }
        }
        Item {
            width: parent.width
            height: dialog.loadState === CommentEditHistory.Loaded && entries.count > 0
                    ? Math.min(entries.contentHeight, 480 - 76 - 52) : 120
            BusyIndicator { anchors.centerIn: parent; running: dialog.loadState === CommentEditHistory.Loading; visible: running }
            AppText {
                objectName: "historyError"
                anchors.centerIn: parent
                visible: dialog.loadState === CommentEditHistory.Failed
                color: AppTheme.textSecondary
                text: "Không tải được lịch sử"
            }
            Column {
                anchors.centerIn: parent
                visible: dialog.loadState === CommentEditHistory.Loaded && entries.count === 0
                spacing: 8
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "clock"; size: 40; color: AppTheme.alpha(AppTheme.textSecondary, 0.4) }
                AppText { objectName: "historyEmpty"; color: AppTheme.textSecondary; text: "Chưa có lịch sử chỉnh sửa" }
            }
            ListView {
                id: entries
                objectName: "historyEntries"
                anchors.fill: parent
                clip: true
                visible: dialog.loadState === CommentEditHistory.Loaded
                model: dialog.history ? dialog.history.entries : []
                ScrollBar.vertical: AppScrollBar {}
                delegate: Item {
                    id: entry
                    required property var modelData
                    required property int index
                    width: entries.width
                    height: entryColumn.implicitHeight + 20
                    Rectangle { visible: entry.index > 0; width: parent.width; height: 1; color: AppTheme.divider }
                    Column {
                        id: entryColumn
                        x: 16; y: 10
                        width: parent.width - 32
                        spacing: 4
                        AppText { role: AppTheme.labelSmall; color: AppTheme.textSecondary; text: entry.modelData.time }
                        TextEdit {
                            width: parent.width
                            textFormat: TextEdit.PlainText
                            text: entry.modelData.oldContent
                            wrapMode: TextEdit.Wrap
                            readOnly: true
                            selectByMouse: true
                            color: AppTheme.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.bodyMedium.size
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 52
            AppDialogButton {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Đóng"
                onClicked: dialog.close()
            }
        }
    }
}
