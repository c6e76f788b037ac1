pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// When a roster starts and when it reminds each day. Content of an adaptive sheet; whoever opens it
// calls start(cadence); "Xong" closes the sheet with the DutyCadence, every other way answers nothing.
LeavePickerShell {
    id: root

    function start(cadence) { cadence_.start(cadence) }

    function pickTime() {
        const content = Qt.createComponent("qrc:/Kestrovane/Widgets/picker/TimeOfDaySheet.qml")
        const sheet = Sheets.showAdaptiveSheet(root, content, { dialogMaxWidth: 340 }, function (value) {
            if (value && value.hour !== undefined)
                cadence_.setNotifyTime(value.hour, value.minute)
        })
        if (sheet && sheet.contentRoot) {
            sheet.contentRoot.title = "Giờ nhắc mỗi ngày"
            sheet.contentRoot.start(cadence_.hour, cadence_.minute)
        }
    }

    objectName: "dutyCadencePicker"
    icon: "sync"
    title: "Ngày bắt đầu · giờ nhắc"
    subtitle: cadence_.summary

    DutyCadenceSheetState { id: cadence_ }

    Item { width: root.width; height: 8 }
    Repeater {
        model: [{ key: "start", icon: "calendar", label: "Ngày bắt đầu áp dụng" },
                { key: "time", icon: "clock", label: "Giờ nhắc mỗi ngày" }]
        delegate: Item {
            id: row
            required property var modelData
            objectName: row.modelData.key === "start" ? "cadenceStartRow" : "cadenceTimeRow"
            width: root.width
            height: 56
            function act() {
                if (row.modelData.key === "start")
                    cadence_.pickStartDate(row)
                else
                    root.pickTime()
            }
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                radius: 14
                color: mouse.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.05) : "transparent"
            }
            AppIcon {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                name: row.modelData.icon
                size: 22
                color: AppTheme.brand
            }
            AppText {
                x: 60
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
                font.weight: Font.DemiBold
            }
            AppText {
                objectName: "cadenceValue"
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.key === "start" ? cadence_.startText : cadence_.timeText
                color: AppTheme.brand
                font.weight: Font.Bold
            }
            MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: row.act() }
            FocusableArea { anchors.fill: parent; anchors.margins: 4; radius: 14; name: row.modelData.label; onActivated: row.act() }
        }
    }

    Item { width: root.width; height: 8 }
    // The footer stays in view however long the list above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },
        Item {
            width: root.width
            height: 68
            Text {
                objectName: "cadenceSummary"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: cadence_.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton { kind: "cancel"; text: "Huỷ"; onClicked: root.close() }
                AppDialogButton {
                    objectName: "cadenceDone"
                    text: "Xong"
                    onClicked: if (root.sheet) root.sheet.closeWith(cadence_.result())
                }
            }
        }
    ]
}
