import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// A call ringing on this device: the caller's or group's avatar in rings, the title, what kind of call
// it is, and at the bottom decline (left) and accept (right, pulsing). Only the first tap of either is
// sent; then both are inert and the rings stop.
Item {
    id: screen
    objectName: "callIncomingScreen"

    required property CallWindowViewModel view
    property bool acting: false

    function act(method) {
        if (screen.acting)
            return
        screen.acting = true
        if (method === "accept")
            screen.view.accept()
        else
            screen.view.decline()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 56
        spacing: 0

        Item { Layout.fillHeight: true }
        RippleAnimation {
            objectName: "incomingRipple"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            avatarRadius: 48
            active: !screen.acting

            UserAvatar {
                anchors.centerIn: parent
                imageUrl: screen.view.avatarUrl
                displayName: screen.view.title
                radius: 48
            }
        }
        Text {
            objectName: "incomingTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 28
            text: screen.view.title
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
        Text {
            objectName: "incomingKind"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            text: screen.view.incomingText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 60
                AnswerButton {
                    objectName: "incomingDecline"
                    anchors.centerIn: parent
                    size: 52
                    icon: "phone-declined"
                    name: "Từ chối"
                    fill: CallColors.decline
                    onActivated: screen.act("decline")
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 60
                AnswerButton {
                    objectName: "incomingAccept"
                    anchors.centerIn: parent
                    size: 52
                    icon: "phone"
                    name: "Nghe"
                    fill: CallColors.accept
                    pulse: true
                    onActivated: screen.act("accept")
                }
            }
        }
    }
}
