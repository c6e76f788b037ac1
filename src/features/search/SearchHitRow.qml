import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of the search results: the avatar with its group-type icon, the title (highlighted for
// people and chats), a second line (highlighted for messages), and a trailing part: a chevron and the
// chat's kind badge, a spinner or chat bubble for a person, the time for a message.
Item {
    id: row

    // Plain texts for the accessible name; the styled (escaped, maybe highlighted) ones are shown.
    property string title
    property string titleStyled
    property string text
    property string textStyled
    property string avatarUrl
    property string avatarName
    property string typeIcon
    property string badge
    property string timeText
    property bool opening: false
    property bool person: false
    signal tapped()

    implicitHeight: text !== "" && timeText !== "" ? 72 : 64
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title + (text !== "" ? ", " + text : "")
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
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        radius: 22
        imageUrl: row.avatarUrl
        displayName: row.avatarName
        tapAction: () => row.tapped()
        Rectangle {
            objectName: "typeIcon"
            visible: row.typeIcon !== ""
            width: 18
            height: 18
            radius: 9
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: AppTheme.surface
            AppIcon { anchors.centerIn: parent; name: row.typeIcon; size: 13; color: AppTheme.brand }
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 6
            Text {
                objectName: "hitTitle"
                width: parent.width - (time.visible ? time.implicitWidth + 6 : 0)
                textFormat: Text.StyledText
                text: row.titleStyled
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                id: time
                objectName: "hitTime"
                visible: row.timeText !== ""
                text: row.timeText
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.textFaint
            }
        }
        Text {
            objectName: "hitText"
            visible: row.text !== ""
            width: parent.width
            textFormat: Text.StyledText
            text: row.textStyled
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: row.timeText !== "" ? 2 : 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            color: AppTheme.textSecondary
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            objectName: "hitBadge"
            visible: row.badge !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 12
            height: 20
            radius: 10
            color: AppTheme.alpha(row.badge === "Bot" ? AppTokens.info : AppTheme.brand, 0.12)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.badge
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(11)
                color: row.badge === "Bot" ? AppTokens.info : AppTheme.brand
            }
        }
        BusyIndicator {
            objectName: "hitSpinner"
            visible: row.person && row.opening
            running: visible
            width: 22
            height: 22
        }
        AppIcon {
            visible: row.person && !row.opening
            name: "chat"
            size: 20
            color: AppTheme.brand
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            visible: row.badge !== ""
            name: "chevron-right"
            size: 20
            color: AppTheme.textFaint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
