import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls
import Kestrovane.Theme

// The call page's end screen, after a call that this user did not end: on the call's backdrop, a card
// with the reason's icon in two rings (amber crossed-out signal for a lost connection, else a red
// telephone with a cross), the title, the two lines of the reason and "Đóng".
Item {
    id: screen

    required property CallPageModel call

    signal closeRequested()

    objectName: "mobileCallEndScreen"

    CallBackground {
        anchors.fill: parent
        avatarUrl: screen.call.endedAvatarUrl
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.max(0, Math.min(screen.width - 48, 400))
        height: content.implicitHeight + 56
        radius: 24
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Column {
            id: content
            anchors.top: parent.top
            anchors.topMargin: 28
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.width - 48
            spacing: 0

            Item {
                readonly property color tone: screen.call.networkLost ? CallPageColors.amber : CallColors.decline
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(parent.tone.r, parent.tone.g, parent.tone.b, 0.12)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 68
                    height: 68
                    radius: width / 2
                    color: Qt.rgba(parent.tone.r, parent.tone.g, parent.tone.b, 0.22)
                }
                AppIcon {
                    objectName: "endIcon"
                    anchors.centerIn: parent
                    name: screen.call.networkLost ? "signal-off" : "phone-remove"
                    size: 34
                    color: parent.tone
                }
            }

            Item { width: 1; height: 20 }

            Text {
                objectName: "endTitle"
                width: parent.width
                text: screen.call.endedTitle
                textFormat: Text.PlainText
                color: CallColors.ink
                font.pixelSize: AppTheme.scaled(22)
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Item { width: 1; height: 10 }

            Text {
                objectName: "endHeadline"
                width: parent.width
                text: screen.call.endedHeadline
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.9)
                font.pixelSize: AppTheme.scaled(16)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item { width: 1; height: 6 }

            Text {
                objectName: "endDetail"
                width: parent.width
                text: screen.call.endedDetail
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.65)
                font.pixelSize: AppTheme.scaled(13)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item { width: 1; height: 24 }

            CallCloseButton {
                objectName: "endCloseButton"
                width: parent.width
                onActivated: screen.closeRequested()
            }
        }
    }
}
