import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets

// "Chọn văn bản": a message's text over the whole window, selectable, with "Sao chép tất cả".
Popup {
    id: page

    property string text
    signal copyAll(string text)

    objectName: "messageTextPage"
    parent: T.Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: AppTheme.pageBackground }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.surface
        AbstractButton {
            id: back
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            Accessible.name: "Quay lại"
            onClicked: page.close()
            background: Rectangle { radius: 20; color: back.hovered || back.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent" }
            contentItem: AppIcon { name: "arrow-left"; size: 22; color: AppTheme.textPrimary }
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Chọn văn bản"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(17)
            font.bold: true
            color: AppTheme.textPrimary
        }
        AbstractButton {
            id: copy
            objectName: "copyAll"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            Accessible.name: "Sao chép tất cả"
            AppToolTip {
                visible: copy.hovered
                text: "Sao chép tất cả"
            }
            onClicked: page.copyAll(page.text)
            background: Rectangle { radius: 20; color: copy.hovered || copy.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent" }
            contentItem: AppIcon { name: "content-copy"; size: 22; color: AppTheme.textPrimary }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: body.implicitHeight + 32
        clip: true
        TextEdit {
            id: body
            objectName: "messageTextBody"
            x: 16
            y: 16
            width: parent.width - 32
            text: page.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            cursorVisible: true
            wrapMode: TextEdit.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            color: AppTheme.textPrimary
            selectionColor: AppTheme.alpha(AppTheme.brand, 0.3)
        }
        ScrollBar.vertical: AppScrollBar {}
    }
}
