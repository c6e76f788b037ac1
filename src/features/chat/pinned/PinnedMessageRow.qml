import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One pinned message: the sender's avatar, name and time, the preview on at most two lines, and with
// the right to unpin a cross "Bỏ ghim".
Item {
    id: row

    property string senderName
    property string avatarUrl
    property string time
    property string preview
    property bool canUnpin: false
    signal tapped()
    signal unpinRequested()

    implicitHeight: Math.max(64, texts.implicitHeight + 20)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: senderName + ": " + preview
    Keys.onReturnPressed: row.tapped()
    Keys.onEnterPressed: row.tapped()

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
        border.width: row.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    UserAvatar {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 22
        imageUrl: row.avatarUrl
        displayName: row.senderName
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: unpin.visible ? unpin.left : parent.right
        anchors.rightMargin: unpin.visible ? 4 : 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Item {
            width: parent.width
            height: name.implicitHeight
            Text {
                id: name
                anchors.left: parent.left
                anchors.right: time.left
                anchors.rightMargin: 8
                text: row.senderName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(14)
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                id: time
                anchors.right: parent.right
                text: row.time
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.textFaint
            }
        }
        EmojiText {
            objectName: "pinnedPreviewText"
            width: parent.width
            maximumLineCount: 2
            plainText: row.preview
            font.pixelSize: AppTheme.scaled(13)
            color: AppTheme.textSecondary
        }
    }
    AbstractButton {
        id: unpin
        objectName: "unpinButton"
        visible: row.canUnpin
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        Accessible.name: "Bỏ ghim"
        onClicked: row.unpinRequested()
        AppToolTip { text: "Bỏ ghim"; visible: unpin.hovered }
        background: Rectangle {
            radius: 18
            color: unpin.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            border.width: unpin.visualFocus ? 2 : 0
            border.color: AppTheme.brand
        }
        contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.textSecondary }
    }
}
