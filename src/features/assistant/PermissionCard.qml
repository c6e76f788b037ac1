import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// A tool the agent asks to run: its name, description and input preview, and "Từ chối" / "Cho phép".
// Both buttons stay enabled: the card goes when the chat removes the request.
Item {
    id: card

    property string toolName
    property string description
    property string inputPreview

    signal respond(bool allow)

    implicitHeight: frame.height + 8

    Rectangle {
        id: frame
        objectName: "permissionCard"
        x: 12
        width: Math.min(560, card.width - 24)
        height: column.implicitHeight + 28
        radius: 16
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.alpha(AppTokens.warning, 0.5)

        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: frame.width - 28
            spacing: 10

            RowLayout {
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    radius: 8
                    color: AppTheme.alpha(AppTokens.warning, 0.12)
                    AppIcon { anchors.centerIn: parent; name: "alert"; size: 20; color: AppTokens.warning }
                }
                Column {
                    Layout.fillWidth: true
                    AppText {
                        text: "Yêu cầu chạy công cụ"
                        textFormat: Text.PlainText
                        role: AppTheme.labelMedium
                        color: AppTheme.textSecondary
                    }
                    AppText {
                        objectName: "permissionToolName"
                        width: parent.width
                        text: card.toolName !== "" ? card.toolName : "Công cụ"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.scaled(15)
                        font.weight: Font.Bold
                    }
                }
            }

            AppText {
                Layout.fillWidth: true
                visible: card.description !== ""
                text: card.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.scaled(14)
            }

            Rectangle {
                Layout.fillWidth: true
                visible: card.inputPreview !== ""
                Layout.preferredHeight: preview.implicitHeight + 16
                radius: 8
                color: AppTheme.surfaceContainerLow
                TextEdit {
                    id: preview
                    x: 8
                    y: 8
                    width: parent.width - 16
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    text: card.inputPreview
                    color: AppTheme.textPrimary
                    font.family: "monospace"
                    font.pixelSize: AppTheme.scaled(12.5)
                }
            }

            RowLayout {
                spacing: 10
                AppDialogButton {
                    objectName: "permissionDeny"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: "cancel"
                    textColor: AppTheme.danger
                    text: "Từ chối"
                    onClicked: card.respond(false)
                }
                AppDialogButton {
                    objectName: "permissionAllow"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cho phép"
                    onClicked: card.respond(true)
                }
            }
        }
    }
}
