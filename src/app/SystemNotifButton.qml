pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The system-notification bell: the unread count on a red badge, and a dropdown of the latest ten
// notifications with "mark all read" and a link to the full history.
Item {
    id: bell

    objectName: "systemNotifButton"
    property AppRouter router
    readonly property ShellState shellState: shellStateWatch.value
    ShellStateWatch { id: shellStateWatch }
    readonly property var rows: shellState !== null ? shellState.systemNotifications : []
    readonly property int unread: shellState !== null ? shellState.systemUnread : 0
    readonly property bool wide: Kit.isWideLayout(Window.width)

    implicitWidth: 40
    implicitHeight: 40

    TopBarIconButton {
        anchors.fill: parent
        icon: "bell-outline"
        tooltip: "Thông báo hệ thống"
        tooltipSuppressed: dropdown.opened
        onClicked: dropdown.opened ? dropdown.close() : dropdown.open()
    }
    CountBadge {
        objectName: "bellBadge"
        x: parent.width - width - 2
        y: 2
        count: bell.unread
        cap: 5
    }

    // The dropdown takes the keyboard (Tab walks its entries, Escape closes it) and gives it back.
    readonly property FocusReturn dropdownFocusBack: FocusReturn { popup: dropdown }
    function closeDropdown() {
        dropdown.close()
    }

    Popup {
        id: dropdown
        objectName: "notifDropdown"
        x: bell.width - width
        y: bell.height + 8
        width: 380
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Item {}

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 180; easing.type: Easing.OutCubic }
        }
        transformOrigin: Item.TopRight

        // The panel is built at the first open, not with the top bar: a loader fills the popup's content
        // item, and the panel the loader.
        property bool built: false
        onAboutToShow: {
            if (built)
                return
            built = true
            panelLoader.setSource("SystemNotifPanel.qml", { bell: bell })
        }
        Loader {
            id: panelLoader
            anchors.fill: parent
        }
    }
}
