pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The empty session's welcome: a question and four suggestions that fill the composer when chosen.
Flickable {
    id: welcome

    signal suggestionChosen(string text)

    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: Math.min(520, welcome.width - 32)
        x: Math.round((welcome.width - width) / 2)
        y: Math.max(24, Math.round((welcome.height - implicitHeight) / 2))
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: AppTheme.alpha(AppTheme.brand, 0.12)
            AppIcon { anchors.centerIn: parent; name: "sparkles"; size: 32; color: AppTheme.brand }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: "Mình có thể giúp gì cho bạn?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.textSecondary
            text: "Hỏi bất cứ điều gì, hoặc chọn một gợi ý bên dưới để bắt đầu."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: [
                    { icon: "calendar-month", text: "Tổng hợp công việc hôm nay" },
                    { icon: "alert", text: "Giúp tôi tìm và sửa một lỗi code" },
                    { icon: "cursor-text", text: "Giải thích đoạn code này cho tôi" },
                    { icon: "pencil", text: "Soạn giúp tôi một tin nhắn thông báo" }
                ]
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "agentSuggestion"
                    width: chipRow.implicitWidth + 24
                    height: 36
                    radius: 18
                    color: chipMouse.containsMouse ? AppTheme.surfaceContainerHigh : AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.border
                    Row {
                        id: chipRow
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        AppIcon { name: chip.modelData.icon; size: 16; color: AppTheme.brand; y: Math.round((chipRow.height - height) / 2) }
                        AppText { text: chip.modelData.text; textFormat: Text.PlainText; y: Math.round((chipRow.height - height) / 2) }
                    }
                    MouseArea { id: chipMouse; anchors.fill: parent; hoverEnabled: true; onClicked: welcome.suggestionChosen(chip.modelData.text) }
                    FocusableArea { anchors.fill: parent; radius: 18; name: chip.modelData.text; onActivated: welcome.suggestionChosen(chip.modelData.text) }
                }
            }
        }
    }
}
