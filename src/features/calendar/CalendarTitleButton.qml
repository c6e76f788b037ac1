import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The period title with an expand icon; a tap opens the month spinner and jumps to the chosen month.
AbstractButton {
    id: button

    required property CalendarPageState pageState
    property bool compact: false

    objectName: "calendarTitleButton"
    text: pageState.periodTitle
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    hoverEnabled: true
    Accessible.name: text
    implicitHeight: 36
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    horizontalPadding: 8
    verticalPadding: 0
    onClicked: DatePickers.showAppMonthSpinner(button, pageState.month, function (month) {
        if (month !== undefined && month !== null)
            button.pageState.jumpToMonth(month)
    })

    contentItem: Row {
        spacing: 4
        AppText {
            objectName: "calendarPeriodTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            role: button.compact ? AppTheme.titleSmall : AppTheme.titleMedium
            font.weight: Font.Bold
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: CalendarKit.icon("chevron-down")
            textFormat: Text.PlainText
            font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(18)
            color: AppTheme.textSecondary
        }
    }
    background: Rectangle {
        radius: 8
        color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }
}
