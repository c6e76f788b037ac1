import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Shown instead of the composer's field while a voice clip records: the pulsing dot, "Đang ghi âm"
// with the elapsed time, cancel and send.
Rectangle {
    id: bar

    required property VoiceRecording voice

    objectName: "recordingBar"
    implicitHeight: 64
    color: AppTheme.surface

    Rectangle {
        anchors.fill: parent
        color: AppTheme.alpha(AppTheme.error, 0.18)
        Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.error, 0.3) }
    }

    RecordingDot {
        id: dot
        x: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    Column {
        anchors.left: dot.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Text {
            text: "Đang ghi âm"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            font.weight: Font.DemiBold
            color: AppTheme.error
        }
        Text {
            objectName: "recordingTime"
            text: bar.voice ? bar.voice.timeText : "00:00"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.headlineSmall.size
            font.bold: true
            color: AppTheme.textPrimary
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        RoundButton {
            id: cancelButton
            objectName: "cancelRecording"
            width: 46
            height: 46
            Accessible.name: "Huỷ ghi âm"
            AppToolTip {
                visible: cancelButton.hovered
                text: "Huỷ ghi âm"
            }
            onClicked: bar.voice.cancel()
            contentItem: AppIcon { name: "delete"; size: 22; color: AppTheme.error }
            background: Rectangle {
                radius: 23
                color: AppTheme.alpha(AppTheme.error, 0.12)
                border.width: parent.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
        }
        RoundButton {
            id: sendButton
            objectName: "sendRecording"
            width: 46
            height: 46
            Accessible.name: "Gửi"
            AppToolTip {
                visible: sendButton.hovered
                text: "Gửi"
            }
            onClicked: bar.voice.stopAndSend()
            contentItem: AppIcon { name: "send"; size: 20; color: AppTheme.onBrand }
            background: Rectangle {
                radius: 23
                color: ChatColors.accent
                border.width: parent.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.textPrimary
            }
        }
    }
}
