import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A comment's file: 240 px wide, an icon by kind, the name (or "Video", "Âm thanh", "Tệp") and the size
// (or the kind's label). The whole card downloads the file into the cache ("Tải xuống"), then opens it
// ("Mở tệp"); after a failure it offers "Tải lại". A card without a URL ignores taps.
Rectangle {
    id: card
    property string url
    property string type
    property string name
    property string title
    property string subtitle
    readonly property AttachmentDownload download: dl

    objectName: "commentFileCard"
    radius: 10
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.8)
    Accessible.role: Accessible.Button
    Accessible.name: card.title

    AttachmentDownload {
        id: dl
        url: card.url
        fileName: card.name
        mode: AttachmentDownload.Cache
    }

    AppIcon {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 24
        color: TaskColors.accent
        name: card.type === "video" ? "filmstrip" : card.type === "audio" ? "music-note" : "file-document"
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            objectName: "fileTitle"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: Font.DemiBold
            text: card.title
        }
        AppText {
            objectName: "fileSubtitle"
            width: parent.width
            elide: Text.ElideRight
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: card.subtitle
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        AppIcon {
            anchors.centerIn: parent
            visible: dl.state !== AttachmentDownload.Downloading
            size: 20
            name: dl.state === AttachmentDownload.Downloaded ? "open-in-new"
                : dl.state === AttachmentDownload.Error ? "refresh" : "tray-arrow-down"
            color: dl.state === AttachmentDownload.Downloaded ? TaskColors.accent
                 : dl.state === AttachmentDownload.Error ? TaskColors.danger : AppTheme.textSecondary
        }
        ProgressRing {
            anchors.centerIn: parent
            visible: dl.state === AttachmentDownload.Downloading
            value: dl.progress
            color: TaskColors.accent
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: card.url !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: dl.press()
    }
    FocusableArea { anchors.fill: parent; radius: 10; name: card.title; onActivated: dl.press() }
    AppToolTip { visible: mouse.containsMouse && dl.tip !== ""; text: dl.tip }
}
