import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The buzz, full window on red: who needs an answer, "Mở đoạn chat" and "Bỏ qua". It closes itself
// after 3 s (BuzzScreenController); back navigation closes it too.
Rectangle {
    id: screen

    objectName: "buzzScreen"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    color: AppTokens.alarm
    focus: true

    BuzzScreenController {
        id: controller
        objectName: "buzzController"
        router: screen.router
        payload: screen.routeExtra
    }
    property alias controller: controller

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            controller.back()
            event.accepted = true
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: controller.back()
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 28
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 132 * 1.12
            height: 132 * 1.12

            Rectangle {
                id: pulse
                objectName: "buzzPulse"
                anchors.centerIn: parent
                width: 132
                height: 132
                radius: 66
                color: Qt.rgba(1, 1, 1, 0.18)

                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    running: pulse.visible
                    NumberAnimation { from: 0.86; to: 1.12; duration: 550; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.12; to: 0.86; duration: 550; easing.type: Easing.InOutQuad }
                }

                Text {
                    anchors.centerIn: parent
                    text: Kit.iconFontAvailable ? controller.bellGlyph : "!"
                    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
                    font.pixelSize: Kit.iconFontAvailable ? 70 : 52 // fixed: icon
                    font.weight: Font.Bold
                    color: "white"
                    textFormat: Text.PlainText
                }
            }
        }

        Item { width: 1; height: 26 }

        Text {
            objectName: "buzzHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "BÁO KHẨN CẤP"
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
            font.weight: Font.ExtraBold
            font.letterSpacing: 2.5
            textFormat: Text.PlainText
        }

        Item { width: 1; height: 14 }

        Text {
            objectName: "buzzMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: controller.message
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(23)
            font.weight: Font.ExtraBold
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.3
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item { width: 1; height: 40 }

        Button {
            id: openButton
            objectName: "buzzOpenChatButton"
            width: parent.width
            height: 56
            text: "Mở đoạn chat"
            onClicked: controller.openChat()

            background: Rectangle {
                radius: 16
                color: "white"
            }
            contentItem: Text {
                text: openButton.text
                color: AppTheme.danger
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(17)
                font.weight: Font.ExtraBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }

        Item { width: 1; height: 8 }

        Button {
            id: skipButton
            objectName: "buzzSkipButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "Bỏ qua"
            onClicked: controller.close()

            background: Item {}
            contentItem: Text {
                text: skipButton.text
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.titleSmall.size
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }

    Component.onCompleted: forceActiveFocus()
}
