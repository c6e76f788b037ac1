import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The calendar's search field, in the wide sidebar and under the narrow layout's mode switch. The search
// outlives the page, so a field built later (the page reopened, the window crossing the width) starts
// with the text in force, and a text set elsewhere shows here too; "Xoá" clears it.
Rectangle {
    id: box

    required property CalendarPageState pageState

    height: 38
    radius: 10
    color: AppTheme.alpha(AppTheme.textPrimary, 0.05)
    border.width: search.activeFocus ? 2 : 0
    border.color: AppTheme.brand

    Text {
        id: searchIcon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: Kit.icon("search")
        textFormat: Text.PlainText
        font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
        font.pixelSize: 18 // fixed: icon
        color: AppTheme.textSecondary
    }
    TextField {
        id: search
        objectName: "calendarSearch"
        anchors.left: searchIcon.right
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: "Tìm sự kiện"
        font.pixelSize: AppTheme.bodySmall.size
        Accessible.name: "Tìm sự kiện"
        background: null
        color: AppTheme.textPrimary
        placeholderTextColor: AppTheme.textSecondary
        text: box.pageState.searchText
        onTextChanged: box.pageState.setSearch(text)
    }
    CalendarActionButton {
        id: clear
        objectName: "calendarSearchClear"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: search.text !== ""
        round: true
        iconName: "close"
        tooltip: "Xoá"
        onClicked: box.pageState.setSearch("")
    }
}
