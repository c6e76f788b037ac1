pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The description: a growing multi-line field (Ctrl+V takes pictures and copied files, dropped files
// land here), its images as thumbnails, and "Thêm ảnh" with its hint.
Column {
    id: field

    property TaskForm form: null
    readonly property alias textArea: area

    spacing: 10

    Item {
        id: zone
        width: parent.width
        height: Math.max(4 * 24 + 28, area.implicitHeight)

        PasteImageInput {
            id: paste
            anchors.fill: parent
            takesFiles: true
            offersImagePaste: true
            onImagePasteRequested: if (field.form) field.form.pasteImagesFromMenu()
            onImages: list => { if (field.form) field.form.addPastedImages(list) }
            onFiles: paths => { if (field.form) field.form.addPastedPaths(paths) }
            TextArea {
                id: area
                objectName: "descriptionField"
                wrapMode: TextEdit.Wrap
                leftPadding: 40
                topPadding: 14
                bottomPadding: 14
                rightPadding: 14
                placeholderText: "Nhập mô tả chi tiết cho nhiệm vụ này (bắt buộc)..."
                placeholderTextColor: AppTheme.textFaint
                color: AppTheme.textPrimary
                selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyLarge.size
                textFormat: TextEdit.PlainText
                text: field.form ? field.form.descriptionText : ""
                onTextChanged: if (field.form && field.form.descriptionText !== text) field.form.descriptionText = text
                background: Rectangle {
                    radius: 12
                    color: AppTokens.inputFill
                    border.color: area.activeFocus ? AppTheme.brand : AppTheme.border
                    border.width: area.activeFocus ? 1.5 : 1
                }
                AppIcon {
                    x: 12
                    y: 14
                    name: "cursor-text"
                    size: 18
                    color: AppTheme.textSecondary
                }
            }
        }

        DropArea {
            id: drop
            anchors.fill: parent
            onDropped: dropEvent => {
                if (dropEvent.hasUrls && field.form)
                    field.form.addDroppedFiles(dropEvent.urls)
            }
        }
        Rectangle {
            objectName: "descDropOverlay"
            anchors.fill: parent
            visible: drop.containsDrag
            radius: 12
            color: AppTheme.alpha(AppTheme.brand, 0.08)
            border.width: 2
            border.color: AppTheme.brand
            AppText {
                anchors.centerIn: parent
                role: AppTheme.titleSmall
                font.pixelSize: AppTheme.titleSmall.size
                font.weight: Font.DemiBold
                color: AppTheme.brand
                text: "Thả ảnh vào mô tả"
            }
        }
    }

    Flow {
        width: parent.width
        spacing: 8
        visible: field.form !== null && field.form.images.count > 0
        Repeater {
            model: field.form ? field.form.images : null
            delegate: DescImageThumb {
                onPreviewRequested: index => field.openPreview(source, stored)
                onRemoveRequested: index => { if (field.form) field.form.removeImage(index) }
            }
        }
    }

    Row {
        width: parent.width
        spacing: 8
        Rectangle {
            id: addImage
            objectName: "addDescImage"
            width: addRow.implicitWidth + 16
            height: 32
            radius: 8
            color: addHover.hovered ? AppTokens.brandTint : "transparent"
            HoverHandler { id: addHover }
            Row {
                id: addRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "image"
                    size: 16
                    color: AppTheme.brand
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    role: AppTheme.labelLarge
                    font.pixelSize: AppTheme.scaled(13)
                    font.weight: Font.DemiBold
                    color: AppTheme.brand
                    text: "Thêm ảnh"
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (field.form) field.form.pickImages()
            }
            FocusableArea {
                anchors.fill: parent
                name: "Thêm ảnh"
                radius: 8
                onActivated: if (field.form) field.form.pickImages()
            }
        }
        AppText {
            width: parent.width - addImage.width - 8
            anchors.verticalCenter: addImage.verticalCenter
            role: AppTheme.bodySmall
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.textSecondary
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            text: "Hoặc dán ảnh bằng Ctrl+V, kéo ảnh thả vào ô mô tả"
        }
    }

    Component {
        id: previewComponent
        DescImagePreview {}
    }
    function openPreview(source: string, stored: bool) {
        const popup = previewComponent.createObject(field, { source: stored ? Kit.loadableImageUrl(source) : source }) as DescImagePreview
        if (popup)
            popup.open()
    }
}
