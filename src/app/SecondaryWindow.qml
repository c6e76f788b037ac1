import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// The window of the call application, with its own engine and providers (the media window runs the
// media feature's MediaWindowRoot instead).
Window {
    id: window

    property string kind: "call"
    property double windowId: 0

    width: 420
    height: 640
    title: "Kestrovane – Cuộc gọi"
    color: AppTheme.pageBackground

    EmptyState {
        anchors.fill: parent
        icon: "person"
        title: "Cuộc gọi"
        subtitle: "Không có cuộc gọi nào đang diễn ra."
    }
    KitOverlay { anchors.fill: parent; confirmDialogs: false }
}
