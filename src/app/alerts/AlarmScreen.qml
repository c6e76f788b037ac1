import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The urgent alarm, full window on red. The alarm rings from creation until the button dismisses it or
// the screen goes (AlarmScreenController); back navigation (Escape, the Back key or mouse button) is
// refused.
Rectangle {
    id: screen

    objectName: "alarmScreen"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    color: AppTokens.alarm
    focus: true

    AlarmScreenController {
        id: controller
        objectName: "alarmController"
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
        anchors.verticalCenterOffset: -40
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 28
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 144 * 1.12
            height: 144 * 1.12

            Rectangle {
                id: pulse
                objectName: "alarmPulse"
                anchors.centerIn: parent
                width: 144
                height: 144
                radius: 72
                color: Qt.rgba(1, 1, 1, 0.18)

                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    running: pulse.visible
                    NumberAnimation { from: 0.86; to: 1.12; duration: 700; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.12; to: 0.86; duration: 700; easing.type: Easing.InOutQuad }
                }

                Text {
                    anchors.centerIn: parent
                    text: Kit.iconFontAvailable ? controller.bellGlyph : "!"
                    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
                    font.pixelSize: Kit.iconFontAvailable ? 78 : 58 // fixed: icon
                    font.weight: Font.Bold
                    color: "white"
                    textFormat: Text.PlainText
                }
            }
        }

        Item { width: 1; height: 28 }

        Text {
            objectName: "alarmHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "THÔNG BÁO KHẨN CẤP"
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            font.weight: Font.ExtraBold
            font.letterSpacing: 2.5
            textFormat: Text.PlainText
        }

        Item { width: 1; height: 14 }

        Text {
            objectName: "alarmTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: controller.title
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(25)
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Item { width: 1; height: 14; visible: alarmBody.visible }

        Text {
            id: alarmBody
            objectName: "alarmBody"
            visible: controller.body.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: controller.body
            color: Qt.rgba(1, 1, 1, 0.92)
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(17)
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.4
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    Button {
        id: dismissButton
        objectName: "alarmDismissButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 28
        height: 56
        enabled: !controller.dismissing
        text: "TẮT THÔNG BÁO"
        onClicked: controller.dismiss()

        background: Rectangle {
            radius: 16
            color: "white"
        }
        contentItem: Text {
            text: dismissButton.text
            color: AppTheme.danger
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(17)
            font.weight: Font.ExtraBold
            font.letterSpacing: 1
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
    }

    Component.onCompleted: forceActiveFocus()
}
