import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// The call with no video anywhere: the caller's or group's avatar (rings while connecting or ringing,
// a "+N" pill for a group call), the title, the status line, and the controls at the bottom.
Item {
    id: layout
    objectName: "callAudioLayout"

    required property CallWindowViewModel view

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        width: parent.width - 48
        spacing: 0

        RippleAnimation {
            objectName: "audioRipple"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            avatarRadius: 48
            active: layout.view.ringing

            UserAvatar {
                objectName: "audioAvatar"
                anchors.centerIn: parent
                imageUrl: layout.view.avatarUrl
                displayName: layout.view.title
                radius: 48
                speaking: layout.view.speaking
            }
            Rectangle {
                objectName: "remoteCountPill"
                visible: layout.view.badgeText !== ""
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: -4
                anchors.bottomMargin: -2
                width: pillText.implicitWidth + 14
                height: 22
                radius: 11
                color: CallColors.accept
                border.width: 2
                border.color: CallColors.background

                Text {
                    id: pillText
                    objectName: "remoteCountText"
                    anchors.centerIn: parent
                    text: layout.view.badgeText
                    textFormat: Text.PlainText
                    color: CallColors.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.labelSmall.size
                    font.bold: true
                }
            }
        }
        Text {
            objectName: "audioTitle"
            Layout.fillWidth: true
            Layout.topMargin: 28
            text: layout.view.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: CallColors.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(20)
            font.weight: Font.ExtraBold
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: 6

            Rectangle {
                objectName: "activeDot"
                visible: layout.view.active
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: CallColors.accept
            }
            Text {
                objectName: "audioStatus"
                text: layout.view.statusLine
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
            }
        }
    }

    CallControlsRow {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        view: layout.view
    }
}
