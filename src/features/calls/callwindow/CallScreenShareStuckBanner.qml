import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// Over a shared screen whose picture does not come: "Không tải được hình chia sẻ" and "Làm mới", which
// asks the engine for the picture again.
Rectangle {
    id: banner

    signal retry()

    height: 36
    radius: 10
    color: Qt.rgba(0, 0, 0, 0.75)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.15)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        AppIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: "alert-circle-outline"
            size: 16
            color: CallColors.warning
        }
        Text {
            Layout.fillWidth: true
            text: "Không tải được hình chia sẻ"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: CallColors.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
        }
        Text {
            objectName: "stuckRetry"
            text: "Làm mới"
            textFormat: Text.PlainText
            color: CallColors.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(12)
            font.bold: true
            font.underline: true

            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: banner.retry()
            }
            FocusableArea {
                anchors.fill: parent
                anchors.margins: -3
                radius: 4
                name: "Làm mới"
                onActivated: banner.retry()
            }
        }
    }
}
