import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls
import Kestrovane.Theme

// The call without a page frame: the avatar stage, or in video mode the title and status at the top over
// a progress indicator (the video itself shows in the call window), and the controls at the bottom.
Item {
    id: body

    required property CallPageModel call

    objectName: "callBody"

    // The avatar stage.
    Item {
        objectName: "callAvatarStage"
        anchors.fill: parent
        visible: !body.call.videoMode

        CallBackground {
            anchors.fill: parent
            avatarUrl: body.call.avatarUrl
        }

        Column {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -48
            width: Math.max(0, Math.min(body.width - 48, 560))
            spacing: 0

            RippleAnimation {
                objectName: "callRipple"
                anchors.horizontalCenter: parent.horizontalCenter
                avatarRadius: 68
                active: body.call.connecting && body.visible
                UserAvatar {
                    objectName: "callAvatar"
                    anchors.centerIn: parent
                    imageUrl: body.call.avatarUrl
                    displayName: body.call.title
                    radius: 68
                    icon: body.call.oneToOne ? "" : "group"
                    speaking: body.call.speaking
                }
            }

            Item { width: 1; height: 28 }

            Text {
                objectName: "callTitle"
                width: parent.width
                text: body.call.title
                textFormat: Text.PlainText
                color: CallColors.ink
                font.pixelSize: AppTheme.scaled(28)
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Item { width: 1; height: 10 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Rectangle {
                    objectName: "callActiveDot"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: body.call.active
                    width: 8
                    height: 8
                    radius: 4
                    color: CallColors.accept
                }
                Text {
                    objectName: "callStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.call.statusText
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.pixelSize: AppTheme.scaled(16)
                }
            }
        }
    }

    // The video stage: the video runs in the call window, so the main window waits with a spinner.
    Item {
        objectName: "callVideoStage"
        anchors.fill: parent
        visible: body.call.videoMode

        CallSpinner {
            objectName: "callVideoSpinner"
            anchors.centerIn: parent
            running: parent.visible
        }

        Column {
            anchors.top: parent.top
            anchors.topMargin: 32
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, body.width - 48)
            spacing: 6

            Text {
                objectName: "callVideoTitle"
                width: parent.width
                text: body.call.title
                textFormat: Text.PlainText
                color: CallColors.ink
                font.pixelSize: AppTheme.headlineSmall.size
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "callVideoStatus"
                width: parent.width
                text: body.call.statusText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: AppTheme.bodyMedium.size
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    CallControlBar {
        objectName: "callControlBar"
        call: body.call
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, body.width - 32)
    }
}
