import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls
import Kestrovane.Theme

// The call panel's end screen, centred on the plain call colour: the reason's icon in an 80 px tinted
// circle (dark amber crossed-out signal for a lost connection, else a red telephone with a cross), the
// title, the two lines of the reason and an outlined "Đóng".
Item {
    id: screen

    required property CallPageModel call

    signal closeRequested()

    objectName: "callEndScreen"

    Column {
        anchors.centerIn: parent
        width: Math.max(0, Math.min(screen.width - 48, 420))
        spacing: 0

        Rectangle {
            readonly property color tone: screen.call.networkLost ? CallPageColors.darkAmber : CallColors.decline
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 40
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
            AppIcon {
                objectName: "endIcon"
                anchors.centerIn: parent
                name: screen.call.networkLost ? "signal-off" : "phone-remove"
                size: 36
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
            anchors.horizontalCenter: parent.horizontalCenter
            outlined: true
            onActivated: screen.closeRequested()
        }
    }
}
