import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The room's upload banner: what is being sent or zipped and how far it is; a moving bar while the
// progress is not known.
Rectangle {
    id: banner

    required property ChatUploadQueue queue

    objectName: "uploadBanner"
    implicitHeight: column.implicitHeight + 16
    color: AppTheme.surfaceContainerHigh

    Column {
        id: column
        x: 14
        y: 8
        width: parent.width - 28
        spacing: 6
        Row {
            spacing: 8
            AppIcon {
                name: banner.queue ? banner.queue.bannerIcon : "paperclip"
                size: 18
                color: ChatColors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "uploadBannerText"
                anchors.verticalCenter: parent.verticalCenter
                text: banner.queue ? banner.queue.bannerText : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
                color: AppTheme.textPrimary
            }
        }
        ProgressBar {
            id: bar
            objectName: "uploadBannerBar"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: banner.queue ? banner.queue.bannerProgress : 0
            indeterminate: !banner.queue || banner.queue.bannerProgress <= 0
            background: Rectangle { radius: 3; color: AppTheme.alpha(ChatColors.accent, 0.18) }
            contentItem: Item {
                Rectangle {
                    visible: !bar.indeterminate
                    width: bar.visualPosition * bar.width
                    height: bar.height
                    radius: 3
                    color: ChatColors.accent
                }
                Rectangle {
                    visible: bar.indeterminate
                    width: bar.width * 0.3
                    height: bar.height
                    radius: 3
                    color: ChatColors.accent
                    XAnimator on x {
                        running: bar.indeterminate && bar.visible
                        from: -bar.width * 0.3
                        to: bar.width
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
