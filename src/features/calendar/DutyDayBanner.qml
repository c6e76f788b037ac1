import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// "Trực nhật: " and the name on the status colour, struck through when the day was cancelled; with
// "Xin đổi ca" below when a swap may be asked.
Item {
    id: banner

    property var mark: ({})
    signal opened()
    signal swapRequested()

    objectName: "dutyDayBanner"
    implicitHeight: panel.height + (swap.visible ? swap.height + 8 : 0) + 8

    Rectangle {
        id: panel
        x: 12
        width: parent.width - 24
        height: 44
        radius: 10
        color: AppTheme.alpha(banner.mark.color || AppTheme.textSecondary, 0.12)
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Kit.icon("clipboard-list")
                textFormat: Text.PlainText
                font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
                font.pixelSize: 18 // fixed: icon
                color: banner.mark.color || AppTheme.textSecondary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Trực nhật: "
                textFormat: Text.PlainText
            }
            AppText {
                objectName: "dutyBannerName"
                anchors.verticalCenter: parent.verticalCenter
                text: banner.mark.name || ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
                font.strikeout: !!banner.mark.cancelled
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: banner.opened() }
        FocusableArea { anchors.fill: parent; name: "Trực nhật: " + (banner.mark.name || ""); onActivated: banner.opened() }
    }
    CalendarActionButton {
        id: swap
        objectName: "dutySwapButton"
        visible: !!banner.mark.swap
        anchors.top: panel.bottom
        anchors.topMargin: 8
        x: 12
        outlined: true
        iconName: "refresh"
        text: "Xin đổi ca"
        onClicked: banner.swapRequested()
    }
}
