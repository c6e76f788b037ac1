import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// The window of a secondary application (media viewer or call), with its own engine and providers.
Window {
    id: window

    property string kind: "call"
    property double windowId: 0

    width: kind === "media" ? 1100 : 420
    height: kind === "media" ? 760 : 640
    title: kind === "media" ? "Kestrovane – Xem ảnh và video" : "Kestrovane – Cuộc gọi"
    color: AppTheme.pageBackground

    EmptyState {
        anchors.fill: parent
        icon: window.kind === "media" ? "folder" : "person"
        title: window.kind === "media" ? "Ảnh và video" : "Cuộc gọi"
        subtitle: window.kind === "media" ? "Chọn một ảnh hoặc video để xem tại đây."
                                          : "Không có cuộc gọi nào đang diễn ra."
    }
    KitOverlay { anchors.fill: parent }
}
