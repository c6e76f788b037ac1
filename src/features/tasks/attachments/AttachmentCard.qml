import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// One attachment, 240 px wide. A picture shows itself at 4:3 above its name, size and download button;
// any other attachment is a row with its icon, name, size ("Liên kết" for a link) and the download button
// (none for a link). Links and HTML pages are accented. The uploader gets a cross ("Gỡ tệp") in the top
// right corner. The card opens its attachment when it has a URL.
Rectangle {
    id: card

    required property string attachmentId
    required property string fileName
    required property string subtitle
    required property int kind
    required property string url
    required property url imageSource
    required property bool canRemove
    required property bool accented
    required property bool tappable
    required property bool showDownload
    property TaskAttachmentsState attachments
    readonly property bool isImage: kind === TaskAttachmentsState.Image

    objectName: "attachmentCard"
    width: 240
    height: isImage ? 180 + 52 : 64
    radius: 12
    clip: true
    color: accented ? AppTheme.alpha(TaskColors.accent, 0.06) : AppTheme.surface
    border.width: 1
    border.color: accented ? AppTheme.alpha(TaskColors.accent, 0.35) : AppTheme.alpha(AppTheme.outlineVariant, 0.8)

    MouseArea {
        anchors.fill: parent
        enabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (card.attachments) card.attachments.open(card.attachmentId)
    }
    FocusableArea {
        anchors.fill: parent
        radius: 12
        visible: card.tappable
        name: card.fileName
        onActivated: if (card.attachments) card.attachments.open(card.attachmentId)
    }

    // Picture card.
    Rectangle {
        id: picture
        visible: card.isImage
        width: parent.width
        height: 180
        color: AppTheme.surfaceContainerHigh
        Image {
            id: image
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 480
            source: card.isImage ? card.imageSource : ""
        }
        AppIcon {
            anchors.centerIn: parent
            visible: image.status === Image.Error || image.status === Image.Null
            name: "image"; size: 32; color: AppTheme.onSurfaceVariant
        }
    }

    // File row: icon (or the line under the picture).
    Rectangle {
        id: iconBox
        visible: !card.isImage
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36; height: 36; radius: 10
        color: card.accented ? TaskColors.accent : AppTheme.alpha(AppTheme.textPrimary, 0.05)
        AppIcon {
            anchors.centerIn: parent
            size: 20
            name: card.kind === TaskAttachmentsState.Link ? "link" : "file-outline"
            color: card.accented ? "white" : AppTheme.textSecondary
        }
    }
    Column {
        id: texts
        x: card.isImage ? 12 : iconBox.x + iconBox.width + 10
        y: card.isImage ? picture.height + 8 : (card.height - height) / 2
        width: card.width - x - (card.showDownload ? 32 + 16 : 12) - (card.canRemove && !card.isImage ? 22 : 0)
        spacing: 2
        AppText {
            objectName: "attachmentName"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: Font.DemiBold
            text: card.fileName
        }
        AppText {
            objectName: "attachmentSubtitle"
            width: parent.width
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            elide: Text.ElideRight
            text: card.subtitle
        }
    }
    DownloadButton {
        visible: card.showDownload
        anchors.right: parent.right
        anchors.rightMargin: 10 + (card.canRemove && !card.isImage ? 22 : 0)
        y: card.isImage ? picture.height + 10 : (card.height - height) / 2
        url: card.showDownload ? card.url : ""
        fileName: card.fileName
    }

    // The uploader's cross.
    Rectangle {
        id: removeButton
        objectName: "removeAttachment"
        visible: card.canRemove
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        width: 22; height: 22; radius: 11
        color: card.isImage ? AppTheme.alpha("black", 0.6) : (removeMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent")
        Accessible.role: Accessible.Button
        Accessible.name: "Gỡ tệp"
        AppIcon { anchors.centerIn: parent; name: "close"; size: 14; color: card.isImage ? "white" : AppTheme.textSecondary }
        MouseArea {
            id: removeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (card.attachments) card.attachments.remove(card.attachmentId)
        }
        FocusableArea {
            anchors.fill: parent
            radius: 11
            name: "Gỡ tệp"
            onActivated: if (card.attachments) card.attachments.remove(card.attachmentId)
        }
        AppToolTip { visible: removeMouse.containsMouse; text: "Gỡ tệp" }
    }
}
