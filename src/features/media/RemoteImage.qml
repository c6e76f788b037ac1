import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// One picture from its URL, in memory only: a ring while it loads, the picture, or an error view with
// the reason and "Thử lại" (which restarts every failed picture of the window). Compact in the rail.
Item {
    id: root

    property string url
    property int fillMode: Image.PreserveAspectFit
    property bool compact: false
    readonly property bool failed: picState.status === RemoteImageState.Failed

    RemoteImageState {
        id: picState
        url: root.url
    }

    Image {
        id: picture
        anchors.fill: parent
        source: picState.source
        fillMode: root.fillMode
        asynchronous: true
        sourceSize.width: root.compact ? 260 : 0
        visible: picState.status === RemoteImageState.Ready && status === Image.Ready
    }

    LoadingView {
        anchors.centerIn: parent
        visible: picState.status === RemoteImageState.Loading || (picState.status === RemoteImageState.Ready && picture.status === Image.Loading)
        opacity: 0.54
        scale: root.compact ? 0.5 : 0.85
    }

    AppIcon {
        anchors.centerIn: parent
        visible: root.compact && (root.failed || picture.status === Image.Error)
        name: "image-broken"
        size: 22
        color: MediaColors.ink
        opacity: 0.24
    }

    Column {
        objectName: "imageError"
        anchors.centerIn: parent
        visible: !root.compact && (root.failed || picture.status === Image.Error)
        spacing: 0
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "image"; size: 56; color: MediaColors.ink; opacity: 0.4 }
        Item { width: 1; height: 10 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Không tải được ảnh"
            textFormat: Text.PlainText
            color: MediaColors.ink
            opacity: 0.7
            font.pixelSize: AppTheme.bodyMedium.size
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "imageErrorReason"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(360, implicitWidth)
            text: picState.reason
            textFormat: Text.PlainText
            color: MediaColors.ink
            opacity: 0.38
            font.pixelSize: AppTheme.bodySmall.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item { width: 1; height: 12 }
        Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            contentItem: Row {
                spacing: 6
                AppIcon { name: "refresh"; size: 18; color: MediaColors.ink; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "Thử lại"; color: MediaColors.ink; font.pixelSize: AppTheme.bodyMedium.size; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: picState.retry()
        }
    }
}
