import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The pill-shaped search field of the app bar: a magnifier, the text, and a clear button (a crossed
// circle) while it holds text.
Rectangle {
    id: pill

    property alias text: input.text
    property string hint
    readonly property TextField input: input
    signal cleared()

    implicitHeight: 40
    radius: 20
    color: AppTheme.surfaceContainerHigh
    border.width: input.activeFocus ? 1 : 0
    border.color: AppTheme.brand

    AppIcon {
        id: magnifier
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: AppTheme.textSecondary
    }

    TextField {
        id: input
        objectName: "searchInput"
        anchors.left: magnifier.right
        anchors.leftMargin: 6
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: pill.hint
        placeholderTextColor: AppTheme.textFaint
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        background: null
        leftPadding: 0
        rightPadding: 0
        Accessible.name: pill.hint
    }

    AbstractButton {
        id: clear
        objectName: "searchClear"
        visible: input.text !== ""
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        Accessible.name: "Xoá nội dung tìm kiếm"
        onClicked: {
            pill.cleared()
            input.forceActiveFocus()
        }
        background: Rectangle {
            radius: 15
            color: clear.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            border.width: clear.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.textSecondary }
    }
}
