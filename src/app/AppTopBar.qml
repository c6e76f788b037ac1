import QtQuick
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme

// The strip across the top of the desktop chrome: the product name and, on a few pages, a back button;
// the page's own actions (the task form's save slot); search, the system-notification bell and the
// account menu.
Rectangle {
    id: bar

    objectName: "appTopBar"
    property string path
    property AppRouter router
    property bool showBack: false
    property bool showSaveSlot: false
    signal backRequested()

    implicitHeight: 56
    color: AppTheme.bar

    // Two soft shadows in light mode.
    Rectangle {
        visible: !AppTheme.dark
        anchors.top: parent.bottom
        width: parent.width
        height: 3
        gradient: Gradient {
            GradientStop { position: 0; color: AppTokens.barShadow }
            GradientStop { position: 1; color: AppTheme.alpha(AppTokens.shadowInk, 0) }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.alpha(AppTheme.outlineVariant, 0.7)
    }

    Row {
        id: leftGroup
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        AppText {
            objectName: "productName"
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleLarge
            font.pixelSize: AppTheme.scaled(18)
            font.weight: 800
            font.letterSpacing: -0.4
            color: AppTheme.textPrimary
            text: "Kestrovane"
        }
        Item { width: 12; height: 1; visible: bar.showBack }
        Rectangle {
            visible: bar.showBack
            anchors.verticalCenter: parent.verticalCenter
            width: 1; height: 20
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.6)
        }
        Item { width: 4; height: 1; visible: bar.showBack }
        TopBarIconButton {
            objectName: "backButton"
            visible: bar.showBack
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 36; implicitHeight: 36
            icon: "arrow-left"
            tooltip: "Quay lại"
            onClicked: bar.backRequested()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        // The open task form's save button sits here (the tasks feature's file, loaded on the form's
        // paths); empty while no form publishes one.
        Loader {
            objectName: "saveSlot"
            visible: bar.showSaveSlot
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            active: bar.showSaveSlot
            source: active ? Frame.topBarActionUrl(bar.path) : ""
        }
        TopBarIconButton {
            objectName: "searchButton"
            icon: "magnify"
            tooltip: "Tìm kiếm"
            onClicked: if (bar.router) bar.router.push("/search")
        }
        SystemNotifButton {
            id: bell
            router: bar.router
        }
        Item { width: 4; height: 1 }
        AccountMenuButton {
            anchors.verticalCenter: parent.verticalCenter
            router: bar.router
        }
        Item { width: 4; height: 1 }
    }
}
