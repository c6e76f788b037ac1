pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// "Ngày", "Tuần", "Tháng": the current mode filled green.
Row {
    id: modes

    required property CalendarPageState pageState

    objectName: "calendarModeSwitch"
    spacing: 0

    Repeater {
        model: [
            { label: "Ngày", mode: CalendarViewModeController.Day },
            { label: "Tuần", mode: CalendarViewModeController.Week },
            { label: "Tháng", mode: CalendarViewModeController.Month }
        ]
        delegate: AbstractButton {
            id: segment
            required property var modelData
            required property int index
            readonly property bool current: modes.pageState.mode === modelData.mode
            objectName: "calendarMode" + index
            text: modelData.label
            checkable: false
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: segment.clicked()
            Keys.onEnterPressed: segment.clicked()
            Accessible.name: text
            Accessible.role: Accessible.RadioButton
            Accessible.checked: current
            implicitWidth: 64
            implicitHeight: 32
            onClicked: modes.pageState.setMode(modelData.mode)
            contentItem: AppText {
                text: segment.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.weight: Font.DemiBold
                color: segment.current ? "white" : AppTheme.textPrimary
            }
            background: Rectangle {
                radius: 8
                color: segment.current ? CalendarKit.accent : AppTheme.alpha(AppTheme.textPrimary, 0.05)
                border.width: segment.visualFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
    }
}
