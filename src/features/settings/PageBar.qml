import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets

// The bar of a settings page on narrow windows (wide windows frame the page with the top bar): a way
// back when the router can pop, the title, and room for actions at the right (`actions`).
Rectangle {
    id: bar

    property string title
    property AppRouter router
    property bool back: router !== null && router.canPop
    default property alias actions: actionRow.data

    objectName: "pageBar"
    height: 56
    color: AppTheme.bar

    Item {
        id: backButton
        objectName: "pageBackButton"
        visible: bar.back
        x: 8
        width: visible ? 40 : 0
        height: 40
        anchors.verticalCenter: parent.verticalCenter
        AppIcon { anchors.centerIn: parent; name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: backFocus.activated() }
        FocusableArea {
            id: backFocus
            anchors.fill: parent
            radius: 20
            name: "Quay lại"
            onActivated: if (bar.router) bar.router.pop()
        }
    }
    AppText {
        objectName: "pageTitle"
        anchors.left: backButton.right
        anchors.leftMargin: bar.back ? 8 : 16
        anchors.right: actionRow.left
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.titleLarge
        font.weight: Font.Bold
        elide: Text.ElideRight
        text: bar.title
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
