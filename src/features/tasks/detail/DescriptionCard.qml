pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The task's description: its text, selectable, with the copy button beside it, and its images as
// 150 × 112 thumbnails. Nothing when the description has neither. Images load only from URLs the app
// may fetch (https, or http where the deployment allows it); the others show the photo icon.
Rectangle {
    id: card

    required property TaskDetailState detail
    readonly property bool hasText: detail.descriptionText !== ""
    readonly property bool hasImages: detail.descriptionImages.length > 0
    signal imageTapped(int index)

    objectName: "descriptionCard"
    visible: hasText || hasImages
    implicitHeight: visible ? column.implicitHeight + 28 : 0
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.7)

    Column {
        id: column
        x: 14; y: 14
        width: parent.width - 28
        spacing: 10

        Item {
            visible: card.hasText
            width: parent.width
            height: visible ? Math.max(descriptionText.implicitHeight, 34) : 0
            TextEdit {
                id: descriptionText
                objectName: "descriptionText"
                anchors.left: parent.left
                anchors.right: copyButton.left
                anchors.rightMargin: 8
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: AppTheme.textPrimary
                selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                selectedTextColor: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                text: card.detail.descriptionText
            }
            RoundIconButton {
                id: copyButton
                objectName: "copyDescriptionButton"
                anchors.right: parent.right
                anchors.top: parent.top
                iconName: card.detail.copied ? "check" : "content-copy"
                iconColor: card.detail.copied ? TaskColors.accent : AppTheme.textSecondary
                tooltip: "Sao chép mô tả"
                onClicked: card.detail.copyDescription()
            }
        }

        Flow {
            objectName: "descriptionImages"
            visible: card.hasImages
            width: parent.width
            spacing: 8
            Repeater {
                model: card.detail.descriptionImages
                delegate: Rectangle {
                    id: thumb
                    required property string modelData
                    required property int index
                    objectName: "descriptionThumb"
                    width: 150; height: 112
                    radius: 8
                    clip: true
                    color: AppTheme.surfaceContainerHigh
                    Image {
                        id: picture
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 300
                        source: Kit.loadableImageUrl(thumb.modelData)
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: picture.status === Image.Error || picture.status === Image.Null
                        name: "image"; size: 28; color: AppTheme.onSurfaceVariant
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.imageTapped(thumb.index) }
                }
            }
        }
    }
}
