pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A 24-hour time of day on two wheels (hour, minute), as an adaptive sheet's content: "Xong" closes
// the sheet with {hour, minute}, every other way of closing answers nothing. Whoever opens it calls
// start(hour, minute).
Item {
    id: root

    property var sheet: null
    property string title: "Chọn giờ"

    function start(hour, minute) {
        hours.currentIndex = Math.max(0, Math.min(23, hour))
        minutes.currentIndex = Math.max(0, Math.min(59, minute))
    }
    function two(n) { return String(n).padStart(2, "0") }

    objectName: "timeOfDaySheet"
    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        topPadding: 16
        spacing: 8

        AppText {
            x: 20
            text: root.title
            role: AppTheme.titleMedium
            font.weight: Font.Bold
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Tumbler {
                id: hours
                objectName: "hourTumbler"
                width: 72
                height: 180
                model: 24
                visibleItemCount: 5
                activeFocusOnTab: true
                delegate: wheelText
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                role: AppTheme.titleMedium
                font.weight: Font.Bold
            }
            Tumbler {
                id: minutes
                objectName: "minuteTumbler"
                width: 72
                height: 180
                model: 60
                visibleItemCount: 5
                activeFocusOnTab: true
                delegate: wheelText
            }
        }
        Item {
            width: parent.width
            height: 60
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: root.two(hours.currentIndex) + ":" + root.two(minutes.currentIndex)
                objectName: "timeOfDayValue"
                role: AppTheme.titleMedium
                color: AppTheme.brand
                font.weight: Font.Bold
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: if (root.sheet) root.sheet.close() }
                AppDialogButton {
                    objectName: "timeOfDayDone"
                    text: "Xong"
                    onClicked: if (root.sheet) root.sheet.closeWith({ hour: hours.currentIndex, minute: minutes.currentIndex })
                }
            }
        }
    }

    Component {
        id: wheelText
        Text {
            required property int index
            required property var modelData
            text: root.two(modelData)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
            color: Math.abs(Tumbler.displacement) < 0.5 ? AppTheme.brand : AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(20)
            font.weight: Math.abs(Tumbler.displacement) < 0.5 ? Font.Bold : Font.Normal
        }
    }
}
