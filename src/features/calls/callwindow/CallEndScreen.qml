import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// A call that has just ended: a card with the reason's icon and colour (busy green, a lost connection
// amber, otherwise red), the title, the message, and "Đóng", which tells the main window
// ("dismissEnded").
Item {
    id: screen
    objectName: "callEndScreen"

    required property CallWindowViewModel view
    readonly property color accent: view.endKind === CallWindowViewModel.Busy ? CallColors.accept
                                    : view.endKind === CallWindowViewModel.NetworkLoss ? CallColors.warning
                                                                                      : CallColors.decline
    readonly property string iconName: view.endKind === CallWindowViewModel.Busy ? "clock"
                                       : view.endKind === CallWindowViewModel.NetworkLoss ? "signal-off"
                                                                                         : "phone-declined"

    Rectangle {
        // a soft shadow under the card
        anchors.fill: card
        anchors.topMargin: 6
        anchors.margins: -2
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Rectangle {
        id: card
        objectName: "endCard"
        anchors.centerIn: parent
        width: parent.width - 40
        height: content.implicitHeight + 48
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 0

            Rectangle {
                objectName: "endIconCircle"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                radius: 32
                color: Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 0.15)

                AppIcon {
                    objectName: "endIcon"
                    anchors.centerIn: parent
                    name: screen.iconName
                    size: 26
                    color: screen.accent
                }
            }
            Text {
                objectName: "endTitle"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: screen.view.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: CallColors.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(18)
                font.weight: Font.ExtraBold
            }
            Text {
                objectName: "endMessage"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: screen.view.endMessage
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
            }
            Rectangle {
                objectName: "endCloseButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.preferredHeight: 44
                radius: 12
                color: CallColors.ink

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "close"
                        size: 18
                        color: CallColors.background
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Đóng"
                        textFormat: Text.PlainText
                        color: CallColors.background
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(14)
                        font.bold: true
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.view.dismissEnded()
                }
                FocusableArea {
                    anchors.fill: parent
                    radius: 12
                    name: "Đóng"
                    onActivated: screen.view.dismissEnded()
                }
            }
        }
    }
}
